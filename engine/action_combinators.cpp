// The combinators: a sequence, a repeat and an ease, each laid out with its children in one
// block (engine/action_tree.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/action_manager.h"
#include "engine/action_tree.h"
#include "engine/actions.h"
#include "engine/tween.h"

namespace engine {
namespace {

// ---- Sequence -----------------------------------------------------------------------------------

// The children live in the sequence's block, right behind it; null ones are left out.
class Sequence final : public Action {
public:
    template <class Ptrs>
    Sequence(ActionTree& out, const Ptrs& children) {
        size_t n = 0;
        for (const auto& c : children) {
            n += c != nullptr ? 1 : 0;
        }
        children_ = out.array<Action*>(n);
        durations_ = out.array<double>(n);
        size_t i = 0;
        for (const auto& c : children) {
            if (c != nullptr) {
                durations_[i] = c->duration();
                total_ += durations_[i];
                children_[i++] = ActionTree::move(*c, out);
            }
        }
        totalEnd_ = total_ - kTimeTolerance;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() override {
        for (Action* c : children_) {
            c->~Action();
        }
    }
    template <class Ptrs>
    static size_t bytesFor(const Ptrs& children) {
        size_t n = 0;
        size_t bytes = 0;
        for (const auto& c : children) {
            if (c != nullptr) {
                ++n;
                bytes += ActionTree::bytes(*c);
            }
        }
        return action_blocks::roundUp(sizeof(Sequence)) +
               action_blocks::roundUp(n * sizeof(Action*)) +  // NOLINT(bugprone-sizeof-expression)
               action_blocks::roundUp(n * sizeof(double)) + bytes;
    }
    double duration() const override { return total_; }
    bool isDone() const override { return reachedEnd(firstStep_, elapsed_, total_); }
    void start(Node* target) override {
        restart(target);
        current_ = 0;
        currentStart_ = 0;
        currentStarted_ = false;
        lastTime_ = 0;
        running_ = nullptr;
    }
    void step(double dt) override { static_cast<void>(Sequence::advance(dt)); }
    bool advance(double dt) override {
        firstStep_ = false;
        elapsed_ += dt;
        // Most frames fall before the end, inside the running child's slot.
        if (elapsed_ < totalEnd_) {
            advanceTo(elapsed_);
        } else {
            advanceSlowly(std::isinf(total_) ? elapsed_ : total_);
        }
        return reachedEnd(firstStep_, elapsed_, total_);
    }
    void update(double t) override {
        if (!std::isinf(total_)) {
            advanceTo(t >= 1.0 ? total_ : t * total_);
        }
    }
    void stop() override {
        if (current_ < children_.size() && currentStarted_) {
            children_[current_]->stop();
        }
    }
    ActionPtr clone() const override {
        std::vector<ActionPtr> copies;
        copies.reserve(children_.size());
        for (const Action* c : children_) {
            copies.push_back(c->clone());
        }
        return act::sequence(std::move(copies));
    }

private:
    // Trees are laid out before they start: only what they were made with moves.
    size_t treeBytes() const override { return bytesFor(children_); }
    Action* moveInto(ActionTree& out) override { return out.make<Sequence>(out, children_); }
    // Inside the running child's slot a step is the tween of that child's line (the fast path
    // of advanceTo below).
    bool lend(Tween& t, bool driven) override {
        if (driven || running_ == nullptr || !(lastTime_ == elapsed_) ||
            !ActionTree::lend(*running_, t, true)) {
            return false;
        }
        t.clock = elapsed_;
        t.until = std::min(totalEnd_, Tween::clockReaching(currentStart_, runningLimit_));
        t.offset = currentStart_;
        t.duration = runningDuration_;
        return true;
    }
    void takeBack(const Tween& t, bool /*driven*/) override {
        elapsed_ = t.clock;
        lastTime_ = t.clock;
        if (running_ != nullptr) {
            ActionTree::takeBack(*running_, t, true);
        }
    }

    // Brings the children up to sequence time `time`.
    void advanceTo(double time) {
        // Most frames fall inside the running child's slot: it is updated at once.
        if (running_ != nullptr) {
            const double local = time - currentStart_;
            if (local < runningLimit_) {
                lastTime_ = time;
                running_->update(local / runningDuration_);
                return;
            }
        }
        advanceSlowly(time);
    }

    // The rest of advanceTo: starting, finishing and skipping children.
    [[gnu::noinline]] void advanceSlowly(double time) {
        running_ = nullptr;
        while (current_ < children_.size()) {
            Action& child = *children_[current_];
            if (!currentStarted_) {
                child.start(target_);
                currentStarted_ = true;
            }
            const double d = durations_[current_];
            if (std::isinf(d)) {
                const double delta = time - std::max(lastTime_, currentStart_);
                if (delta > 0) {
                    child.step(delta);
                }
                break;
            }
            const double local = time - currentStart_;
            if (local < d - kTimeTolerance) {
                if (d > 0) {
                    running_ = &child;
                    runningLimit_ = d - kTimeTolerance;
                    runningDuration_ = d;
                    child.update(local / d);
                }
                break;
            }
            child.update(1.0);
            child.stop();
            currentStart_ += d;
            ++current_;
            currentStarted_ = false;
            if (ActionManager::stepHalted()) {
                return;
            }
        }
        lastTime_ = time;
    }

    // Read on every frame, kept together right behind the action's own fields (the flag fills
    // the padding behind them). The running child is the started child of finite, non-zero
    // duration whose slot the last step fell in, if any, with what its update needs.
    bool currentStarted_ = false;
    double totalEnd_ = 0;  // total_ - kTimeTolerance
    double currentStart_ = 0;
    Action* running_ = nullptr;
    double runningLimit_ = 0;     // the running child's duration - kTimeTolerance
    double runningDuration_ = 0;  // its duration
    double lastTime_ = 0;

    std::span<Action*> children_;
    std::span<double> durations_;  // of the children, fixed when made
    double total_ = 0;
    size_t current_ = 0;
};

// ---- Repeat -------------------------------------------------------------------------------------

// The inner action lives in the repeat's block, right behind it.
class RepeatForever final : public Action {
public:
    RepeatForever(ActionTree& out, Action* inner)
        : inner_(inner != nullptr ? ActionTree::move(*inner, out) : nullptr) {}
    RepeatForever(const RepeatForever&) = delete;
    ~RepeatForever() override {
        if (inner_ != nullptr) {
            inner_->~Action();
        }
    }
    static size_t bytesFor(const Action* inner) {
        return action_blocks::roundUp(sizeof(RepeatForever)) +
               (inner != nullptr ? ActionTree::bytes(*inner) : 0);
    }
    double duration() const override { return kForever; }
    void start(Node* target) override {
        restart(target);
        if (inner_) {
            inner_->start(target);
        }
    }
    void update(double) override {}
    // A repeat keeps no time of its own: its laps do.
    void step(double dt) override {
        firstStep_ = false;
        if (inner_ != nullptr && inner_->advance(dt)) {
            nextLaps();
        }
    }
    bool advance(double dt) override {
        RepeatForever::step(dt);
        return false;
    }
    bool isDone() const override { return false; }
    void stop() override {
        if (inner_) {
            inner_->stop();
        }
    }
    ActionPtr clone() const override {
        return act::repeatForever(inner_ ? inner_->clone() : nullptr);
    }

private:
    size_t treeBytes() const override { return bytesFor(inner_); }
    Action* moveInto(ActionTree& out) override { return out.make<RepeatForever>(out, inner_); }
    // Within a lap a step is the inner action's tween.
    bool lend(Tween& t, bool driven) override {
        return !driven && inner_ != nullptr && ActionTree::lend(*inner_, t, false);
    }
    void takeBack(const Tween& t, bool /*driven*/) override {
        ActionTree::takeBack(*inner_, t, false);
    }

