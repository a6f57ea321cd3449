#include "engine/scheduler.h"

#include <algorithm>

#include "engine/clock.h"
#include "engine/invariant.h"

namespace engine {

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::schedule(Node* target, const std::string& key, TimerCallback fn, double delay,
                         double interval, bool repeat, double clock, uint64_t frame) {
    if (target == nullptr || !fn) {
        return;
    }
    if (isScheduled(target, key)) {
        return;
    }
    std::unique_ptr<TimerEntry> t;
    if (!free_.empty()) {
        t = std::move(free_.back());
        free_.pop_back();
    } else {
        t = std::make_unique<TimerEntry>();
    }
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->deadline = clock + std::max(0.0, delay);
    t->interval = std::max(0.0, interval);
    t->lastFired = clock;
    t->notBefore = frame + 1;
    t->repeat = repeat;
    t->alive = true;
    target->timers_.push_back(t.get());
    order_.push_back(std::move(t));
}

void Scheduler::kill(TimerEntry* t) {
    eraseExpected(t->target->timers_, t);
    t->alive = false;
    t->target = nullptr;
    ++dead_;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (target == nullptr) {
        return;
    }
    for (TimerEntry* t : target->timers_) {
        if (t->key == key) {
            kill(t);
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
                       [&](const TimerEntry* t) { return t->key == key; });
}

void Scheduler::update(double clock, uint64_t frame) {
    // Timers added by callbacks land past `n` and wait for a later frame.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        TimerEntry* t = order_[i].get();
        if (!t->alive || frame < t->notBefore || !t->target->isRunning() ||
            clock < t->deadline - kTimeTolerance) {
            continue;
        }
        const float sinceLast = static_cast<float>(clock - t->lastFired);
        t->lastFired = clock;
        t->notBefore = frame + 1;
        if (t->repeat) {
            t->deadline += t->interval;
        } else {
            // Gone before the callback runs, so the callback may schedule the same key again.
            kill(t);
        }
        // The entry (and so the callback) stays allocated until the sweep below.
        t->fn(sinceLast);
    }
    sweep();
}

void Scheduler::sweep() {
    if (dead_ == 0) {
        return;
    }
    size_t kept = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (order_[i]->alive) {
            std::swap(order_[kept], order_[i]);
            ++kept;
        }
    }
    for (size_t i = kept; i < order_.size(); ++i) {
        order_[i]->fn = nullptr;
        order_[i]->key.clear();
        free_.push_back(std::move(order_[i]));
    }
    order_.resize(kept);
    dead_ = 0;
}

void Scheduler::clear() {
    for (auto& t : order_) {
        if (t->alive && t->target != nullptr) {
            t->target->timers_.clear();
        }
    }
    order_.clear();
    free_.clear();
    dead_ = 0;
}

}  // namespace engine
