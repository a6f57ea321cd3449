#pragma once
// Engine invariants that only a programming error inside the engine can break: checked by
// assert in debug builds; release builds step around the broken state instead of corrupting
// memory.
#include <algorithm>
#include <cassert>

namespace engine {

// Removes `item`, which must be in `list`. Debug builds stop when it is not; release builds then
// erase nothing. Returns whether it was there.
template <class List, class T>
bool eraseExpected(List& list, const T& item) {
    const auto it = std::find(list.begin(), list.end(), item);
    assert(it != list.end() && "erasing an entry that is not there");
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace engine