    // The inner action has just run to its end.
    void nextLaps() {
        Action& inner = *inner_;
        bool done = true;
        // A bounded number of laps per frame, and one for an inner action that takes no time.
        // The next lap is applied at once at the surplus (0 included), as the next child of a
        // sequence is: on the frame a lap ends the new lap's first state shows (its first
        // animation frame, an instant child in front of it).
        for (int lap = 0; lap < 1000 && done && !ActionManager::stepHalted(); ++lap) {
            const double surplus = std::max(0.0, ActionTree::elapsed(inner) - inner.duration());
            inner.start(target_);
            if (inner.duration() <= kTimeTolerance) {
                break;
            }
            done = inner.advance(surplus <= kTimeTolerance ? 0.0 : surplus);
        }
    }

    Action* inner_;
};

// ---- Ease ---------------------------------------------------------------------------------------

using Curve = double (*)(double);

double backOut(double t) {
    constexpr double s = 1.70158;
    t -= 1.0;
    return t * t * ((s + 1.0) * t + s) + 1.0;
}

double backInOut(double t) {
    constexpr double s = 1.70158 * 1.525;
    t *= 2.0;
    if (t < 1.0) {
        return t * t * ((s + 1.0) * t - s) / 2.0;
    }
    t -= 2.0;
    return t * t * ((s + 1.0) * t + s) / 2.0 + 1.0;
}

// Runs the inner action on an eased time curve; the ends stay at 0 and 1.
// The inner action lives in the ease's block, right behind it.
class Ease final : public Action {
public:
    Ease(ActionTree& out, Action* inner, Curve curve)
        : inner_(inner != nullptr ? ActionTree::move(*inner, out) : nullptr), curve_(curve) {}
    Ease(const Ease&) = delete;
    ~Ease() override {
        if (inner_ != nullptr) {
            inner_->~Action();
        }
    }
    static size_t bytesFor(const Action* inner) {
        return action_blocks::roundUp(sizeof(Ease)) +
               (inner != nullptr ? ActionTree::bytes(*inner) : 0);
    }
    double duration() const override { return inner_ ? inner_->duration() : 0; }
    void start(Node* target) override {
        restart(target);
        if (inner_) {
            inner_->start(target);
        }
    }
    void update(double t) override {
        if (inner_) {
            inner_->update(t >= 1.0 ? 1.0 : t <= 0.0 ? 0.0 : curve_(t));
        }
    }
    bool advance(double dt) override {
        Action::step(dt);
        return Action::isDone();
    }
    void stop() override {
        if (inner_) {
            inner_->stop();
        }
    }
    ActionPtr clone() const override {
        ActionPtr copy = inner_ ? inner_->clone() : nullptr;
        return layOut<Ease>(bytesFor(copy.get()), copy.get(), curve_);
    }

private:
    size_t treeBytes() const override { return bytesFor(inner_); }
    Action* moveInto(ActionTree& out) override { return out.make<Ease>(out, inner_, curve_); }

    Action* inner_;
    Curve curve_;
};

}  // namespace

// ---- The combinators' makers --------------------------------------------------------------------

namespace act {

ActionPtr sequence(std::vector<ActionPtr> actions) {
    return sequence(std::span<ActionPtr>(actions));
}
ActionPtr sequence(std::span<ActionPtr> actions) {
    ActionPtr made = layOut<Sequence>(Sequence::bytesFor(actions), actions);
    for (ActionPtr& a : actions) {
        a.reset();  // moved into the sequence's block
    }
    return made;
}
ActionPtr repeatForever(ActionPtr inner) {
    return layOut<RepeatForever>(RepeatForever::bytesFor(inner.get()), inner.get());
}
ActionPtr easeBackOut(ActionPtr inner) {
    return layOut<Ease>(Ease::bytesFor(inner.get()), inner.get(), backOut);
}
ActionPtr easeBackInOut(ActionPtr inner) {
    return layOut<Ease>(Ease::bytesFor(inner.get()), inner.get(), backInOut);
}

}  // namespace act
}  // namespace engine
