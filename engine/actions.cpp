// The action base and the leaves: the interval actions and the instant ones.
#include "engine/actions.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/action_manager.h"
#include "engine/action_tree.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/tween.h"

namespace engine {

namespace {

// ---- What every interval action shares: its time and the leaf's step ----------------------------

// Progress after `elapsed` of `duration` seconds: 1 exactly from the end (within the tolerance).
double progress(double elapsed, double duration) {
    if (duration > 0 && elapsed < duration - kTimeTolerance) {
        return std::clamp(elapsed / duration, 0.0, 1.0);
    }
    return 1.0;
}

// Base of the interval actions: a fixed duration and a hook run at start.
class Interval : public Action {
public:
    explicit Interval(double d)
        : openUntil_(d > 0 ? d - kTimeTolerance : -kForever), duration_(std::max(0.0, d)) {}
    double duration() const final { return duration_; }
    void start(Node* target) final {
        restart(target);
        begin();
    }
    bool isDone() const final { return reachedEnd(firstStep_, elapsed_, duration_); }

protected:
    virtual void begin() {}
    // progress(elapsed_, duration_) while elapsed_ < openUntil_ (from there on it is 1).
    double progressInside() const { return std::clamp(elapsed_ / duration_, 0.0, 1.0); }
    // reachedEnd(firstStep_, elapsed_, duration_).
    bool endReached() const { return reachedEnd(firstStep_, elapsed_, duration_); }
    // What a step inside the interval writes, as a tween's line: none unless an action says.
    bool lendLine(Tween&) const { return false; }
    void takeBackLine(const Tween&) {}

    // What a step inside the interval reads comes first.
    double openUntil_;  // duration_ - kTimeTolerance, or -infinity when there is no duration
    double duration_;
};

// A leaf of a tree (every interval action is one): its block holds the action alone, and a step
// applies the progress through Self::update without a virtual call.
template <class Self, class Base>
class Leaf : public Base {
public:
    using Base::Base;
    void step(double dt) final { static_cast<void>(advance(dt)); }
    bool advance(double dt) final {
        this->firstStep_ = false;
        this->elapsed_ += dt;
        if (this->elapsed_ < this->openUntil_) {
            static_cast<Self*>(this)->Self::update(this->progressInside());
            return false;
        }
        static_cast<Self*>(this)->Self::update(1.0);
        return this->endReached();
    }

private:
    size_t treeBytes() const final { return action_blocks::roundUp(sizeof(Self)); }
    Action* moveInto(ActionTree& out) final {
        return out.make<Self>(std::move(static_cast<Self&>(*this)));
    }
    // Inside the interval a step is the tween: elapsed += dt, then the line at the progress.
    bool lend(Tween& t, bool driven) final {
        if (!static_cast<Self*>(this)->Self::lendLine(t)) {
            return false;
        }
        if (!driven) {
            t.clock = this->elapsed_;
            t.until = this->openUntil_;
            t.offset = 0;
            t.duration = this->duration_;
        }
        return true;
    }
    void takeBack(const Tween& t, bool driven) final {
        if (!driven) {
            this->elapsed_ = t.clock;
        }
        static_cast<Self*>(this)->Self::takeBackLine(t);
    }
};

// ---- Moves --------------------------------------------------------------------------------------

// A move along offset(t). Moves made meanwhile by anyone else shift the base, so overlapping
// relative moves add up; alone, the node ends exactly on start + offset(1). Once a later moveTo
// has taken the node over, it no longer moves it.
class RelativeMove : public Interval {
public:
    RelativeMove(double d, Vec2 way) : Interval(d) { path_.way = Way(way); }
    void begin() override {
        path_.base = path_.last = target_->getPosition();
        path_.shifted = false;
        stamp_ = stampMove(target_, takesOver());
    }
    void takeBackLine(const Tween& t) {
        if (t.kind == Tween::Kind::Move) {
            path_ = t.line.move;
        }
    }

protected:
    // Puts the node on base + `off` (off being the offset at the progress applied).
    void moveAlong(Vec2 off) {
        if (active()) {
            path_.carry(*target_, off);
        }
    }
    // Whether starting this move supersedes the node's earlier moves.
    virtual bool takesOver() const { return false; }
    // False once a later moveTo has taken the node over.
    bool active() const { return MovePath::active(*target_, stamp_); }
    // Whether anyone else moved the node since the move began.
    bool shifted() const { return path_.shifted; }
    // Puts the node on `p` (rounding aside) and takes it as where this move left it.
    void settle(Vec2 p) {
        path_.last = p;
        target_->setPosition(p);
    }
    // Below 1 the step is the path at way.at(t); once the node is taken over, it only keeps
    // the move's time, as a wait does.
    bool lendPath(Tween& t) const {
        if (!active()) {
            t.kind = Tween::Kind::Wait;
            return true;
        }
        t.kind = Tween::Kind::Move;
        t.line.move = path_;
        return true;
    }

