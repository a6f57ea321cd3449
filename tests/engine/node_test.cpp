// The scene graph: draw order, tags, removal, running state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using engine::Node;

// Sets a flag when destroyed.
class Watched : public Node {
public:
    explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

std::vector<int> tagsInDrawOrder(const Node& parent) {
    std::vector<int> out;
    for (const Node* c : parent.sortedChildren()) {
        out.push_back(c->getTag());
    }
    return out;
}

TEST_F(EngineTest, DrawOrderIsStableByZThenAdding) {
    auto parent = Node::create();
    parent->addChild(Node::create(), 0, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 2, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{2, 5, 1, 4, 3}));
    // Appending in order and then out of order both land right.
    parent->addChild(Node::create(), 7, 6);
    parent->addChild(Node::create(), 1, 7);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{2, 5, 1, 4, 7, 3, 6}));
    parent->getChildByTag(1)->setLocalZOrder(9);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{2, 5, 4, 7, 3, 6, 1}));
    // getChildren stays in order of adding.
    EXPECT_EQ(parent->getChildren().front()->getTag(), 1);
}

TEST_F(EngineTest, ReorderedChildComesInFrontOfItsOrderAsIfJustAdded) {
    auto parent = Node::create();
    Node* first = parent->addChild(Node::create(), 0, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 5, 3);
    Node* twin = parent->addChild(Node::create(), 0, 1);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{1, 2, 1, 3}));

    parent->reorderChild(first, 0);
    EXPECT_EQ(parent->sortedChildren()[2], first);  // in front of 2 and of its twin
    EXPECT_EQ(parent->getChildren().back().get(), first);
    EXPECT_EQ(parent->getChildByTag(1), twin);  // the twin is now the first of tag 1 added

    parent->reorderChild(twin, 9);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{2, 1, 3, 1}));
    EXPECT_EQ(twin->getLocalZOrder(), 9);

    // Not a child: nothing changes.
    auto stranger = Node::create();
    parent->reorderChild(stranger.get(), -1);
    parent->reorderChild(nullptr, -1);
    EXPECT_EQ(tagsInDrawOrder(*parent), (std::vector<int>{2, 1, 3, 1}));
    EXPECT_EQ(stranger->getLocalZOrder(), 0);
}

TEST_F(EngineTest, DrawOrderStaysRightWhileChildrenArriveBetweenFrames) {
    // Bubbles at order 0 keep arriving under pictures at 100 and a layer at 500.
    auto parent = Node::create();
    parent->addChild(Node::create(), 0, 1);
    parent->addChild(Node::create(), 500, 2);
    parent->addChild(Node::create(), 100, 3);
    std::vector<int> expected{1};
    for (int tag = 10; tag < 15; ++tag) {
        parent->sortedChildren();  // drawn between arrivals
        parent->addChild(Node::create(), 0, tag);
        expected.push_back(tag);
    }
    expected.push_back(3);
    expected.push_back(2);
    EXPECT_EQ(tagsInDrawOrder(*parent), expected);
    parent->addChild(Node::create(), -3, 20);
    expected.insert(expected.begin(), 20);
    EXPECT_EQ(tagsInDrawOrder(*parent), expected);
}

TEST_F(EngineTest, ChildByTagIsFirstInOrderOfAdding) {
    auto parent = Node::create();
    Node* first = parent->addChild(Node::create(), 5, 7);
    Node* second = parent->addChild(Node::create(), -5, 7);
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByTag(engine::kNoTag), nullptr);

    // A tag set before adding is kept; a tag given to addChild wins.
    auto pre = Node::create();
    pre->setTag(9);
    Node* tagged = parent->addChild(std::move(pre));
    EXPECT_EQ(parent->getChildByTag(9), tagged);
    auto over = Node::create();
    over->setTag(10);
    Node* overridden = parent->addChild(std::move(over), 0, 11);
    EXPECT_EQ(parent->getChildByTag(11), overridden);
    EXPECT_EQ(parent->getChildByTag(10), nullptr);

    // Retagging keeps the order of adding, not the order of tagging.
    second->setTag(3);
    first->setTag(3);
    EXPECT_EQ(parent->getChildByTag(3), first);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    first->removeFromParent();
    EXPECT_EQ(parent->getChildByTag(3), second);
}

TEST_F(EngineTest, ThousandsOfTagsResolve) {
    auto parent = Node::create();
    std::vector<Node*> made;
    for (int n = 1; n <= 5000; ++n) {
        made.push_back(parent->addChild(Node::create(), 0, n));
    }
    for (int n = 5000; n >= 1; --n) {
        ASSERT_EQ(parent->getChildByTag(n), made[static_cast<size_t>(n - 1)]);
    }
}

