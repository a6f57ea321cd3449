#pragma once
// The running actions of every node, in one flat list in the order they were started.
//
// Each frame steps, in start order, every live action whose target is running and that was
// started before this frame; an action started during a frame (or between frames) is first
// stepped on the next frame. Finished and stopped actions become tombstones that are swept out
// once per frame, so an action (or its callback) may stop any action, itself included. The
// steady state allocates nothing.
//
// The list holds what a frame asks of every action before stepping it (its target, the first
// frame it may step), so a frame walks one array, and an action of a node outside the running
// scene is passed over without touching the action or the node.
//
// While an action only carries a value along a line (a move, a scale, a turn or a wait, alone,
// in a sequence's running slot or in a lap of a repeat), it lends the list that stretch as a
// tween (engine/tween.h), which the frame steps in place, to the same bits, without touching
// the action; the action takes its state back before it steps itself again or is stopped.
// Anything else takes one virtual step per frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/actions.h"
#include "engine/tween.h"

namespace engine {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` (capturing its start values now). `frame` is the director's
    // completed frame count. Returns the action; null when either is null.
    Action* add(Node* target, std::unique_ptr<Action> action, uint64_t frame);
    // Stops one action of `target`; an action that is not running on it is ignored.
    void remove(Node* target, Action* action);
    void removeAll(Node* target);
    // Drops the target's actions without calling their stop (the target is going away).
    void forget(Node* target);
    // The target has entered or left the running scene: its actions follow.
    void setRunning(Node* target, bool running);
    // A moveTo has taken the target over: the moves it lent go back to their actions.
    void tookOver(Node* target);

    // `dt` is at least 0 (the director's step sees to it); a negative or NaN one counts as 0.
    void update(double dt, uint64_t frame);
    // True while an action is being stepped and has just been stopped (by itself or by a callback
    // it ran): combinators stop walking their children then.
    static bool stepHalted() { return halted_; }
    void clear();
    // Live actions (tombstones not counted).
    size_t size() const { return entries_.size() - dead_; }

private:
    static constexpr uint64_t kNever = UINT64_MAX;
    // What a frame reads first: the target and the tween the action has lent, if any.
    struct Entry {
        Node* target = nullptr;
        Tween tween;
        std::unique_ptr<Action> action;
        // The first frame it may step; kNever once it is dead. Read only when the tween declines:
        // a target that leaves the running scene takes its tweens back, and a tween is lent only
        // while its target runs.
        uint64_t notBefore = kNever;
        bool alive() const { return notBefore != kNever; }
    };
    // 96 bytes with 8-byte pointers and with 4-byte ones (wasm32), where the doubles keep their
    // 8-byte alignment and the padding takes what the pointers give up.
    static_assert(sizeof(Entry) <= 96, "a frame reads at most 96 bytes of an action");
    void kill(size_t slot, bool callStop);
    // The action steps itself (the tween it had lent declined).
    void stepTree(size_t slot, double dt);
    // Gives a lent tween back to its action.
    static void reclaim(Entry& e);
    // After stepping the action in `slot`: drops it when done, unless it was stopped meanwhile.
    void settle(size_t slot, Action* action, bool done);
    void sweep();

    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<Entry> entries_;
    size_t dead_ = 0;
    size_t stepping_ = kNone;  // slot being stepped
    static inline bool halted_ = false;
};

}  // namespace engine
