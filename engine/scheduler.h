#pragma once
// The timers of every node, in one flat list in the order they were scheduled.
//
// A timer has a deadline on the director's clock (double precision) and fires on the first frame
// whose clock reaches it, within 1e-6 s. A timer scheduled while a frame runs fires at the earliest
// on the next frame. A repeating timer fires at most once per frame; its next deadline is the
// previous one plus its interval. Timers of nodes outside the running scene do not fire; their
// deadlines stay where they are. Removed timers are left as tombstones and swept out once per
// frame, so a callback may unschedule itself (or anything else) safely.
//
// Storage: what a frame reads of every timer (the clock at which it may fire, already infinite
// for a removed timer or one whose node is outside the running scene, its deadline and interval)
// sits in one dense array of small records in scheduling order. The callbacks live apart, in
// blocks that never move, so that a callback may schedule new timers (and the arrays may grow)
// while it runs. The node and key of each timer are kept in a third table, read only by
// schedule, unschedule and isScheduled, which look at the node's own timers only. A removed
// timer's storage is reused after the next sweep. update() runs once per frame, with the frame
// count growing by one each time (the director's step).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // `clock` and `frame` are the director's current clock and completed frame count. When the
    // key is already pending on the node nothing changes (its callback and deadline stay).
    void schedule(Node* target, const std::string& key, TimerCallback fn, double delay,
                  double interval, bool repeat, double clock, uint64_t frame);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    [[nodiscard]] bool isScheduled(const Node* target, const std::string& key) const;
    // Called by the node when it joins (true) or leaves (false) the running scene.
    void setRunning(const Node* target, bool running);

    // Fires every due timer of a running node, in scheduling order, then sweeps tombstones.
    void update(double clock, uint64_t frame);
    // Drops every timer.
    void clear();
    // Pending timers (tombstones not counted).
    [[nodiscard]] size_t size() const { return due_.size() - dead_; }

private:
    // What the frame reads of one timer; one record per timer in scheduling order.
    struct Due {
        // deadline - kTimeTolerance while the timer may fire (pending, node running), else
        // infinity: the frame's test of a timer is one comparison.
        double fireAt;
        double deadline;
        double interval;
        double lastFired;   // clock when it last fired (or was scheduled)
        TimerCallback* fn;  // in a callback block: it does not move
        uint32_t slot;      // index into slots_ and the callback blocks
        bool repeat;
        // kAlive until removed (then a tombstone until the sweep); kRunning while the node is
        // in the running scene (kept in step by setRunning). It may fire when both are set.
        uint8_t state;
    };
    static constexpr uint8_t kAlive = 1;
    static constexpr uint8_t kRunning = 2;
    static constexpr uint8_t kReady = kAlive | kRunning;
    static_assert(sizeof(Due) <= 64, "a timer's frame data fits one cache line");
    static void refreshFireAt(Due& t);

    // Who owns a timer and under which key; indexed by slot.
    struct Slot {
        Node* target = nullptr;  // null while the slot is free or a tombstone
        std::string key;
        uint32_t pos = 0;  // index of the timer's record in due_
    };

    static constexpr uint32_t kBlockBits = 8;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;

    TimerCallback& callback(uint32_t slot) {
        return blocks_[slot >> kBlockBits][slot & (kBlockSize - 1)];
    }
    uint32_t takeSlot();
    void kill(uint32_t slot);
    void sweep();

    std::vector<Due> due_;
    std::vector<Slot> slots_;
    // Callbacks by slot, kBlockSize to a block; a block never moves once made.
    std::vector<std::unique_ptr<TimerCallback[]>> blocks_;
    std::vector<uint32_t> freeSlots_;  // slots swept out, for reuse
    std::vector<uint32_t> released_;   // slots of the current sweep (kept for its capacity)
    size_t dead_ = 0;
    // A timer waits for the frame after the one it was scheduled in. Those scheduled in frame
    // `newestFrame_` are due_[newestStart_] onwards (due_ is in scheduling order and frames only
    // grow), so a frame's pass stops before them when they belong to its own frame.
    uint64_t newestFrame_ = 0;
    size_t newestStart_ = 0;
    uint64_t lastUpdate_ = 0;  // frame of the last pass: a frame runs its timers once
};

}  // namespace engine
