#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/trig.h"

namespace engine {

namespace {

// Shared by all nodes and raised on each add or reorder, so a larger arrival_ means a later
// arrival. Tag lists are ordered by it.
uint64_t g_arrivals = 0;

}  // namespace

// The lists of children by tag. The entry of the last child to leave a tag is kept aside and
// reused for the next tag, so that a child changing tags (or draw order) allocates nothing.
struct Node::TagIndex {
    using Map = std::unordered_map<int, std::vector<Node*>>;
    // No list stays empty here: unindexTag takes the entry out with its last child. getChildByTag
    // relies on this when it calls front().
    Map lists;
    Map::node_type spare;
};

Node::Node() = default;

Node::~Node() {
    Director* d = Director::getInstance();
    // Each manager is called only if this node has something registered with it, so that no
    // manager keeps a pointer to a deleted node.
    if (!actions_.empty()) {
        d->getActionManager()->forget(this);
    }
    if (!timers_.empty()) {
        d->getScheduler()->unscheduleAll(this);
    }
    if (listenerCount_ > 0) {
        d->getEventDispatcher()->removeEventListenersForNode(this);
    }
    // Children go with children_; they do not touch this node on the way.
}

std::unique_ptr<Node> Node::create() {
    return std::make_unique<Node>();
}

// ---- hierarchy -----------------------------------------------------------------------------

Node* Node::addChild(std::unique_ptr<Node> child, int localZOrder, int tag) {
    if (child == nullptr) {
        return nullptr;
    }
    Node* raw = child.get();
    // The walk starts at this node, so adding a node to itself is refused as well as adding an
    // ancestor, which would close a cycle.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == raw) {
            // The node is this one or an ancestor, owned already by its own parent (or the
            // director): give the pointer back without deleting it.
            logf("engine", "addChild: a node cannot be added below itself");
            static_cast<void>(child.release());
            return nullptr;
        }
    }
    raw->parent_ = this;
    raw->localZOrder_ = localZOrder;
    // kNoTag means "leave the tag alone": the child keeps a tag it was given earlier.
    if (tag != kNoTag) {
        raw->tag_ = tag;
    }
    // Must be set before indexTag, which places the child by its arrival.
    raw->arrival_ = ++g_arrivals;
    children_.push_back(std::move(child));
    indexTag(raw);
    // A clean draw list is patched instead of sorted again: with orders 0, 0, 1 a new child of
    // order 0 goes in at index 2, and positions are renumbered from there. A dirty list is left
    // for sortedChildren to rebuild.
    if (!sortedDirty_) {
        // The newest child goes behind every sibling of the same or a lower order.
        auto at = std::upper_bound(sorted_.begin(), sorted_.end(), localZOrder,
                                   [](int z, const Node* c) { return z < c->localZOrder_; });
        for (auto it = sorted_.insert(at, raw); it != sorted_.end(); ++it) {
            (*it)->drawPos_ = static_cast<size_t>(it - sorted_.begin());
        }
    }
    // Comes last, once the child is fully linked, because an overridden onEnter may look at its
    // parent or siblings.
    if (running_ && !raw->running_) {
        raw->onEnter();
    }
    return raw;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    // Moves the child to the end and closes the gap: [A, B, C] with A reordered becomes [B, C, A].
    // The child thus counts as newly added and draws after siblings of equal order.
    std::rotate(it, it + 1, children_.end());
    // Taken out and put back around the new arrival_, as its place in the tag list depends on it.
    unindexTag(child);
    child->localZOrder_ = localZOrder;
    child->arrival_ = ++g_arrivals;
    indexTag(child);
    sortedDirty_ = true;
}

