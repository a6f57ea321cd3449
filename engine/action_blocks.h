#pragma once
// Memory for action trees: every tree (an action with all it holds: a sequence's children, a
// repeat's inner action, ...) lives in one block. Blocks are carved in order out of large chunks
// and kept for reuse by size, so trees made one after another lie side by side, and making a
// tree of a size seen before allocates nothing. Main thread only, like every action.
#include <cstddef>

namespace engine::action_blocks {

// Every part of a tree starts on this boundary.
inline constexpr size_t kAlign = 16;

constexpr size_t roundUp(size_t bytes) {
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

// A block of at least `bytes`, aligned to kAlign.
[[nodiscard]] void* allocate(size_t bytes);
// Gives back a block from allocate(bytes), with the same `bytes` (null is ignored).
void release(void* block, size_t bytes) noexcept;

}  // namespace engine::action_blocks
