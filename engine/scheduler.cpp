#include "engine/scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/clock.h"
#include "engine/invariant.h"

namespace engine {

Scheduler::~Scheduler() {
    clear();
}

uint32_t Scheduler::takeSlot() {
    if (!freeSlots_.empty()) {
        const uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    if ((slot & (kBlockSize - 1)) == 0) {
        blocks_.push_back(std::make_unique<TimerCallback[]>(kBlockSize));
    }
    return slot;
}

void Scheduler::schedule(Node* target, const std::string& key, TimerCallback fn, double delay,
                         double interval, bool repeat, double clock, uint64_t frame) {
    if (target == nullptr || !fn) {
        return;
    }
    if (isScheduled(target, key)) {
        return;
    }
    if (frame != newestFrame_) {
        newestFrame_ = frame;
        newestStart_ = due_.size();
    }
    const uint32_t slot = takeSlot();
    Slot& s = slots_[slot];
    s.target = target;
    s.key = key;
    s.pos = static_cast<uint32_t>(due_.size());
    callback(slot) = std::move(fn);
    Due& t = due_.emplace_back(Due{
        .fireAt = 0,
        .deadline = clock + std::max(0.0, delay),
        .interval = std::max(0.0, interval),
        .lastFired = clock,
        .fn = &callback(slot),
        .slot = slot,
        .repeat = repeat,
        .state = static_cast<uint8_t>(target->isRunning() ? kReady : kAlive),
    });
    refreshFireAt(t);
    target->timers_.push_back(slot);
}

void Scheduler::refreshFireAt(Due& t) {
    t.fireAt =
        t.state == kReady ? t.deadline - kTimeTolerance : std::numeric_limits<double>::infinity();
}

void Scheduler::kill(uint32_t slot) {
    Slot& s = slots_[slot];
    eraseExpected(s.target->timers_, slot);
    Due& t = due_[s.pos];
    t.state &= static_cast<uint8_t>(~kAlive);
    refreshFireAt(t);
    s.target = nullptr;
    ++dead_;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (target == nullptr) {
        return;
    }
    for (const uint32_t slot : target->timers_) {
        if (slots_[slot].key == key) {
            kill(slot);
            return;
        }
    }
}

void Scheduler::unscheduleAll(Node* target) {
    if (target == nullptr) {
        return;
    }
    while (!target->timers_.empty()) {
        kill(target->timers_.back());
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    if (target == nullptr) {
        return false;
    }
    return std::any_of(target->timers_.begin(), target->timers_.end(),
                       [&](uint32_t slot) { return slots_[slot].key == key; });
}

void Scheduler::setRunning(const Node* target, bool running) {
    for (const uint32_t slot : target->timers_) {
        Due& t = due_[slots_[slot].pos];
        t.state = static_cast<uint8_t>(running ? t.state | kRunning : t.state & ~kRunning);
        refreshFireAt(t);
    }
}

void Scheduler::update(double clock, uint64_t frame) {
    if (frame <= lastUpdate_ && lastUpdate_ != 0) {
        return;
    }
    lastUpdate_ = frame;
    // Timers scheduled in this frame (before the pass, or by its callbacks: they land past `n`)
    // wait for a later frame. A callback may grow due_ and slots_, so nothing of them is held
    // across a call; the callback blocks stay put.
    const size_t n = newestFrame_ == frame ? newestStart_ : due_.size();
    for (size_t i = 0; i < n; ++i) {
        Due& t = due_[i];
        if (clock < t.fireAt) {
            continue;
        }
        const auto sinceLast = static_cast<float>(clock - t.lastFired);
        t.lastFired = clock;
        TimerCallback& fn = *t.fn;
        if (t.repeat) {
            t.deadline += t.interval;
            t.fireAt = t.deadline - kTimeTolerance;
        } else {
            // Gone before the callback runs, so the callback may schedule the same key again.
            kill(t.slot);
        }
        // The slot (and so the callback) is not reused before the sweep below.
        fn(sinceLast);
    }
    sweep();
}

void Scheduler::sweep() {
    if (dead_ == 0) {
        return;
    }
    // Runs at the end of a frame's pass: newestStart_ is read again only by a pass of a later
    // frame, after a schedule() of that frame has set it anew, so it needs no remapping.
    size_t kept = 0;
    for (size_t i = 0; i < due_.size(); ++i) {
        if ((due_[i].state & kAlive) == 0) {
            released_.push_back(due_[i].slot);
            continue;
        }
        if (kept != i) {
            due_[kept] = due_[i];
            slots_[due_[kept].slot].pos = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    due_.resize(kept);
    dead_ = 0;
    // Callbacks are destroyed only now that the records are consistent: whatever their captures
    // do on the way out (even schedule a timer) finds a sound scheduler.
    for (size_t i = 0; i < released_.size(); ++i) {
        const uint32_t slot = released_[i];
        callback(slot) = nullptr;
        slots_[slot].key.clear();
        freeSlots_.push_back(slot);
    }
    released_.clear();
}

void Scheduler::clear() {
    for (const Due& t : due_) {
        if ((t.state & kAlive) != 0) {
            slots_[t.slot].target->timers_.clear();
        }
    }
    due_.clear();
    slots_.clear();
    blocks_.clear();
    freeSlots_.clear();
    released_.clear();
    dead_ = 0;
    newestFrame_ = 0;
    newestStart_ = 0;
    lastUpdate_ = 0;
}

}  // namespace engine
