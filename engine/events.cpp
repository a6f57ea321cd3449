/*
 * Delivers touches and keys to listeners attached to nodes, topmost in the drawing first. Each
 * delivery has ordered() list the matching listeners, then calls their handlers in turn until one
 * stops the event. Listeners claim a touch when it begins, and its later phases go only to those
 * that did. Handlers may add or remove listeners or deliver further events, so a removed listener
 * is only marked and is destroyed once dispatching_ is back at zero.
 */
#include "engine/events.h"

#include <algorithm>
#include <utility>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/observer.h"

namespace engine {

namespace {
// Touches in progress kept at most (ids whose end never came are dropped oldest first).
constexpr size_t kMaxTouches = 32;
}  // namespace

// The position is stored in view coordinates and converted at each call, using the window height
// of that moment.
Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(location_);
}

std::unique_ptr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return std::make_unique<EventListenerTouchOneByOne>();
}

std::unique_ptr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return std::make_unique<EventListenerKeyboard>();
}

// The dispatcher owns the listener, and the returned pointer is good until its removal. A listener
// added by a handler is not in the list being walked, so it first hears a later delivery.
EventListener* EventDispatcher::addEventListenerWithSceneGraphPriority(
    std::unique_ptr<EventListener> l, Node* node) {
    if (l == nullptr || node == nullptr) {
        logf("events", "listener refused: %s", l == nullptr ? "no listener" : "no node");
        return nullptr;
    }
    EventListener* raw = l.get();
    raw->node_ = node;
    raw->removed_ = false;
    ++node->listenerCount_;
    listeners_.push_back(std::move(l));
    return raw;
}

void EventDispatcher::markRemoved(EventListener* l) {
    // Keeps a second removal from lowering the node's listenerCount_ twice.
    if (l->removed_) {
        return;
    }
    l->removed_ = true;
    if (l->node_ != nullptr) {
        --l->node_->listenerCount_;
        // The node may be gone before the listener is erased, so the link is cut now.
        l->node_ = nullptr;
    }
    removedPending_ = true;
}

void EventDispatcher::eraseRemoved() {
    // During a delivery the lists in use still point at these listeners, and one of their handlers
    // may be the code now running.
    if (dispatching_ > 0 || !removedPending_) {
        return;
    }
    std::erase_if(listeners_, [](const std::unique_ptr<EventListener>& l) { return l->removed_; });
    removedPending_ = false;
}

void EventDispatcher::removeEventListener(EventListener* l) {
    // Searches by address, so a pointer the dispatcher does not hold is never dereferenced.
    for (const auto& own : listeners_) {
        if (own.get() == l) {
            markRemoved(l);
            eraseRemoved();
            return;
        }
    }
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    for (const auto& l : listeners_) {
        if (l->node_ == node) {
            markRemoved(l.get());
        }
    }
    eraseRemoved();
}

void EventDispatcher::setEnabled(bool on) {
    if (on == enabled_) {
        return;
    }
    enabled_ = on;
    observer()->onInputEnabled(on);
}

void EventDispatcher::clear() {
    for (const auto& l : listeners_) {
        markRemoved(l.get());
    }
    eraseRemoved();
    touches_.clear();
    // Set directly, so unlike setEnabled() this does not tell the observer.
    enabled_ = true;
}

namespace {

bool isTouchListener(const EventListener* l) {
    return dynamic_cast<const EventListenerTouchOneByOne*>(l) != nullptr;
}

bool isKeyListener(const EventListener* l) {
    return dynamic_cast<const EventListenerKeyboard*>(l) != nullptr;
}

}  // namespace

