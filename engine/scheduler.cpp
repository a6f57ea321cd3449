#include "engine/scheduler.h"

#include <algorithm>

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
    const uint32_t slot = takeSlot();
    Slot& s = slots_[slot];
    s.target = target;
    s.key = key;
    s.pos = static_cast<uint32_t>(due_.size());
    callback(slot) = std::move(fn);
    due_.push_back(Due{
        .deadline = clock + std::max(0.0, delay),
        .interval = std::max(0.0, interval),
        .lastFired = clock,
        .notBefore = frame + 1,
        .fn = &callback(slot),
        .slot = slot,
        .repeat = repeat,
        .state = static_cast<uint8_t>(target->isRunning() ? kReady : kAlive),
    });
    target->timers_.push_back(slot);
}

void Scheduler::kill(uint32_t slot) {
    Slot& s = slots_[slot];
    eraseExpected(s.target->timers_, slot);
    due_[s.pos].state &= static_cast<uint8_t>(~kAlive);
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
        uint8_t& state = due_[slots_[slot].pos].state;
        state = static_cast<uint8_t>(running ? state | kRunning : state & ~kRunning);
    }
}

void Scheduler::update(double clock, uint64_t frame) {
    // Timers added by callbacks land past `n` and wait for a later frame. A callback may grow
    // due_ and slots_, so nothing of them is held across a call; the callback blocks stay put.
    const size_t n = due_.size();
    for (size_t i = 0; i < n; ++i) {
        Due& t = due_[i];
        if (t.state != kReady || frame < t.notBefore || clock < t.deadline - kTimeTolerance) {
            continue;
        }
        const auto sinceLast = static_cast<float>(clock - t.lastFired);
        t.lastFired = clock;
        t.notBefore = frame + 1;
        TimerCallback& fn = *t.fn;
        if (t.repeat) {
            t.deadline += t.interval;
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
}

}  // namespace engine
