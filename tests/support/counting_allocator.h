#pragma once
// A counting global allocator for the programs that measure heap traffic (the steady-frame test,
// the allocation benchmark). Linking counting_allocator.cpp into a program replaces every form of
// its global operator new and delete; each allocation adds to the counters below. Read them
// before and after the work to measure and take the difference.
#include <atomic>
#include <cstdint>

namespace counting_allocator {

// Allocations and requested bytes since the program started, on every thread.
extern std::atomic<std::uint64_t> allocations;
extern std::atomic<std::uint64_t> bytes;

// The allocations and bytes made since it was made.
class Since {
public:
    [[nodiscard]] std::uint64_t allocations() const {
        return counting_allocator::allocations.load() - allocations_;
    }
    [[nodiscard]] std::uint64_t bytes() const { return counting_allocator::bytes.load() - bytes_; }

private:
    std::uint64_t allocations_ = counting_allocator::allocations.load();
    std::uint64_t bytes_ = counting_allocator::bytes.load();
};

}  // namespace counting_allocator