// Callers raise dispatching_ first, so the outermost delivery fills list 0 and one made inside a
// handler fills list 1. The returned list holds until the next delivery at the same depth. Each
// listener gets a key, the path of draw slots from the root down to its node, and comparing keys
// compares drawing order.
template <class Wanted>
const std::vector<EventListener*>& EventDispatcher::ordered(Wanted wanted) {
    // Every level of nested delivery walks its own list: a handler that delivers another event
    // must not change the list its caller is walking. The lists keep their capacity.
    const auto depth = static_cast<size_t>(dispatching_ > 0 ? dispatching_ - 1 : 0);
    while (orderedByDepth_.size() <= depth) {
        orderedByDepth_.emplace_back();
    }
    std::vector<EventListener*>& out = orderedByDepth_[depth];
    out.clear();
    // Nothing below calls out of the dispatcher, so the entries and their keys are shared.
    entries_.clear();
    keys_.clear();
    for (const auto& own : listeners_) {
        EventListener* l = own.get();
        if (l->removed_ || !l->enabled_ || l->node_ == nullptr || !l->node_->isRunning() ||
            !wanted(l)) {
            continue;
        }
        const size_t first = keys_.size();
        const Node* n = l->node_;
        const auto& own_children = n->sortedChildren();
        const auto firstDrawnAfter =
            std::lower_bound(own_children.begin(), own_children.end(), 0,
                             [](const Node* c, int z) { return c->getLocalZOrder() < z; });
        // A node is drawn after its children of negative z and before the rest, so its own slot is
        // the number of negative ones. With children at z -1, 0 and 5, the node has slot 1.
        keys_.push_back(static_cast<int>(firstDrawnAfter - own_children.begin()));
        for (const Node* c = n; c->getParent() != nullptr; c = c->getParent()) {
            c->getParent()->sortedChildren();  // refreshes the draw positions
            // Children at z 0 or above move up by one to leave the parent's slot free: in that
            // example the three children get slots 0, 2 and 3.
            keys_.push_back(static_cast<int>(c->drawPosition()) +
                            (c->getLocalZOrder() >= 0 ? 1 : 0));
        }
        // The path was gathered from the node upwards, but the comparison must start at the root.
        std::reverse(keys_.begin() + static_cast<std::ptrdiff_t>(first), keys_.end());
        // Stores an offset into keys_, not an iterator, because keys_ may reallocate as later
        // listeners are added.
        entries_.push_back(Entry{l, first, keys_.size() - first, entries_.size()});
    }
    // Top of the drawing first; listeners of one node keep the order they were added in (the
    // place among the listeners breaks ties, so the sort needs no buffer of its own).
    const auto keyOf = [this](const Entry& e) {
        const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(e.keyStart);
        return std::pair{begin, begin + static_cast<std::ptrdiff_t>(e.keyLength)};
    };
    std::sort(entries_.begin(), entries_.end(), [&keyOf](const Entry& a, const Entry& b) {
        const auto [aBegin, aEnd] = keyOf(a);
        const auto [bBegin, bEnd] = keyOf(b);
        // The key of `b` comes first here, so larger keys sort to the front. A childless node at
        // slot 2 has key 2,0 and is asked before its parent with key 1.
        if (std::lexicographical_compare(bBegin, bEnd, aBegin, aEnd)) {
            return true;
        }
        if (std::lexicographical_compare(aBegin, aEnd, bBegin, bEnd)) {
            return false;
        }
        return a.place < b.place;
    });
    for (const Entry& e : entries_) {
        out.push_back(e.listener);
    }
    return out;
}

