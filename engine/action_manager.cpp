#include "engine/action_manager.h"

#include <algorithm>
#include <cassert>

#include "engine/invariant.h"
#include "engine/node.h"

namespace engine {

// ---- Starting and stopping ----------------------------------------------------------------------

Action* ActionManager::add(Node* target, std::unique_ptr<Action> action, uint64_t frame) {
    if (target == nullptr || action == nullptr) {
        return nullptr;
    }
    Action* raw = action.get();
    raw->start(target);
    raw->slot_ = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{target, {}, std::move(action), frame + 1});
    if (target->actions_.capacity() == 0) {
        target->actions_.reserve(4);  // room for a node's usual few actions at once
    }
    target->actions_.push_back(raw);
    return raw;
}

void ActionManager::kill(size_t slot, bool callStop) {
    Entry& e = entries_[slot];
    reclaim(e);
    e.notBefore = kNever;
    ++dead_;
    if (slot == stepping_) {
        halted_ = true;
    }
    if (callStop) {
        e.action->stop();
    }
}

void ActionManager::remove(Node* target, Action* action) {
    if (target == nullptr || action == nullptr) {
        return;
    }
    auto& list = target->actions_;
    auto it = std::find(list.begin(), list.end(), action);
    if (it == list.end()) {
        return;
    }
    list.erase(it);
    kill(action->slot_, true);
}

void ActionManager::removeAll(Node* target) {
    if (target == nullptr) {
        return;
    }
    // Taken out first: a stop() that starts new actions on the node keeps them.
    std::vector<Action*> list;
    list.swap(target->actions_);
    for (Action* a : list) {
        kill(a->slot_, true);
    }
    if (target->actions_.empty()) {
        list.clear();
        target->actions_.swap(list);  // the node keeps its room for the next actions
    }
}

void ActionManager::forget(Node* target) {
    for (Action* a : target->actions_) {
        kill(a->slot_, false);
    }
    target->actions_.clear();
}

// ---- Targets entering and leaving the running scene, moves taken over ---------------------------

void ActionManager::setRunning(Node* target, bool running) {
    // A tween is lent only while its target runs.
    if (running) {
        return;
    }
    for (const Action* a : target->actions_) {
        reclaim(entries_[a->slot_]);
    }
}

void ActionManager::tookOver(Node* target) {
    for (const Action* a : target->actions_) {
        Entry& e = entries_[a->slot_];
        if (e.tween.kind == Tween::Kind::Move) {
            reclaim(e);
        }
    }
}

// ---- The frame ----------------------------------------------------------------------------------

void ActionManager::update(double dt, uint64_t frame) {
    assert(dt >= 0 && "the director steps by no negative time");
    if (!(dt >= 0)) {
        dt = 0;
    }
    // Actions started by callbacks land past `n` and wait for a later frame.
    const size_t n = entries_.size();
    Entry* e = entries_.data();
    Entry* end = e + n;
    for (; e != end; ++e) {
        // A tween that is not lent always declines.
        if (e->tween.step(*e->target, dt)) [[likely]] {
            continue;
        }
        // Nor do dead entries (whose targets may be gone), and those of targets away.
        if (frame < e->notBefore || !e->target->running_) {
            continue;
        }
        const auto slot = static_cast<size_t>(e - entries_.data());
        stepTree(slot, dt);
        // The step may have grown the list.
        e = entries_.data() + slot;
        end = entries_.data() + n;
    }
    sweep();
}

void ActionManager::reclaim(Entry& e) {
    if (e.tween.lent()) {
        e.action->takeBack(e.tween, false);
        e.action->lent_ = false;
        e.tween.drop();
    }
}

void ActionManager::stepTree(size_t slot, double dt) {
    reclaim(entries_[slot]);
    Action* a = entries_[slot].action.get();
    stepping_ = slot;
    const bool done = a->advance(dt);
    if (done || halted_) {
        settle(slot, a, done);
        return;
    }
    stepping_ = kNone;
    // Re-read: the step may have started actions, growing the list. A target that left the
    // running scene during the step lends nothing.
    Entry& e = entries_[slot];
    if (e.target->running_ && a->lend(e.tween, false)) {
        a->lent_ = true;
    } else {
        e.tween.drop();
    }
}

void ActionManager::settle(size_t slot, Action* action, bool done) {
    stepping_ = kNone;
    // Re-read: the step may have started actions (growing the list) or stopped this one.
    if (done && !halted_ && entries_[slot].alive()) {
        eraseExpected(entries_[slot].target->actions_, action);
        kill(slot, true);
    }
    halted_ = false;
}

// ---- Sweeping and clearing ----------------------------------------------------------------------

void ActionManager::sweep() {
    if (dead_ == 0) {
        return;
    }
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].alive()) {
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
                entries_[kept].action->slot_ = static_cast<uint32_t>(kept);
            }
            ++kept;
        }
    }
    entries_.resize(kept);
    dead_ = 0;
}

void ActionManager::clear() {
    for (Entry& e : entries_) {
        if (e.alive()) {
            e.target->actions_.clear();
        }
    }
    entries_.clear();
    dead_ = 0;
}

}  // namespace engine
