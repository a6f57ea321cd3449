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
// Storage: what a frame reads of every timer sits in one record, in scheduling order: the clock
// test and the callback itself (40 bytes with libstdc++'s callback). A repeating timer of interval
// 0 whose deadline is reached fires on every frame while it may fire; once it has fired in a pass
// its record holds a mark instead of a clock, meaning "fired in every pass so far": the time since
// it last fired is then the same for all such timers, taken once per pass, and the frame neither
// writes its record nor reads anything else of it. (The clock it last fired at is the last pass's
// clock, or the one before for a timer the pass in progress has not reached yet; it is written out
// when the timer stops being able to fire.) The mark earns its keep on crowded screens: with the
// clock of its last firing kept and written per timer instead, a frame over 10,000 every-frame
// timers took about 1.5 times as long (bench/engine_step_bench). The records live in blocks that
// never move, so a callback may schedule new timers (and the storage may grow) while it runs; the
// rest of a timer's timing (deadline, interval, state, its slot) is kept apart by position and read
// only when it is needed. The node and key of each timer are kept in a third table, read only by
// schedule, unschedule and isScheduled, which look at the node's own timers only. A removed timer's
// storage is reused after the next sweep. update() runs once per frame, with the frame count
// growing by one each time and the clock never going back (the director's step).
#include <cstdint>
#include <limits>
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
    [[nodiscard]] size_t size() const { return count_ - dead_; }

private:
    // What the frame reads of one timer.
    struct Timer {
        // While the timer may fire (pending, node running): kSteady for an every-frame timer
        // that has fired since it last became able to fire, the clock it last fired at for one
        // that has not, else its deadline - kTimeTolerance; infinity while it may not fire. The
        // frame's test of a steady timer is one comparison with it, of any other two.
        double when = 0;
        TimerCallback fn;
    };
    // The test of a timer, then its callback: 40 bytes with libstdc++'s callback (32 bytes), 64
    // with libc++'s (48 bytes, aligned to 16).
    static_assert(sizeof(Timer) <= sizeof(TimerCallback) + alignof(Timer),
                  "a frame reads the callback and one clock of a timer");
    // The rest of a timer, at the same position as its record.
    struct Timing {
        double deadline;
        double interval;
        // Clock when it last fired (or was scheduled); while an every-frame timer may fire, its
        // record holds it instead (or kSteady).
        double lastFired;
        uint32_t slot;  // index into slots_
        bool repeat;
        bool everyFrame;  // a repeating timer of interval 0 that has reached its deadline
        // kAlive until removed (then a tombstone until the sweep); kRunning while the node is
        // in the running scene (kept in step by setRunning). It may fire when both are set.
        uint8_t state;
    };
    // The mark of an every-frame timer that fired in every pass since it could last fire.
    static constexpr double kSteady = -std::numeric_limits<double>::infinity();
    static constexpr uint8_t kAlive = 1;
    static constexpr uint8_t kRunning = 2;
    static constexpr uint8_t kReady = kAlive | kRunning;

    // Who owns a timer and under which key; indexed by slot.
    struct Slot {
        Node* target = nullptr;  // null while the slot is free or a tombstone
        std::string key;
        uint32_t pos = 0;  // position of the timer's records
    };

    static constexpr uint32_t kBlockBits = 8;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;

    Timer& timer(size_t pos) { return blocks_[pos >> kBlockBits][pos & (kBlockSize - 1)]; }
    Timer& appendTimer();
    uint32_t takeSlot();
    void setState(size_t pos, uint8_t state);
    [[nodiscard]] static bool isSteady(double when) { return when == kSteady; }
    [[nodiscard]] double lastFiredOf(size_t pos, double when) const;
    [[nodiscard]] float fireTimed(size_t pos, double clock);
    void kill(uint32_t slot);
    void sweep();

    // Timer records by position, kBlockSize to a block; a block never moves once made. The
    // first count_ records are timers (pending or tombstones); the rest hold no callback.
    std::vector<std::unique_ptr<Timer[]>> blocks_;
    size_t count_ = 0;
    std::vector<Timing> timing_;  // by position, count_ of them
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;     // slots swept out, for reuse
    std::vector<uint32_t> released_;      // slots of the current sweep (kept for its capacity)
    std::vector<TimerCallback> dropped_;  // callbacks of the current sweep (likewise)
    size_t dead_ = 0;
    // A timer waits for the frame after the one it was scheduled in. Those scheduled in frame
    // `newestFrame_` are at positions newestStart_ onwards (positions follow scheduling order and
    // frames only grow), so a frame's pass stops before them when they belong to its own frame.
    uint64_t newestFrame_ = 0;
    size_t newestStart_ = 0;
    uint64_t lastUpdate_ = 0;   // frame of the last pass: a frame runs its timers once
    double passClock_ = 0;      // clock of the last pass
    double lastPassClock_ = 0;  // clock of the pass before it
    // While a pass runs: the position after the timer whose callback runs (a kSteady timer before
    // it has fired in this pass, one at or past it in the last). Past every timer otherwise.
    size_t cursor_ = SIZE_MAX;
    float steadySince_ = 0;  // passClock_ - lastPassClock_, passed to every kSteady timer
};

}  // namespace engine
