#pragma once
// The scene-graph node: transform, draw order, children, actions and timers.
//
// Coordinates are engine points, origin bottom left, y up. Rotation is in degrees, positive
// turns clockwise. Opacity is 0-255. A node owns its children; destroying a node destroys its
// subtree together with every action, timer and event listener that belongs to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Action;
class Scene;

enum class NodeKind { Node, Scene, Sprite, Label, Menu, MenuItem, Layer, ColorLayer, Particles };

// Callback of a timer; the argument is the time since the timer last fired (or was scheduled).
using TimerCallback = std::function<void(float)>;

inline constexpr int kNoTag = -1;

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create();
    virtual NodeKind kind() const { return NodeKind::Node; }

    // ---- hierarchy -------------------------------------------------------------------------
    // Takes ownership; returns the raw pointer for the caller to keep. A null child is ignored
    // (returns null). Equal draw orders keep the order of adding. The child takes `localZOrder`;
    // with tag kNoTag it keeps the tag it already has. Added to a running node, the child (and
    // its subtree) enters the running scene at once. A node added below itself is refused
    // (logged, returns null) and its tree is left unowned rather than destroyed under the caller.
    Node* addChild(std::unique_ptr<Node> child, int localZOrder = 0, int tag = kNoTag);
    template <class T>
    T* add(std::unique_ptr<T> child, int localZOrder = 0, int tag = kNoTag) {
        T* raw = child.get();
        addChild(std::unique_ptr<Node>(std::move(child)), localZOrder, tag);
        return raw;
    }
    // Gives the child `localZOrder` and puts it in front of its siblings of that order, as if it
    // had just been added (its place in getChildren() and among children of its tag follows).
    // A node that is not a child of this one is ignored.
    void reorderChild(Node* child, int localZOrder);
    Node* getParent() const { return parent_; }
    // Children in the order they were added.
    const std::vector<std::unique_ptr<Node>>& getChildren() const { return children_; }
    // Children in draw order: stable by local draw order, then order of adding.
    const std::vector<Node*>& sortedChildren() const;
    // First child (in order of adding) with this tag; null when none (kNoTag never matches).
    // Average O(1).
    Node* getChildByTag(int tag) const;
    // Detaches and destroys this node at the end of the current frame (or at once when no
    // frame is running). It leaves the graph (and the running scene) at once. Pointers to it must
    // not be used afterwards. A node without a parent is left alone.
    void removeFromParent();
    // The scene this node is attached to, or null.
    Scene* getScene() const;
    // True while the node is part of the running scene (timers and actions advance only then).
    bool isRunning() const { return running_; }

    // ---- properties ------------------------------------------------------------------------
    void setPosition(Vec2 p) {
        position_ = p;
        transformDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s);  // a negative width or height counts as 0
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        transformDirty_ = true;
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) {
        rotation_ = degrees;
        transformDirty_ = true;
    }
    float getRotation() const { return rotation_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setTag(int tag);
    int getTag() const { return tag_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Layers keep their bottom left corner at their position and use the anchor only as the
    // pivot of scale and rotation; every other node places its anchor at its position.
    bool ignoresAnchorPointForPosition() const { return ignoreAnchor_; }

    // ---- geometry --------------------------------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    // World = the scene's space: the node-to-parent transforms up to, not including, the scene.
    // For a tree outside any scene, the space of its topmost node's parent.
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Content rectangle mapped into the parent's space, as an axis-aligned box. Scale 0 gives
    // an empty box at the position (for layers, at their pivot). Hidden nodes keep their box.
    Rect getBoundingBox() const;

    // ---- actions ---------------------------------------------------------------------------
    // Starts the action on this node; returns it (owned by the engine) for stopAction.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // ---- timers ----------------------------------------------------------------------------
    // `key` names the callback (the method name). Scheduling a key that is already pending
    // keeps the pending timer and its deadline. Timers fire on the first frame whose clock
    // reaches the deadline; a timer scheduled during a frame fires at the earliest on the next
    // frame (so a delay of 0 means "next frame").
    void scheduleOnce(const std::string& key, TimerCallback fn, double delay);
    // Every frame when interval is 0, else every `interval` seconds.
    void schedule(const std::string& key, TimerCallback fn, double interval = 0.0);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // Called by the engine when the node joins / leaves the running scene.
    virtual void onEnter();
    virtual void onExit();

protected:
    void setIgnoreAnchorPointForPosition(bool v);

private:
    friend class Director;
    friend class Scheduler;
    friend class ActionManager;
    friend class Action;
    friend struct MovePath;
    friend class EventDispatcher;
    void markTransformDirty();
    // Sets the running flag and keeps the node's timers and actions in step with it.
    void setRunning(bool running);
    std::unique_ptr<Node> detachChild(Node* child);
    void indexTag(Node* child);
    void unindexTag(Node* child);
    // Place of this node in the draw order of its parent's children (valid after the parent's
    // sortedChildren()).
    size_t drawPosition() const { return drawPos_; }

    // Read and written every frame by timers and actions: kept together at the front.
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool running_ = false;  // set only through setRunning (onEnter/onExit)
    mutable bool transformDirty_ = true;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint64_t moveClaim_ = 0;  // start stamp of the latest moveTo (see Action)

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    mutable std::vector<Node*> sorted_;
    mutable bool sortedDirty_ = true;
    mutable size_t drawPos_ = 0;
    uint64_t arrival_ = 0;  // order of adding among siblings

    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    bool ignoreAnchor_ = false;
    int tag_ = kNoTag;
    int localZOrder_ = 0;

    mutable AffineTransform toParent_;

    // Children by tag, each list in order of adding; made on the first tagged child.
    struct TagIndex;
    std::unique_ptr<TagIndex> tags_;
    std::vector<Action*> actions_;  // running actions (kept by the action manager)
    std::vector<uint32_t> timers_;  // slots of the pending timers (kept by the scheduler)
    int listenerCount_ = 0;         // event listeners registered for this node
};

}  // namespace engine
