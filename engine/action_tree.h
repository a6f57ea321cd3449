#pragma once
// The layout of an action tree in one block of memory, for the actions' own files (not for the
// engine's users): a tree's root comes first, then each part in the order its constructor makes
// it. See "Adding an action" in engine/actions.h for how a combinator uses it.
#include <cassert>
#include <cstddef>
#include <limits>
#include <new>
#include <span>
#include <utility>

#include "engine/action_blocks.h"
#include "engine/actions.h"
#include "engine/clock.h"

namespace engine {

// Lays a tree out in one block: the root first, then each part in the order it is made.
class ActionTree {
public:
    explicit ActionTree(size_t bytes)
        : at_(static_cast<std::byte*>(action_blocks::allocate(bytes))), end_(at_ + bytes) {}
    template <class T, class... Args>
    T* make(Args&&... args) {
        return ::new (take(sizeof(T))) T(std::forward<Args>(args)...);
    }
    template <class T>
    std::span<T> array(size_t n) {
        // T may be a pointer: an array of children.
        T* first = static_cast<T*>(take(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
        for (size_t i = 0; i < n; ++i) {
            ::new (first + i) T{};
        }
        return {first, n};
    }
    static size_t bytes(const Action& a) { return a.treeBytes(); }
    static Action* move(Action& a, ActionTree& out) { return a.moveInto(out); }
    static bool lend(Action& a, Tween& t, bool driven) { return a.lend(t, driven); }
    static double elapsed(const Action& a) { return a.elapsed_; }
    static void takeBack(Action& a, const Tween& t, bool driven) { a.takeBack(t, driven); }

private:
    void* take(size_t bytes) {
        const size_t size = action_blocks::roundUp(bytes);
        if (size > static_cast<size_t>(end_ - at_)) {
            assert(false && "an action tree outgrew its own layout");
            return action_blocks::allocate(size);  // kept for good rather than overrun
        }
        void* p = at_;
        at_ += size;
        return p;
    }
    std::byte* at_;
    std::byte* end_;
};

// Makes a combinator and its children in one block of `bytes` (its bytesFor).
template <class T, class... Args>
ActionPtr layOut(size_t bytes, const Args&... args) {
    ActionTree out(bytes);
    return ActionPtr(out.make<T>(out, args...));
}

// ---- Timing that the leaves and the combinators share -------------------------------------------

inline constexpr double kForever = std::numeric_limits<double>::infinity();

// Done once stepped and the elapsed time reaches the duration (within the tolerance).
inline bool reachedEnd(bool firstStep, double elapsed, double duration) {
    return !firstStep && elapsed >= duration - kTimeTolerance;
}

}  // namespace engine