void EventDispatcher::forgetTouch(int id) {
    std::erase_if(touches_, [id](const Touch& t) { return t.id_ == id; });
    for (const auto& own : listeners_) {
        if (auto* tl = dynamic_cast<EventListenerTouchOneByOne*>(own.get())) {
            std::erase(tl->claimed_, id);
        }
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 viewPoint) {
    // Ends and cancels are dropped as well while input is off. Claims left behind this way are
    // cleared when the same id begins again.
    if (!enabled_) {
        return;
    }
    ++dispatching_;
    if (phase == TouchPhase::Began) {
        dispatchTouchBegan(id, viewPoint);
    } else {
        dispatchTouchLater(phase, id, viewPoint);
    }
    // Must be lowered before eraseRemoved(), which does nothing while a delivery is counted.
    --dispatching_;
    eraseRemoved();
}

namespace {
// Asked again right before each call, since an earlier handler may have disabled the listener or
// taken its node out of the running scene.
bool asked(const EventListener* l) {
    return l->isEnabled() && l->getNode() != nullptr && l->getNode()->isRunning();
}
}  // namespace

void EventDispatcher::dispatchTouchBegan(int id, Vec2 viewPoint) {
    // An id can begin again without having ended, and its old claims must not receive the new
    // touch.
    forgetTouch(id);
    if (touches_.size() >= kMaxTouches) {
        // The oldest touch is dropped silently: its claimants get no onTouchCancelled.
        forgetTouch(touches_.front().id_);
    }
    Touch touch;
    touch.id_ = id;
    touch.location_ = touch.previous_ = touch.start_ = viewPoint;
    touches_.push_back(touch);

    Event event;
    for (EventListener* l : ordered(isTouchListener)) {
        if (l->removed_ || !asked(l)) {
            continue;
        }
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        if (!tl->onTouchBegan) {
            continue;
        }
        event.target_ = l->node_;
        // Each handler gets its own copy, so what it changes does not reach the next one.
        Touch copy = touch;
        const bool claimed = tl->onTouchBegan(&copy, &event);
        // The handler may have removed its own listener, which then gets no claim. The object
        // still exists because erasing waits for the delivery to end.
        if (claimed && !tl->removed_) {
            tl->claimed_.push_back(id);
        }
        // A claim alone lets the touch travel on, so several listeners can claim it. It stops at a
        // claimant that swallows, or when the event is stopped.
        if ((claimed && tl->swallow_) || event.stopped_) {
            break;
        }
    }
}

void EventDispatcher::dispatchTouchLater(TouchPhase phase, int id, Vec2 viewPoint) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [id](const Touch& t) { return t.id_ == id; });
    if (it == touches_.end()) {
        return;  // its began was never delivered
    }
    it->previous_ = it->location_;
    it->location_ = viewPoint;
    // Copied because a handler may deliver another touch, which changes touches_ and invalidates
    // `it`.
    Touch touch = *it;
    const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (last) {
        // The touch goes before the handlers run, but its claims stay until after the loop, which
        // selects listeners by them.
        touches_.erase(it);
    }

    const auto claims = [id](const EventListener* l) {
        const auto* tl = dynamic_cast<const EventListenerTouchOneByOne*>(l);
        return tl != nullptr &&
               std::find(tl->claimed_.begin(), tl->claimed_.end(), id) != tl->claimed_.end();
    };
    Event event;
    // Only the listeners that claimed the touch are put in order.
    for (EventListener* l : ordered(claims)) {
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        // Claims are checked again because a nested delivery may have forgotten this id since the
        // list was made.
        if (tl->removed_ || !asked(tl) || !claims(tl)) {
            continue;
        }
        const auto& handler = phase == TouchPhase::Moved   ? tl->onTouchMoved
                              : phase == TouchPhase::Ended ? tl->onTouchEnded
                                                           : tl->onTouchCancelled;
        if (handler) {
            event.target_ = l->node_;
            Touch copy = touch;
            handler(&copy, &event);
        }
        if (event.stopped_) {
            break;
        }
    }
    if (last) {
        forgetTouch(id);
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) {
        return;
    }
    ++dispatching_;
    Event event;
    // Keys have no claims: a release is offered to the listeners afresh, whether or not they
    // received the press.
    for (EventListener* l : ordered(isKeyListener)) {
        if (l->removed_ || !asked(l)) {
            continue;
        }
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        const auto& handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (handler) {
            event.target_ = l->node_;
            handler(code, &event);
        }
        if (event.stopped_) {
            break;
        }
    }
    --dispatching_;
    eraseRemoved();
}

}  // namespace engine
