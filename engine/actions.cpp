#include "engine/actions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <new>

#include "engine/action_blocks.h"
#include "engine/action_manager.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/tween.h"

namespace engine {

// Lays a tree out in one block: the root first, then each part in the order it is made.
class ActionTree {
public:
    explicit ActionTree(size_t bytes)
        : at_(static_cast<std::byte*>(action_blocks::allocate(bytes))), end_(at_ + bytes) {}
    template <class T, class... Args>
    T* make(Args&&... args) {
        return ::new (take(sizeof(T))) T(std::forward<Args>(args)...);
    }
    template <class T>
    std::span<T> array(size_t n) {
        // T may be a pointer: an array of children.
        T* first = static_cast<T*>(take(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
        for (size_t i = 0; i < n; ++i) {
            ::new (first + i) T{};
        }
        return {first, n};
    }
    static size_t bytes(const Action& a) { return a.treeBytes(); }
    static Action* move(Action& a, ActionTree& out) { return a.moveInto(out); }
    static bool lend(Action& a, Tween& t, bool driven) { return a.lend(t, driven); }
    static double elapsed(const Action& a) { return a.elapsed_; }
    static void takeBack(Action& a, const Tween& t, bool driven) { a.takeBack(t, driven); }

private:
    void* take(size_t bytes) {
        const size_t size = action_blocks::roundUp(bytes);
        if (size > static_cast<size_t>(end_ - at_)) {
            assert(false && "an action tree outgrew its own layout");
            return action_blocks::allocate(size);  // kept for good rather than overrun
        }
        void* p = at_;
        at_ += size;
        return p;
    }
    std::byte* at_;
    std::byte* end_;
};

void* Action::operator new(size_t bytes) {
    return action_blocks::allocate(bytes);
}

void Action::operator delete(Action* root, std::destroying_delete_t) noexcept {
    const size_t bytes = root->treeBytes();
    root->~Action();
    action_blocks::release(root, bytes);
}

void Action::operator delete(void* block, size_t bytes) noexcept {
    action_blocks::release(block, bytes);
}

namespace {

// Makes a combinator and its children in one block of `bytes`.
template <class T, class... Args>
ActionPtr layOut(size_t bytes, const Args&... args) {
    ActionTree out(bytes);
    return ActionPtr(out.make<T>(out, args...));
}

constexpr double kForever = std::numeric_limits<double>::infinity();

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

// The inner action lives in the repeat's block, right behind it.
class RepeatForever final : public Action {
public:
    RepeatForever(ActionTree& out, Action* inner)
        : inner_(inner != nullptr ? ActionTree::move(*inner, out) : nullptr),
          sequence_(dynamic_cast<Sequence*>(inner_)) {}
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
        if (sequence_ != nullptr) {
            // The usual pulse, without virtual calls.
            if (sequence_->advance(dt)) {
                nextLaps(*sequence_);
            }
        } else if (inner_ != nullptr && inner_->advance(dt)) {
            nextLaps(*inner_);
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
    template <class Inner>
    [[gnu::noinline]] void nextLaps(Inner& inner) {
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
    Sequence* sequence_;  // inner_ when it is a sequence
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