TEST_F(EngineTest, RingOfChildrenTakingNewTagsResolves) {
    // Children reused in turn under ever new tags (and brought to the front), some tags shared
    // for a while: every lookup finds what the tags say now.
    auto parent = Node::create();
    constexpr int kRing = 4;
    std::vector<Node*> ring;
    for (int i = 0; i < kRing; ++i) {
        ring.push_back(parent->addChild(Node::create(), 0, 1000 + i));
    }
    for (int n = 1; n <= 300; ++n) {
        Node* c = ring[static_cast<size_t>(n % kRing)];
        c->setTag(n);
        parent->reorderChild(c, 0);
        if (n % 10 == 0) {
            // A second child joins tag n. It comes first: c was just brought to the front, which
            // counts as being added anew.
            Node* other = ring[static_cast<size_t>((n + 1) % kRing)];
            other->setTag(n);
            ASSERT_EQ(parent->getChildByTag(n), other) << n;
            other->setTag(n + 1 - kRing);  // back to the tag it held
        }
        for (int back = 0; back < kRing && back < n; ++back) {
            ASSERT_EQ(parent->getChildByTag(n - back),
                      ring[static_cast<size_t>((n - back) % kRing)])
                << n << " - " << back;
        }
        ASSERT_EQ(parent->getChildByTag(n - kRing), nullptr) << n;
    }
}

TEST_F(EngineTest, RemoveOutsideFrameDestroysAtOnce) {
    engine::Layer* layer = runLayer();
    bool destroyed = false;
    Node* n = layer->add(std::make_unique<Watched>(&destroyed), 0, 4);
    n->removeFromParent();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(layer->getChildByTag(4), nullptr);
    EXPECT_TRUE(layer->getChildren().empty());
}

TEST_F(EngineTest, RemoveDuringFrameLeavesGraphAtOnceAndDiesAtFrameEnd) {
    engine::Layer* layer = runLayer();
    bool destroyed = false;
    Node* n = layer->add(std::make_unique<Watched>(&destroyed), 0, 4);
    bool sawDetached = false, aliveInFrame = false;
    layer->scheduleOnce(
        "remove",
        [&](float) {
            n->removeFromParent();
            sawDetached = n->getParent() == nullptr && !n->isRunning() &&
                          layer->getChildByTag(4) == nullptr && layer->getChildren().empty();
            aliveInFrame = !destroyed;
        },
        0);
    frames(1);
    EXPECT_TRUE(sawDetached);
    EXPECT_TRUE(aliveInFrame);
    EXPECT_TRUE(destroyed);
}

TEST_F(EngineTest, RemovedNodeTimersAndActionsStop) {
    engine::Layer* layer = runLayer();
    Node* victim = layer->add(Node::create());
    int fired = 0;
    // The layer's timer runs first and removes the node: the node's timer, due in the same
    // frame, must not fire after.
    layer->scheduleOnce(
        "remove", [&](float) { victim->removeFromParent(); }, 0);
    victim->schedule("tick", [&](float) { ++fired; });
    victim->runAction(engine::act::moveBy(1, {100, 0}));
    frames(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
}

TEST_F(EngineTest, RunningStateFollowsTheRunningScene) {
    auto scene = engine::Scene::create();
    Node* a = scene->add(Node::create());
    Node* b = a->add(Node::create());
    EXPECT_FALSE(b->isRunning());
    engine::Scene* s = scene.get();
    director()->runWithScene(std::move(scene));
    EXPECT_TRUE(b->isRunning());
    // Added later to a running node: the whole subtree runs at once.
    auto sub = Node::create();
    Node* grandchild = sub->add(Node::create());
    b->addChild(std::move(sub));
    EXPECT_TRUE(grandchild->isRunning());
    EXPECT_EQ(grandchild->getScene(), s);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

TEST_F(EngineTest, NodeCannotBeAddedBelowItself) {
    auto root = Node::create();
    Node* child = root->add(Node::create());
    Node* rootRaw = root.get();
    EXPECT_EQ(child->addChild(std::move(root)), nullptr);
    EXPECT_EQ(child->getParent(), rootRaw);
    EXPECT_TRUE(child->getChildren().empty());
    ASSERT_FALSE(logs().empty());
    EXPECT_NE(logs().back().find("below itself"), std::string::npos);
    delete rootRaw;  // the refused tree was left to its caller
}

TEST_F(EngineTest, NullChildIsIgnored) {
    auto parent = Node::create();
    EXPECT_EQ(parent->addChild(nullptr), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
}

}  // namespace
}  // namespace enginetest
