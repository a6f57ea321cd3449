#pragma once
// The timers of every node, in one flat list in the order they were scheduled.
//
// A timer has a deadline on the director's clock (double precision) and fires on the first frame
// whose clock reaches it, within 1e-6 s. A timer scheduled while a frame runs fires at the earliest
// on the next frame. A repeating timer fires at most once per frame; its next deadline is the
// previous one plus its interval. Timers of nodes outside the running scene do not fire; their
// deadlines stay where they are. Removed timers are left as tombstones and swept out once per
// frame, so a callback may unschedule itself (or anything else) safely.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

struct TimerEntry {
    Node* target = nullptr;  // null once the timer is removed
    std::string key;
    TimerCallback fn;
    double deadline = 0;
    double interval = 0;
    double lastFired = 0;    // clock when it last fired (or was scheduled)
    uint64_t notBefore = 0;  // first frame on which it may fire
    bool repeat = false;
    bool alive = false;
};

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
    bool isScheduled(const Node* target, const std::string& key) const;

    // Fires every due timer of a running node, in scheduling order, then sweeps tombstones.
    void update(double clock, uint64_t frame);
    // Drops every timer.
    void clear();
    // Pending timers (tombstones not counted).
    size_t size() const { return order_.size() - dead_; }

private:
    void kill(TimerEntry* t);
    void sweep();

    std::vector<std::unique_ptr<TimerEntry>> order_;
    std::vector<std::unique_ptr<TimerEntry>> free_;  // swept entries kept for reuse
    size_t dead_ = 0;
};

}  // namespace engine