    // The way is the offset at progress t below 1 (a moveTo fixes it at its start).
    MovePath path_;
    uint64_t stamp_ = 0;  // when the move started, among the node's moves
};

// Moves to a fixed point, taking the node over from earlier moves: the way there is fixed when
// the move starts; relative moves started later add up with it. Alone it ends exactly on the
// point.
class MoveTo final : public Leaf<MoveTo, RelativeMove> {
public:
    MoveTo(double d, Vec2 to) : Leaf(d, Vec2{}), to_(to) {}
    void begin() override {
        RelativeMove::begin();
        delta_ = to_ - target_->getPosition();
        path_.way = Way(delta_);
    }
    bool lendLine(Tween& t) const { return lendPath(t); }
    void update(double t) override {
        if (t == 1.0) {
            moveAlong(delta_);
            if (!shifted() && active()) {
                settle(to_);
            }
            return;
        }
        moveAlong(path_.way.at(t));
    }
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration_, to_); }

protected:
    bool takesOver() const override { return true; }

private:
    Vec2 to_, delta_;
};

class MoveBy final : public Leaf<MoveBy, RelativeMove> {
public:
    MoveBy(double d, Vec2 delta) : Leaf(d, delta), delta_(delta) {}
    void update(double t) override { moveAlong(t == 1.0 ? delta_ : path_.way.at(t)); }
    bool lendLine(Tween& t) const { return lendPath(t); }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration_, delta_); }

private:
    Vec2 delta_;
};

class JumpBy final : public Leaf<JumpBy, RelativeMove> {
public:
    JumpBy(double d, Vec2 delta, float height, int jumps)
        : Leaf(d, delta), delta_(delta), height_(height), jumps_(std::max(0, jumps)) {}
    void update(double t) override { moveAlong(offset(t)); }
    ActionPtr clone() const override {
        return std::make_unique<JumpBy>(duration_, delta_, height_, jumps_);
    }

private:
    Vec2 offset(double t) const {
        const double hops = t * jumps_;
        const double f = hops - std::floor(hops);
        const Vec2 line = t == 1.0 ? delta_ : path_.way.at(t);
        return {line.x, static_cast<float>(line.y + height_ * 4.0 * f * (1.0 - f))};
    }

    Vec2 delta_;
    float height_;
    int jumps_;
};

// ---- Scale and rotation -------------------------------------------------------------------------

class ScaleTo final : public Leaf<ScaleTo, Interval> {
public:
    ScaleTo(double d, float sx, float sy) : Leaf(d), toX_(sx), toY_(sy) {}
    void begin() override {
        line_.fromX = target_->getScaleX();
        line_.fromY = target_->getScaleY();
        line_.byX = static_cast<double>(toX_) - static_cast<double>(line_.fromX);
        line_.byY = static_cast<double>(toY_) - static_cast<double>(line_.fromY);
    }
    // from + (to - from) * t on both axes, exact at t = 1, the differences taken at the start.
    void update(double t) override {
        if (t == 1.0) {
            target_->setScale(toX_, toY_);
            return;
        }
        line_.apply(*target_, t);
    }
    bool lendLine(Tween& t) const {
        t.kind = Tween::Kind::Scale;
        t.line.scale = line_;
        return true;
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(duration_, toX_, toY_); }

private:
    ScaleLine line_;
    float toX_, toY_;
};

class RotateTo final : public Leaf<RotateTo, Interval> {
public:
    RotateTo(double d, float degrees) : Leaf(d), to_(degrees) {}
    void begin() override {
        const double from = target_->getRotation();
        double diff = std::fmod(static_cast<double>(to_) - from, 360.0);
        if (diff > 180.0) {
            diff -= 360.0;
        } else if (diff < -180.0) {
            diff += 360.0;
        }
        line_ = {from, diff};
    }
    void update(double t) override { line_.apply(*target_, t); }
    bool lendLine(Tween& t) const {
        t.kind = Tween::Kind::Turn;
        t.line.turn = line_;
        return true;
    }
    ActionPtr clone() const override { return std::make_unique<RotateTo>(duration_, to_); }

private:
    float to_;
    TurnLine line_;
};

