#include "engine/scheduler.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/clock.h"
#include "engine/invariant.h"

namespace engine {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace

Scheduler::~Scheduler() {
    clear();
}

// ---- Storage ------------------------------------------------------------------------------------

uint32_t Scheduler::takeSlot() {
    if (!freeSlots_.empty()) {
        const uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    return slot;
}

Scheduler::Timer& Scheduler::appendTimer() {
    if (count_ == blocks_.size() * kBlockSize) {
        blocks_.push_back(std::make_unique<Timer[]>(kBlockSize));
    }
    return timer(count_++);
}

// ---- Scheduling and removing --------------------------------------------------------------------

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
        newestStart_ = count_;
    }
    const uint32_t slot = takeSlot();
    const size_t pos = count_;
    Slot& s = slots_[slot];
    s.target = target;
    s.key = key;
    s.pos = static_cast<uint32_t>(pos);
    Timer& t = appendTimer();
    t.fn = std::move(fn);
    t.when = kNever;
    timing_.push_back(Timing{
        .deadline = clock + std::max(0.0, delay),
        .interval = std::max(0.0, interval),
        .lastFired = clock,
        .slot = slot,
        .repeat = repeat,
        .everyFrame = false,
        .state = kAlive,
    });
    setState(pos, target->isRunning() ? kReady : kAlive);
    target->timers_.push_back(slot);
}

double Scheduler::lastFiredOf(size_t pos, double when) const {
    if (!isSteady(when)) {
        return when;
    }
    return pos < cursor_ ? passClock_ : lastPassClock_;
}

void Scheduler::setState(size_t pos, uint8_t state) {
    Timer& t = timer(pos);
    Timing& c = timing_[pos];
    if (c.everyFrame && c.state == kReady) {
        c.lastFired = lastFiredOf(pos, t.when);
    }
    c.state = state;
    if (state != kReady) {
        t.when = kNever;
    } else {
        t.when = c.everyFrame ? c.lastFired : c.deadline - kTimeTolerance;
    }
}

void Scheduler::kill(uint32_t slot) {
    Slot& s = slots_[slot];
    eraseExpected(s.target->timers_, slot);
    setState(s.pos, static_cast<uint8_t>(timing_[s.pos].state & ~kAlive));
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

// ---- Nodes entering and leaving the running scene -----------------------------------------------

void Scheduler::setRunning(const Node* target, bool running) {
    for (const uint32_t slot : target->timers_) {
        const size_t pos = slots_[slot].pos;
        const uint8_t state = timing_[pos].state;
        setState(pos, static_cast<uint8_t>(running ? state | kRunning : state & ~kRunning));
    }
}

// ---- The frame's pass ---------------------------------------------------------------------------

float Scheduler::fireTimed(size_t pos, double clock) {
    Timer& t = timer(pos);
    Timing& c = timing_[pos];
    // An every-frame timer comes here on its first frame after it became able to fire again;
    // its record held the clock it last fired at, which setState() wrote here too.
    const auto sinceLast = static_cast<float>(clock - c.lastFired);
    c.lastFired = clock;
    if (!c.repeat) {
        // Gone before the callback runs, so the callback may schedule the same key again.
        kill(c.slot);
    } else if (c.interval == 0) {
        // Its deadline stays reached: from now on it fires on every frame it may.
        c.everyFrame = true;
        t.when = kSteady;
    } else {
        c.deadline += c.interval;
        t.when = c.deadline - kTimeTolerance;
    }
    return sinceLast;
}

void Scheduler::update(double clock, uint64_t frame) {
    if (frame <= lastUpdate_ && lastUpdate_ != 0) {
        return;
    }
    lastUpdate_ = frame;
    // Timers scheduled in this frame (before the pass, or by its callbacks: they land past `n`)
    // wait for a later frame. A callback may add blocks and grow the other tables, so only the
    // block in hand is held across a call; blocks do not move, and a record is not reused
    // before the sweep below.
    const size_t n = newestFrame_ == frame ? newestStart_ : count_;
    assert(clock >= passClock_ && "the clock of a later frame is never earlier");
    // Each timer reads the clock from here: a clock held in a register across the callbacks
    // would go to the stack and back around every call, chaining each timer to the previous
    // one's store.
    lastPassClock_ = passClock_;
    passClock_ = clock;
    // Every kSteady timer fired in the last pass (they are all before `n`: they fired in a pass
    // already, and every later timer was scheduled after it) and fires in this one.
    steadySince_ = static_cast<float>(clock - lastPassClock_);
    for (size_t base = 0; base < n; base += kBlockSize) {
        Timer* const block = blocks_[base >> kBlockBits].get();
        const size_t end = std::min<size_t>(kBlockSize, n - base);
        for (size_t i = 0; i < end; ++i) {
            Timer& t = block[i];
            float sinceLast = steadySince_;
            // Out of line: the steady timer's way through the loop takes no branch but its
            // call, its return and the loop's own.
            if (!isSteady(t.when)) [[unlikely]] {
                if (passClock_ < t.when) {
                    continue;
                }
                sinceLast = fireTimed(base + i, passClock_);
            }
            cursor_ = base + i + 1;
            t.fn(sinceLast);
        }
    }
    cursor_ = SIZE_MAX;
    sweep();
}

// ---- Sweeping and clearing ----------------------------------------------------------------------

void Scheduler::sweep() {
    if (dead_ == 0) {
        return;
    }
    // Runs at the end of a frame's pass: newestStart_ is read again only by a pass of a later
    // frame, after a schedule() of that frame has set it anew, so it needs no remapping.
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        Timer& t = timer(i);
        if ((timing_[i].state & kAlive) == 0) {
            released_.push_back(timing_[i].slot);
            dropped_.push_back(std::move(t.fn));
            t.fn = nullptr;
            continue;
        }
        if (kept != i) {
            Timer& to = timer(kept);
            to.when = t.when;
            to.fn = std::move(t.fn);
            t.fn = nullptr;
            timing_[kept] = timing_[i];
            slots_[timing_[kept].slot].pos = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    count_ = kept;
    timing_.resize(kept);
    dead_ = 0;
    for (const uint32_t slot : released_) {
        slots_[slot].key.clear();
        freeSlots_.push_back(slot);
    }
    released_.clear();
    // Callbacks are destroyed only now that the records are consistent: whatever their captures
    // do on the way out (even schedule a timer) finds a sound scheduler.
    dropped_.clear();
}

void Scheduler::clear() {
    for (size_t i = 0; i < count_; ++i) {
        if ((timing_[i].state & kAlive) != 0) {
            slots_[timing_[i].slot].target->timers_.clear();
        }
    }
    // The callbacks go last, once the scheduler is empty, for the same reason as in sweep().
    auto blocks = std::move(blocks_);
    blocks_.clear();
    count_ = 0;
    timing_.clear();
    slots_.clear();
    freeSlots_.clear();
    released_.clear();
    dropped_.clear();
    dead_ = 0;
    newestFrame_ = 0;
    newestStart_ = 0;
    lastUpdate_ = 0;
    passClock_ = 0;
    lastPassClock_ = 0;
    cursor_ = SIZE_MAX;
    steadySince_ = 0;
    blocks.clear();
}

}  // namespace engine
