#pragma once
// Actions: interval actions with a duration, instant ones, and their combinators.
//
// An action runs on one node (its target). It advances by the frame's dt on every frame in which
// its target is running; an action started during a frame is first advanced on the next frame.
// An interval action of duration d started at clock t ends on the first frame whose clock reaches
// t + d (within 1e-6 s); it is then applied at progress 1 exactly and removed. Several actions can
// run on one node at once, each applied in the order they were started.
//
// start() captures the start values (and restarts an action that ran before). Progress is
// elapsed / duration, clamped to [0, 1]; an action is done once elapsed >= duration - 1e-6 and its
// last update is at t = 1 exactly. An action the engine runs (the one Node::runAction returns)
// is the engine's to start and step until it ends or stopAction stops it: starting, stepping or
// updating it by hand meanwhile is a programming error: the engine may have lent its stretch to
// the action manager, which then goes on as if it had not happened. Builds with asserts on (the
// default preset among them) stop at a start by hand while the stretch is lent; a step or an
// update by hand is not caught.
//
// Moves that overlap on one node: moveBy and jumpBy are relative and add up with everything else
// that moves the node meanwhile. A moveTo takes the node over when it starts (a move inside a
// sequence starts when its slot begins): every move started on the node before it stops moving
// the node from then on, though it keeps its time (a sequence around it goes on as before). So
// a moveTo started again before it arrives ends exactly on its target, and a node sent off by a
// moveTo while an earlier moveTo carries it stays where the later one took it. Relative moves
// started after a moveTo still add up with it.
//
// Storage: an action tree (an action with everything it holds: a sequence's children, a repeat's
// inner action) is one block of memory, its children inline, laid out when the combinator is
// made. Blocks are recycled by size, so a tree of a size made before allocates nothing.
//
// Adding an action
// ================
// The files: this header declares the makers (namespace act); engine/actions.cpp holds the base
// and the leaves, engine/action_combinators.cpp the combinators, engine/action_tree.h the layout
// of a tree in its block (ActionTree) and the timing both share. Tests go in
// tests/engine/actions_test.cpp: values at known frames in its table of cases, and a run through
// the action manager, which is where the lent tweens and the layout are exercised.
//
// A leaf (an action that holds no other action), for instance a fade:
//   1. In actions.cpp, `class FadeTo final : public Leaf<FadeTo, Interval>`. Leaf gives it
//      step/advance (elapsed += dt, then update at the progress, 1 exactly at the end) and the
//      tree plumbing: `treeBytes` (its own size) and `moveInto` (a move construction into the
//      parent's block). An instant action is a Leaf of duration 0.
//   2. `begin()` (optional) captures start values from target_; `update(t)` applies progress t
//      (t == 1.0 is the end: write the exact end value); `clone()` makes a fresh copy.
//   3. Optional, for speed only: when a step inside the interval only carries one value along a
//      line that engine/tween.h knows (a scale, a turn, a move, a wait), `lendLine(Tween&)` fills
//      the tween's kind and line and returns true, and `takeBackLine(const Tween&)` copies back
//      what the tween's steps changed (the move's path). Leave both out and the action takes
//      one virtual step a frame; a new kind of line means a new Tween::Kind and its step, to
//      the same bits as update().
//   4. The maker: declare it below, define it in actions.cpp with std::make_unique.
//
// A combinator (an action that holds others), for instance a "spawn" running children at once,
// must get seven linked things right; look at Sequence and RepeatForever beside them:
//   1. `static size_t bytesFor(children)`: the bytes of the whole tree, every part rounded with
//      action_blocks::roundUp: the combinator itself, each array it takes from the block
//      (children's pointers, their durations, ...) and ActionTree::bytes(child) for each child.
//   2. The tree constructor `Spawn(ActionTree& out, children)` takes its parts from `out` in the
//      same amounts bytesFor counted (out.array<T>(n) for arrays) and moves each child in with
//      ActionTree::move(child, out). A part taken beyond bytesFor is a bug that debug builds
//      stop at ("an action tree outgrew its own layout"). Made through layOut<Spawn>(bytesFor(..),
//      ..) in its maker.
//   3. `treeBytes()` returns bytesFor of its own children: the block's size when it is freed and
//      when a parent lays it out in its own block. It must equal what the maker passed.
//   4. `moveInto(ActionTree& out)` returns out.make<Spawn>(out, its children): how a parent takes
//      the tree into its own block (the children move on with it).
//   5. The destructor calls `child->~Action()` for each child, never delete: children live in
//      the block, which only the root gives back.
//   6. `lend`/`takeBack` (optional): return false from lend (the default) and the manager steps
//      the combinator itself every frame. To lend, fill the tween from the child that alone
//      moves over the coming frames (ActionTree::lend(child, tween, driven)), set the tween's
//      clock, `until` (the first clock at which the combinator would do anything else),
//      offset and duration when not `driven`, and in takeBack set its own time from the tween's
//      clock and hand the tween to that child's takeBack.
//   7. `ActionManager::stepHalted()`: a child's step can run a callback that stops this very
//      action (or the node's actions); after every child step or update that may do so, return
//      at once when it is true, touching nothing more.
//   Also: duration(), start() (restart(target) then start what runs first), update(t) (for use
//   inside another combinator or an ease), advance(dt) (step and whether done), stop() (stop the
//   running children), clone(). Then its maker, declared below and defined in
//   action_combinators.cpp, and tests: the values in a sequence and a repeat around it, a stop
//   from a callback inside it, and its tree made twice (the second allocates nothing).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;
class ActionTree;
struct Tween;