class RotateBy final : public Leaf<RotateBy, Interval> {
public:
    RotateBy(double d, float degrees) : Leaf(d), by_(degrees) {}
    void begin() override { line_ = {target_->getRotation(), by_}; }
    void update(double t) override { line_.apply(*target_, t); }
    bool lendLine(Tween& t) const {
        t.kind = Tween::Kind::Turn;
        t.line.turn = line_;
        return true;
    }
    ActionPtr clone() const override { return std::make_unique<RotateBy>(duration_, by_); }

private:
    float by_;
    TurnLine line_;
};

// ---- Waits and instant actions ------------------------------------------------------------------

class Delay final : public Leaf<Delay, Interval> {
public:
    using Leaf::Leaf;
    void update(double) override {}
    bool lendLine(Tween& t) const {
        t.kind = Tween::Kind::Wait;
        return true;
    }
    ActionPtr clone() const override { return std::make_unique<Delay>(duration_); }
};

class SetVisible final : public Leaf<SetVisible, Interval> {
public:
    explicit SetVisible(bool visible) : Leaf(0), visible_(visible) {}
    void update(double) override { target_->setVisible(visible_); }
    ActionPtr clone() const override { return std::make_unique<SetVisible>(visible_); }

private:
    bool visible_;
};

class CallFunc final : public Leaf<CallFunc, Interval> {
public:
    explicit CallFunc(std::function<void()> fn) : Leaf(0), fn_(std::move(fn)) {}
    void update(double) override {
        if (fn_) {
            fn_();
        }
    }
    ActionPtr clone() const override { return std::make_unique<CallFunc>(fn_); }

private:
    std::function<void()> fn_;
};

// ---- Frame animation ----------------------------------------------------------------------------

class Animate final : public Leaf<Animate, Interval> {
public:
    Animate(FrameList frames, double perFrame)
        : Leaf(perFrame > 0 ? perFrame * static_cast<double>(count(frames)) : 0),
          frames_(std::move(frames)),
          perFrame_(std::max(0.0, perFrame)) {}
    void begin() override {
        sprite_ = dynamic_cast<Sprite*>(target_);
        shown_ = -1;
    }
    void update(double t) override {
        if (sprite_ == nullptr || count(frames_) == 0) {
            return;
        }
        const long last = static_cast<long>(frames_->size()) - 1;
        long index = last;
        if (perFrame_ > 0 && t < 1.0) {
            index = static_cast<long>(std::floor((t * duration_ + kTimeTolerance) / perFrame_));
            index = std::clamp(index, 0L, last);
        }
        if (index != shown_) {
            shown_ = index;
            sprite_->setTexture((*frames_)[static_cast<size_t>(index)]);
        }
    }
    ActionPtr clone() const override { return std::make_unique<Animate>(frames_, perFrame_); }

private:
    static size_t count(const FrameList& frames) { return frames ? frames->size() : 0; }

    FrameList frames_;
    double perFrame_;
    Sprite* sprite_ = nullptr;
    long shown_ = -1;
};

}  // namespace

// ---- The action base ----------------------------------------------------------------------------

void Action::restart(Node* target) {
    assert(!lent_ && "an action the engine runs is started by the engine alone");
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
        if (!target->actions_.empty()) {
            Director::getInstance()->getActionManager()->tookOver(target);
        }
    }
    return stamp;
}

void Action::step(double dt) {
    firstStep_ = false;
    elapsed_ += dt;
    update(progress(elapsed_, duration()));
}

bool Action::isDone() const {
    return reachedEnd(firstStep_, elapsed_, duration());
}

// ---- The leaves' makers -------------------------------------------------------------------------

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
ActionPtr animate(FrameList frames, double perFrame) {
    return std::make_unique<Animate>(std::move(frames), perFrame);
}
ActionPtr animate(std::vector<std::string> frames, double perFrame) {
    return animate(frameList(std::move(frames)), perFrame);
}
FrameList frameList(std::vector<std::string> frames) {
    return std::make_shared<const std::vector<std::string>>(std::move(frames));
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}
}  // namespace act
}  // namespace engine
