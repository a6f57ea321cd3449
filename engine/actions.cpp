#include "engine/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/action_manager.h"
#include "engine/clock.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// Exact at both ends, so an action ends on its target value.
float lerp(float from, float to, double t) {
    if (t == 1.0) {
        return to;
    }
    return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}

Vec2 lerp(Vec2 from, Vec2 to, double t) {
    return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
}

// Progress after `elapsed` of `duration` seconds: 1 exactly from the end (within the tolerance).
double progress(double elapsed, double duration) {
    if (duration > 0 && elapsed < duration - kTimeTolerance) {
        return std::clamp(elapsed / duration, 0.0, 1.0);
    }
    return 1.0;
}

// Done once stepped and the elapsed time reaches the duration (within the tolerance).
bool reachedEnd(bool firstStep, double elapsed, double duration) {
    return !firstStep && elapsed >= duration - kTimeTolerance;
}

// Base of the interval actions: a fixed duration and a hook run at start.
class Interval : public Action {
public:
    explicit Interval(double d) : duration_(std::max(0.0, d)) {}
    double duration() const final { return duration_; }
    void start(Node* target) final {
        restart(target);
        begin();
    }
    // As Action::step, without asking for the duration through a virtual call.
    void step(double dt) final {
        firstStep_ = false;
        elapsed_ += dt;
        update(progress(elapsed_, duration_));
    }
    bool isDone() const final { return reachedEnd(firstStep_, elapsed_, duration_); }

protected:
    virtual void begin() {}
    double duration_;
};

// A move along offset(t). Moves made meanwhile by anyone else shift the base, so overlapping
// relative moves add up; alone, the node ends exactly on start + offset(1). Once a later moveTo
// has taken the node over, it no longer moves it.
class RelativeMove : public Interval {
public:
    using Interval::Interval;
    void begin() override {
        base_ = last_ = target_->getPosition();
        shifted_ = false;
        stamp_ = stampMove(target_, takesOver());
    }
    void update(double t) override {
        if (!active()) {
            return;
        }
        const Vec2 now = target_->getPosition();
        if (!(now == last_)) {
            base_ = base_ + (now - last_);
            shifted_ = true;
        }
        const Vec2 off = offset(t);
        last_ = {base_.x + off.x, base_.y + off.y};
        target_->setPosition(last_);
    }

protected:
    virtual Vec2 offset(double t) const = 0;
    // Whether starting this move supersedes the node's earlier moves.
    virtual bool takesOver() const { return false; }
    // False once a later moveTo has taken the node over.
    bool active() const { return !superseded(target_, stamp_); }
    // Whether anyone else moved the node since the move began.
    bool shifted() const { return shifted_; }
    // Puts the node on `p` (rounding aside) and takes it as where this move left it.
    void settle(Vec2 p) {
        last_ = p;
        target_->setPosition(p);
    }

private:
    Vec2 base_, last_;
    bool shifted_ = false;
    uint64_t stamp_ = 0;
};

// Moves to a fixed point, taking the node over from earlier moves: the way there is fixed when
// the move starts; relative moves started later add up with it. Alone it ends exactly on the
// point.
class MoveTo final : public RelativeMove {
public:
    MoveTo(double d, Vec2 to) : RelativeMove(d), to_(to) {}
    void begin() override {
        RelativeMove::begin();
        delta_ = to_ - target_->getPosition();
    }
    void update(double t) override {
        RelativeMove::update(t);
        if (t == 1.0 && !shifted() && active()) {
            settle(to_);
        }
    }
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration_, to_); }

protected:
    Vec2 offset(double t) const override { return lerp(Vec2{}, delta_, t); }
    bool takesOver() const override { return true; }

private:
    Vec2 to_, delta_;
};

class MoveBy final : public RelativeMove {
public:
    MoveBy(double d, Vec2 delta) : RelativeMove(d), delta_(delta) {}
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration_, delta_); }

protected:
    Vec2 offset(double t) const override { return lerp(Vec2{}, delta_, t); }

private:
    Vec2 delta_;
};

class JumpBy final : public RelativeMove {
public:
    JumpBy(double d, Vec2 delta, float height, int jumps)
        : RelativeMove(d), delta_(delta), height_(height), jumps_(std::max(0, jumps)) {}
    ActionPtr clone() const override {
        return std::make_unique<JumpBy>(duration_, delta_, height_, jumps_);
    }

protected:
    Vec2 offset(double t) const override {
        const double hops = t * jumps_;
        const double f = hops - std::floor(hops);
        const Vec2 line = lerp(Vec2{}, delta_, t);
        return {line.x, static_cast<float>(line.y + height_ * 4.0 * f * (1.0 - f))};
    }

private:
    Vec2 delta_;
    float height_;
    int jumps_;
};