class Action {
public:
    virtual ~Action() = default;
    Action& operator=(const Action&) = delete;
    // Each tree has a block of its own (a child lives in its parent's block and is never deleted
    // on its own); deleting the root gives the block back.
    static void* operator new(size_t bytes);
    static void operator delete(Action* root, std::destroying_delete_t) noexcept;
    static void operator delete(void* block, size_t bytes) noexcept;  // a failed construction
    // Seconds; 0 for instant actions, infinity for repeatForever.
    virtual double duration() const = 0;
    // Called once when the action starts on `target` (captures start values).
    virtual void start(Node* target) = 0;
    // Applies progress t in [0, 1] (easing may overshoot the interval).
    virtual void update(double t) = 0;
    // Advances by dt seconds; the default maps elapsed time to update(t).
    virtual void step(double dt);
    virtual bool isDone() const;
    // step(dt), then whether the action is done, in one call.
    virtual bool advance(double dt) = 0;
    virtual void stop() {}
    virtual std::unique_ptr<Action> clone() const = 0;
    Node* target() const { return target_; }

protected:
    Action() = default;
    Action(const Action&) = default;
    Action(Action&&) = default;

    // Resets the time for a (re)start on `target`.
    void restart(Node* target);
    // For moves, at their start: a stamp later than every move started before, and, with
    // `takeOver`, the node's moves started before it are superseded.
    static uint64_t stampMove(Node* target, bool takeOver);

    // Read on every step, on the block's first cache line with what a derived action keeps
    // hot: the flag ends the object, so a derived action's first small fields fill the padding
    // behind it.
    Node* target_ = nullptr;
    double elapsed_ = 0;

private:
    uint32_t slot_ = 0;  // place in the action manager's list while running
    bool lent_ = false;  // the action manager steps a tween of it

protected:
    bool firstStep_ = true;  // not stepped since start()

private:
    friend class ActionManager;
    friend class ActionTree;
    // Bytes of this action and everything it holds, laid out in one block.
    virtual size_t treeBytes() const = 0;
    // Moves this tree into `out` (leaving this one moved from); returns the new root.
    virtual Action* moveInto(ActionTree& out) = 0;
    // Lends the manager the tween its next frames are (see engine/tween.h), when they are one;
    // `driven` when a parent drives it by progress (update) rather than by time (advance).
    // Called after a step that left it running.
    virtual bool lend(Tween&, bool /*driven*/) { return false; }
    // Takes back what the manager's steps of a lent tween changed, before anything else.
    virtual void takeBack(const Tween&, bool /*driven*/) {}
};

using ActionPtr = std::unique_ptr<Action>;

// The image names of a frame animation, shared and never changed: animations made from a list
// the caller keeps copy nothing and allocate nothing for their frames.
using FrameList = std::shared_ptr<const std::vector<std::string>>;

namespace act {

// Takes the node over from the moves started on it before (see above) and ends exactly on `to`.
// The way is fixed when it starts; relative moves started later and a setPosition made meanwhile
// shift the rest of the way (it keeps going by what is left from there).
ActionPtr moveTo(double duration, Vec2 to);
// Relative: moves made meanwhile add up with it (two moves by d and -d that overlap in time
// still end where the node started), until a moveTo started later takes the node over.
ActionPtr moveBy(double duration, Vec2 delta);
// Both axes to the same scale / each axis to its own.
ActionPtr scaleTo(double duration, float s);
ActionPtr scaleTo(double duration, float sx, float sy);
// Rotates the shortest way to the angle (degrees, positive clockwise).
ActionPtr rotateTo(double duration, float degrees);
ActionPtr rotateBy(double duration, float degrees);
// `jumps` hops of `height` while moving by `delta` (relative, like moveBy): the offset at progress
// t is delta * t plus, in y, height * 4 * f * (1 - f) with f = frac(t * jumps).
ActionPtr jumpBy(double duration, Vec2 delta, float height, int jumps);
ActionPtr delay(double duration);
ActionPtr show();
ActionPtr hide();
// Frame animation on a sprite: frames[i] is shown from i * perFrame on; played once it keeps
// the last frame. The sprite keeps its content size. A null list is taken as empty.
ActionPtr animate(FrameList frames, double perFrame);
// As above, on a list of its own.
ActionPtr animate(std::vector<std::string> frames, double perFrame);
// A list to keep for animating the same frames again and again.
FrameList frameList(std::vector<std::string> frames);
ActionPtr callFunc(std::function<void()> fn);
// The children one after another, each started when its slot begins; instant children fire when
// their slot is reached (so a delay(0) or an instant child in front fires on the first step, and
// an instant child behind a move fires on the frame the move ends). Null children are skipped.
ActionPtr sequence(std::vector<ActionPtr> actions);
// As above, taking the children out of `actions`.
ActionPtr sequence(std::span<ActionPtr> actions);
template <class... A>
ActionPtr seq(A&&... a) {
    std::array<ActionPtr, sizeof...(A)> v{ActionPtr(std::forward<A>(a))...};
    return sequence(std::span<ActionPtr>(v));
}
// Restarts the inner action whenever it is done, carrying the surplus time into the next run. An
// inner action of duration 0 runs once per frame.
ActionPtr repeatForever(ActionPtr inner);
// Back easing, overshoot 1.70158 (out) and 1.70158 * 1.525 (in-out).
ActionPtr easeBackOut(ActionPtr inner);
ActionPtr easeBackInOut(ActionPtr inner);

}  // namespace act
}  // namespace engine
