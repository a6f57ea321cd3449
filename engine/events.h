#pragma once
// Touches, keys, listeners and the event dispatcher.
//
// Listeners registered with scene-graph priority are asked in reverse draw order: the node drawn
// on top first, so a node's listener comes after its children with draw order >= 0 and before
// its children with negative order. A touch listener takes one touch at a time (by id): a touch
// it claims (began returns true) delivers that touch's moves and end to it; a claiming listener
// that swallows stops the touch from reaching the listeners below. Only listeners of nodes in the
// running scene are asked. While the dispatcher is disabled (the global input switch) every
// touch and key event is dropped; nothing is queued.
//
// A "began" for a touch id that is still in progress (its end was lost, for instance while input
// was off) first forgets the old touch. Key events reach every keyboard listener in the same
// order, until one stops the event's propagation. Listeners removed while an event is being
// delivered (also by destroying their node) are not asked any more and are freed afterwards.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

enum class KeyCode { Back, Menu, Other };
enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
public:
    int getId() const { return id_; }
    // View coordinates: origin top left, y down, design points.
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }
    // Engine coordinates (convertToGL of the view location).
    Vec2 getLocation() const;

private:
    friend class EventDispatcher;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return target_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    Node* target_ = nullptr;
};

class EventListener {
public:
    virtual ~EventListener() = default;
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static std::unique_ptr<EventListenerTouchOneByOne> create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // touch ids this listener has claimed
};

class EventListenerKeyboard : public EventListener {
public:
    static std::unique_ptr<EventListenerKeyboard> create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    // The listener lives until removed or until its node is destroyed. Returns it.
    EventListener* addEventListenerWithSceneGraphPriority(std::unique_ptr<EventListener> l,
                                                          Node* node);
    void removeEventListener(EventListener* l);
    void removeEventListenersForNode(Node* node);

    // The global input switch.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Entry points of the host (and of the player): one touch event in view coordinates, one
    // key event. Handlers run at once.
    void dispatchTouch(TouchPhase phase, int id, Vec2 viewPoint);
    void dispatchKey(KeyCode code, bool pressed);

    // Drops every listener and touch in progress and turns the switch back on without telling
    // the observer (used when the engine is reset).
    void clear();

private:
    // A listener with its place in the draw order: at every level from the scene down, the slot
    // among the parent's draw sequence (negative children, the parent itself, the others). The
    // key lies in `keys_`.
    struct Entry {
        EventListener* listener;
        size_t keyStart;
        size_t keyLength;
        size_t place;  // among the listeners, in the order they were added
    };
    // The enabled listeners of running nodes that `wanted` accepts, the node drawn on top first.
    // The list is the dispatcher's own for the current nesting depth: valid until the next call
    // at the same depth.
    template <class Wanted>
    const std::vector<EventListener*>& ordered(Wanted wanted);
    void markRemoved(EventListener* l);
    void eraseRemoved();
    void forgetTouch(int id);
    void dispatchTouchBegan(int id, Vec2 viewPoint);
    void dispatchTouchLater(TouchPhase phase, int id, Vec2 viewPoint);

    std::vector<std::unique_ptr<EventListener>> listeners_;
    bool enabled_ = true;
    // touch id -> touch state for touches in progress
    std::vector<Touch> touches_;
    int dispatching_ = 0;  // nesting depth of event delivery
    bool removedPending_ = false;
    // Buffers reused by every delivery (they keep their capacity): the ordered listeners per
    // nesting depth (a deque, so a deeper level never moves a list a shallower one is walking),
    // and the entries and keys being sorted.
    std::deque<std::vector<EventListener*>> orderedByDepth_;
    std::vector<Entry> entries_;
    std::vector<int> keys_;
};

}  // namespace engine