class ScaleTo final : public Interval {
public:
    ScaleTo(double d, float sx, float sy) : Interval(d), toX_(sx), toY_(sy) {}
    void begin() override {
        fromX_ = target_->getScaleX();
        fromY_ = target_->getScaleY();
    }
    void update(double t) override {
        target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(duration_, toX_, toY_); }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo final : public Interval {
public:
    RotateTo(double d, float degrees) : Interval(d), to_(degrees) {}
    void begin() override {
        from_ = target_->getRotation();
        double diff = std::fmod(static_cast<double>(to_) - from_, 360.0);
        if (diff > 180.0) {
            diff -= 360.0;
        } else if (diff < -180.0) {
            diff += 360.0;
        }
        diff_ = diff;
    }
    void update(double t) override { target_->setRotation(static_cast<float>(from_ + diff_ * t)); }
    ActionPtr clone() const override { return std::make_unique<RotateTo>(duration_, to_); }

private:
    float to_;
    double from_ = 0, diff_ = 0;
};

class RotateBy final : public Interval {
public:
    RotateBy(double d, float degrees) : Interval(d), by_(degrees) {}
    void begin() override { from_ = target_->getRotation(); }
    void update(double t) override { target_->setRotation(static_cast<float>(from_ + by_ * t)); }
    ActionPtr clone() const override { return std::make_unique<RotateBy>(duration_, by_); }

private:
    float by_;
    double from_ = 0;
};

class Delay final : public Interval {
public:
    using Interval::Interval;
    void update(double) override {}
    ActionPtr clone() const override { return std::make_unique<Delay>(duration_); }
};

class SetVisible final : public Interval {
public:
    explicit SetVisible(bool visible) : Interval(0), visible_(visible) {}
    void update(double) override { target_->setVisible(visible_); }
    ActionPtr clone() const override { return std::make_unique<SetVisible>(visible_); }

private:
    bool visible_;
};

class CallFunc final : public Interval {
public:
    explicit CallFunc(std::function<void()> fn) : Interval(0), fn_(std::move(fn)) {}
    void update(double) override {
        if (fn_) {
            fn_();
        }
    }
    ActionPtr clone() const override { return std::make_unique<CallFunc>(fn_); }

private:
    std::function<void()> fn_;
};

class Animate final : public Interval {
public:
    Animate(std::vector<std::string> frames, double perFrame)
        : Interval(perFrame > 0 ? perFrame * static_cast<double>(frames.size()) : 0),
          frames_(std::move(frames)),
          perFrame_(std::max(0.0, perFrame)) {}
    void begin() override {
        sprite_ = dynamic_cast<Sprite*>(target_);
        shown_ = -1;
    }
    void update(double t) override {
        if (sprite_ == nullptr || frames_.empty()) {
            return;
        }
        const long last = static_cast<long>(frames_.size()) - 1;
        long index = last;
        if (perFrame_ > 0 && t < 1.0) {
            index = static_cast<long>(std::floor((t * duration_ + kTimeTolerance) / perFrame_));
            index = std::clamp(index, 0L, last);
        }
        if (index != shown_) {
            shown_ = index;
            sprite_->setTexture(frames_[static_cast<size_t>(index)]);
        }
    }
    ActionPtr clone() const override { return std::make_unique<Animate>(frames_, perFrame_); }

private:
    std::vector<std::string> frames_;
    double perFrame_;
    Sprite* sprite_ = nullptr;
    long shown_ = -1;
};

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> children) : children_(std::move(children)) {
        std::erase(children_, nullptr);
        durations_.reserve(children_.size());
        for (const ActionPtr& c : children_) {
            durations_.push_back(c->duration());
            total_ += durations_.back();
        }
    }
    double duration() const override { return total_; }
    bool isDone() const override { return reachedEnd(firstStep_, elapsed_, total_); }
    void start(Node* target) override {
        restart(target);
        current_ = 0;
        currentStart_ = 0;
        currentStarted_ = false;
        lastTime_ = 0;
    }
    void step(double dt) override {
        firstStep_ = false;
        elapsed_ += dt;
        advanceTo(std::isinf(total_) || elapsed_ < total_ - kTimeTolerance ? elapsed_ : total_);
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
        for (const ActionPtr& c : children_) {
            copies.push_back(c->clone());
        }
        return std::make_unique<Sequence>(std::move(copies));
    }