// Sorts only on the first call after a change. The list returned is the node's own and is altered
// by later adds and rebuilds, so don't keep iterating over it while children change.
const std::vector<Node*>& Node::sortedChildren() const {
    if (sortedDirty_) {
        sorted_.clear();
        sorted_.reserve(children_.size());
        for (const auto& c : children_) {
            c->drawPos_ = sorted_.size();
            sorted_.push_back(c.get());
        }
        // children_ is in order of adding: that order (held in drawPos_ for the sort) is kept
        // among equal orders. Unlike a stable sort, this needs no buffer of its own.
        std::sort(sorted_.begin(), sorted_.end(), [](const Node* a, const Node* b) {
            return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                      : a->drawPos_ < b->drawPos_;
        });
        // Until here drawPos_ held the order of adding; now it becomes the index in sorted_. For
        // A(1), B(0), C(1) the sort gives B, A, C, and A's position goes from 0 to 1.
        for (size_t i = 0; i < sorted_.size(); ++i) {
            sorted_[i]->drawPos_ = i;
        }
        sortedDirty_ = false;
    }
    return sorted_;
}

void Node::indexTag(Node* child) {
    if (child->tag_ == kNoTag) {
        return;
    }
    if (tags_ == nullptr) {
        tags_ = std::make_unique<TagIndex>();
    }
    auto found = tags_->lists.find(child->tag_);
    if (found == tags_->lists.end()) {
        if (tags_->spare.empty()) {
            found = tags_->lists.try_emplace(child->tag_).first;
        } else {
            // A map key can be changed only while its entry is outside the map. The reused entry
            // brings its empty vector along with the memory it had grown.
            tags_->spare.key() = child->tag_;
            found = tags_->lists.insert(std::move(tags_->spare)).position;
        }
    }
    std::vector<Node*>& list = found->second;
    // The newest child goes last, but one given this tag later may belong in the middle: arrival 5
    // joins a list of 3 and 7 between them.
    auto at = std::upper_bound(list.begin(), list.end(), child, [](const Node* a, const Node* b) {
        return a->arrival_ < b->arrival_;
    });
    list.insert(at, child);
}

void Node::unindexTag(Node* child) {
    if (child->tag_ == kNoTag || tags_ == nullptr) {
        return;
    }
    // Looks the child up under its current tag_, so this has to run before the tag is changed.
    auto it = tags_->lists.find(child->tag_);
    if (it == tags_->lists.end()) {
        return;
    }
    std::erase(it->second, child);
    if (it->second.empty()) {
        tags_->spare = tags_->lists.extract(it);
    }
}

Node* Node::getChildByTag(int tag) const {
    if (tag == kNoTag || tags_ == nullptr) {
        return nullptr;
    }
    auto it = tags_->lists.find(tag);
    // The front of the list is the child with the earliest arrival among those sharing the tag.
    return it == tags_->lists.end() ? nullptr : it->second.front();
}

// Hands ownership to the caller without calling onExit, which is left to the caller. Returns null
// when the node is not a direct child.
std::unique_ptr<Node> Node::detachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) {
        return nullptr;
    }
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    unindexTag(child);
    // sorted_ still holds the detached pointer; the flag makes sortedChildren rebuild the list
    // before returning it.
    sortedDirty_ = true;
    child->parent_ = nullptr;
    return out;
}

void Node::removeFromParent() {
    if (parent_ == nullptr) {
        return;
    }
    // `self` keeps the node alive through onExit, during which it already has no parent.
    std::unique_ptr<Node> self = parent_->detachChild(this);
    if (running_) {
        onExit();
    }
    // Ownership passes to the director instead of ending here, since the call may come from the
    // node's own code.
    Director::getInstance()->deferDestroy(std::move(self));
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_ != nullptr) {
        n = n->parent_;
    }
    // A tree whose root is not a scene, such as one not yet attached, gives null. A scene gives
    // itself.
    return n->kind() == NodeKind::Scene ? static_cast<Scene*>(const_cast<Node*>(n)) : nullptr;
}

void Node::setRunning(bool running) {
    running_ = running;
    if (!timers_.empty()) {
        Director::getInstance()->getScheduler()->setRunning(this, running);
    }
    if (!actions_.empty()) {
        Director::getInstance()->getActionManager()->setRunning(this, running);
    }
}

