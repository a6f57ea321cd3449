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
    // (returns null). Equal draw orders keep the order of adding.
    Node* addChild(std::unique_ptr<Node> child, int localZOrder = 0, int tag = kNoTag);
    template <class T>
    T* add(std::unique_ptr<T> child, int localZOrder = 0, int tag = kNoTag) {
        T* raw = child.get();
        addChild(std::unique_ptr<Node>(std::move(child)), localZOrder, tag);
        return raw;
    }
    Node* getParent() const { return parent_; }
    // Children in the order they were added.
    const std::vector<std::unique_ptr<Node>>& getChildren() const { return children_; }
    // Children in draw order: stable by local draw order, then order of adding.
    const std::vector<Node*>& sortedChildren() const;
    // First child (in order of adding) with this tag; null when none. Average O(1).
    Node* getChildByTag(int tag) const;
    // Detaches and destroys this node at the end of the current frame (or at once when no
    // frame is running). Pointers to it must not be used afterwards.
    void removeFromParent();
    // The scene this node is attached to, or null.
    Scene* getScene() const;
    // True while the node is part of the running scene (timers and actions advance only then).
    bool isRunning() const { return running_; }

    // ---- properties ------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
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
    AffineTransform getNodeToWorldTransform() const;  // world = the scene's space
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Content rectangle mapped into the parent's space, as an axis-aligned box. Scale 0 gives
    // an empty box at the position. Hidden nodes keep their box.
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
    void markTransformDirty();

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    mutable std::vector<Node*> sorted_;
    mutable bool sortedDirty_ = true;
    uint64_t arrival_ = 0;  // order of adding among siblings

    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    int tag_ = kNoTag;
    int localZOrder_ = 0;

    mutable AffineTransform toParent_;
    mutable bool transformDirty_ = true;

    struct Index;  // tag index and bookkeeping of actions/timers (engine-internal)
    std::unique_ptr<Index> index_;
};

}  // namespace engine