private:
    // Brings the children up to sequence time `time`.
    void advanceTo(double time) {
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

    std::vector<ActionPtr> children_;
    std::vector<double> durations_;  // of the children, fixed when made
    double total_ = 0;
    size_t current_ = 0;
    double currentStart_ = 0;
    bool currentStarted_ = false;
    double lastTime_ = 0;
};

class RepeatForever final : public Action {
public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    double duration() const override { return kForever; }
    void start(Node* target) override {
        restart(target);
        if (inner_) {
            inner_->start(target);
        }
    }
    void update(double) override {}
    void step(double dt) override {
        firstStep_ = false;
        elapsed_ += dt;
        if (!inner_) {
            return;
        }
        inner_->step(dt);
        // A bounded number of laps per frame, and one for an inner action that takes no time.
        // The next lap is applied at once at the surplus (0 included), as the next child of a
        // sequence is: on the frame a lap ends the new lap's first state shows (its first
        // animation frame, an instant child in front of it).
        for (int lap = 0; lap < 1000 && inner_->isDone() && !ActionManager::stepHalted(); ++lap) {
            const double surplus = std::max(0.0, inner_->elapsed() - inner_->duration());
            inner_->start(target_);
            if (inner_->duration() <= kTimeTolerance) {
                break;
            }
            inner_->step(surplus <= kTimeTolerance ? 0.0 : surplus);
        }
    }
    bool isDone() const override { return false; }
    void stop() override {
        if (inner_) {
            inner_->stop();
        }
    }
    ActionPtr clone() const override {
        return std::make_unique<RepeatForever>(inner_ ? inner_->clone() : nullptr);
    }

private:
    ActionPtr inner_;
};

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
class Ease final : public Action {
public:
    Ease(ActionPtr inner, Curve curve) : inner_(std::move(inner)), curve_(curve) {}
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
    void stop() override {
        if (inner_) {
            inner_->stop();
        }
    }
    ActionPtr clone() const override {
        return std::make_unique<Ease>(inner_ ? inner_->clone() : nullptr, curve_);
    }

private:
    ActionPtr inner_;
    Curve curve_;
};

}  // namespace

void Action::restart(Node* target) {
    target_ = target;
    elapsed_ = 0;
    firstStep_ = true;
}

uint64_t Action::stampMove(Node* target, bool takeOver) {
    // Main thread only, like every action; 64 bits do not wrap.
    static uint64_t last = 0;
    const uint64_t stamp = ++last;
    if (takeOver) {
        target->moveClaim_ = stamp;
    }
    return stamp;
}

bool Action::superseded(const Node* target, uint64_t stamp) {
    return target->moveClaim_ > stamp;
}

void Action::step(double dt) {
    firstStep_ = false;
    elapsed_ += dt;
    update(progress(elapsed_, duration()));
}

bool Action::isDone() const {
    return reachedEnd(firstStep_, elapsed_, duration());
}

namespace act {

ActionPtr moveTo(double duration, Vec2 to) {
    return std::make_unique<MoveTo>(duration, to);
}
ActionPtr moveBy(double duration, Vec2 delta) {
    return std::make_unique<MoveBy>(duration, delta);
}
ActionPtr scaleTo(double duration, float s) {
    return std::make_unique<ScaleTo>(duration, s, s);
}
ActionPtr scaleTo(double duration, float sx, float sy) {
    return std::make_unique<ScaleTo>(duration, sx, sy);
}
ActionPtr rotateTo(double duration, float degrees) {
    return std::make_unique<RotateTo>(duration, degrees);
}
ActionPtr rotateBy(double duration, float degrees) {
    return std::make_unique<RotateBy>(duration, degrees);
}
ActionPtr jumpBy(double duration, Vec2 delta, float height, int jumps) {
    return std::make_unique<JumpBy>(duration, delta, height, jumps);
}
ActionPtr delay(double duration) {
    return std::make_unique<Delay>(duration);
}
ActionPtr show() {
    return std::make_unique<SetVisible>(true);
}
ActionPtr hide() {
    return std::make_unique<SetVisible>(false);
}
ActionPtr animate(std::vector<std::string> frames, double perFrame) {
    return std::make_unique<Animate>(std::move(frames), perFrame);
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}
ActionPtr sequence(std::vector<ActionPtr> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}
ActionPtr repeatForever(ActionPtr inner) {
    return std::make_unique<RepeatForever>(std::move(inner));
}
ActionPtr easeBackOut(ActionPtr inner) {
    return std::make_unique<Ease>(std::move(inner), backOut);
}
ActionPtr easeBackInOut(ActionPtr inner) {
    return std::make_unique<Ease>(std::move(inner), backInOut);
}

}  // namespace act
}  // namespace engine