void Node::onEnter() {
    // The flag is set before the loop: a child added by another child's onEnter is then entered by
    // addChild, and the loop skips it as already running.
    setRunning(true);
    // Indexed, not by iterator, because an onEnter that adds a sibling may reallocate children_.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i].get();
        if (!c->running_) {
            c->onEnter();
        }
    }
}

void Node::onExit() {
    // Cleared first, so that a child added while the others are leaving is not entered.
    setRunning(false);
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i].get();
        if (c->running_) {
            c->onExit();
        }
    }
}

// ---- properties ----------------------------------------------------------------------------

void Node::markTransformDirty() {
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}

void Node::setContentSize(Size s) {
    // Negative sizes become 0. So does NaN, because std::max returns its first argument when the
    // comparison is false; swapping the arguments would let NaN through.
    contentSize_ = Size(std::max(0.0f, s.width), std::max(0.0f, s.height));
    markTransformDirty();
}

void Node::setTag(int tag) {
    if (parent_ != nullptr) {
        // The index finds the node by its old tag, so it is removed before tag_ changes and
        // inserted after.
        parent_->unindexTag(this);
        tag_ = tag;
        parent_->indexTag(this);
    } else {
        tag_ = tag;
    }
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) {
        return;
    }
    // Unlike reorderChild, this keeps arrival_ and the place in children_, so the node stays in
    // order of adding among equal orders. The tag index does not depend on the z order and needs
    // no update.
    localZOrder_ = z;
    if (parent_ != nullptr) {
        parent_->sortedDirty_ = true;
    }
}

void Node::setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    markTransformDirty();
}

// ---- geometry ------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const CosSin cs = cosSinDegrees(rotation_);
        AffineTransform t;
        t.a = static_cast<float>(cs.cos * scaleX_);
        t.b = static_cast<float>(-cs.sin * scaleX_);
        t.c = static_cast<float>(cs.sin * scaleY_);
        t.d = static_cast<float>(cs.cos * scaleY_);
        const float ax = anchor_.x * contentSize_.width;
        const float ay = anchor_.y * contentSize_.height;
        const float px = position_.x + (ignoreAnchor_ ? ax : 0.0f);
        const float py = position_.y + (ignoreAnchor_ ? ay : 0.0f);
        t.tx = px - (t.a * ax + t.c * ay);
        t.ty = py - (t.b * ax + t.d * ay);
        toParent_ = t;
        transformDirty_ = false;
    }
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Stops below the scene, whose own transform is therefore left out for its descendants: world
    // space is the scene's inner space.
    for (const Node* p = parent_; p != nullptr && p->kind() != NodeKind::Scene; p = p->parent_) {
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    // Walks the ancestors and inverts on each call; only the single node-to-parent steps are
    // cached.
    return getNodeToWorldTransform().inverted().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space and covers this node's content rectangle only, not its
    // children.
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- actions -------------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
    Director* d = Director::getInstance();
    return d->getActionManager()->add(this, std::move(action), d->getTotalFrames());
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAll(this);
}

void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->remove(this, action);
}

size_t Node::getNumberOfRunningActions() const {
    return actions_.size();
}

// ---- timers --------------------------------------------------------------------------------

void Node::scheduleOnce(const std::string& key, TimerCallback fn, double delay) {
    Director* d = Director::getInstance();
    // The zero interval and false make this a single run, in contrast to schedule below.
    d->getScheduler()->schedule(this, key, std::move(fn), delay, 0.0, false, d->getTotalTime(),
                                d->getTotalFrames());
}

void Node::schedule(const std::string& key, TimerCallback fn, double interval) {
    Director* d = Director::getInstance();
    // The interval is passed as the first delay too, so the first run comes after one interval,
    // not at once.
    d->getScheduler()->schedule(this, key, std::move(fn), interval, interval, true,
                                d->getTotalTime(), d->getTotalFrames());
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::getInstance()->getScheduler()->unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

}  // namespace engine
