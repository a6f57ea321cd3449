// Touch and key dispatch: priority, claiming, swallowing, the input switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/observer.h"
#include "engine_fixture.h"
#include "tests/support/recording_observer.h"

namespace enginetest {
namespace {

using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::TouchPhase;
using engine::Vec2;

class Input : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // scene: A (z 0) { c2 (z -1), c1 (z 1), c3 (z 1) }, B (z 0) { b1 (z -5) }
        // draw order: scene, c2, A, c1, c3, b1, B
        auto s = engine::Scene::create();
        // The raw pointers stay usable after the scene is moved to the director because the tree
        // owns the nodes. A test that removes a node must not use its pointer again.
        scene = s.get();
        a = scene->add(engine::Layer::create());
        // c1 and c3 share z 1, so the order in which they are added decides between them. A
        // negative z puts a child behind its own parent, as for c2 here and b1 below.
        c1 = a->addChild(Node::create(), 1);
        c2 = a->addChild(Node::create(), -1);
        c3 = a->addChild(Node::create(), 1);
        b = scene->add(engine::Layer::create());
        b1 = b->addChild(Node::create(), -5);
        // The scene has to be running, since listeners on nodes outside the running scene are not
        // asked.
        director()->runWithScene(std::move(s));
    }

    // Attaches a recording listener to the node. The value of claims is what its began callback
    // returns, and only a claimer hears of the later moves and the end. The id is added to began
    // entries when it is not zero: touch 7 gives "c3.began7", touch 0 gives "c3.began". The
    // returned pointer is borrowed from the dispatcher; tests use it to swap a callback or to
    // disable or remove the listener.
    EventListenerTouchOneByOne* listen(Node* n, const std::string& name, bool claims,
                                       bool swallows = false) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](engine::Touch* t, engine::Event* e) {
            order.push_back(name + ".began" + (t->getId() ? std::to_string(t->getId()) : ""));
            targets.push_back(e->getCurrentTarget());
            return claims;
        };
        l->onTouchMoved = [this, name](engine::Touch*, engine::Event*) {
            order.push_back(name + ".moved");
        };
        l->onTouchEnded = [this, name](engine::Touch*, engine::Event*) {
            order.push_back(name + ".ended");
        };
        return static_cast<EventListenerTouchOneByOne*>(
            dispatcher()->addEventListenerWithSceneGraphPriority(std::move(l), n));
    }
    engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    // Engine point to a view-space touch event.
    void touch(TouchPhase phase, Vec2 p = {10, 10}, int id = 0) {
        // The dispatcher takes view points with y running down, while the tests think in engine
        // points. In the 1024 high window (10, 10) is sent as (10, 1014).
        dispatcher()->dispatchTouch(phase, id, director()->convertToUI(p));
    }
    void tap(int id = 0) {
        touch(TouchPhase::Began, {10, 10}, id);
        touch(TouchPhase::Moved, {12, 12}, id);
        touch(TouchPhase::Ended, {12, 12}, id);
    }
    using Order = std::vector<std::string>;

    engine::Scene* scene = nullptr;
    Node *a = nullptr, *b = nullptr, *c1 = nullptr, *c2 = nullptr, *c3 = nullptr, *b1 = nullptr;
    Order order;
    // Filled by began callbacks only, so its entries stop matching those of the order list once
    // moves or ends are recorded.
    std::vector<Node*> targets;
};

// No listener claims, so the touch travels through all seven and the whole order becomes visible.
// b1 is drawn before B because of its negative z and is therefore asked after it.
TEST_F(Input, AskedInReverseDrawOrder) {
    // Registered in a scrambled order on purpose.
    for (auto [n, name] : std::vector<std::pair<Node*, std::string>>{{c1, "c1"},
                                                                     {scene, "scene"},
                                                                     {b1, "b1"},
                                                                     {a, "A"},
                                                                     {c2, "c2"},
                                                                     {b, "B"},
                                                                     {c3, "c3"}}) {
        listen(n, name, false);
    }
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"B.began", "b1.began", "c3.began", "c1.began", "A.began", "c2.began",
                            "scene.began"}));
    EXPECT_EQ(targets.front(), b);
    EXPECT_EQ(targets.back(), scene);
}

TEST_F(Input, DrawOrderChangesReorderListeners) {
    listen(a, "A", false);
    listen(b, "B", false);
    // Raised after both listeners are registered: A at z 3 now lies above B at z 0. The order must
    // follow the tree at the time of the touch, not at registration.
    a->setLocalZOrder(3);
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"A.began", "B.began"}));
}

// Swallowing counts only together with a claim. B returns false, so the touch goes on to c3, which
// claims and swallows it. c1 and A would have claimed too, but they never see the began and so get
// no move or end either.
TEST_F(Input, SwallowingClaimerStopsBeganAndTakesTheTouch) {
    listen(b, "B", false, true);  // swallows but does not claim: passes on
    listen(c3, "c3", true, true);
    listen(c1, "c1", true);
    listen(a, "A", true);
    tap();
    EXPECT_EQ(order, (Order{"B.began", "c3.began", "c3.moved", "c3.ended"}));
}

// Without swallowing, a claim does not keep the touch from lower listeners, so both B and A take
// it. c1 declined and hears nothing after its began. Each phase reaches all claimers before the
// next one starts.
TEST_F(Input, ClaimersGetMovesAndEndsInPriorityOrder) {
    listen(b, "B", true);
    listen(c1, "c1", false);
    listen(a, "A", true);
    tap();
    EXPECT_EQ(order, (Order{"B.began", "c1.began", "A.began", "B.moved", "A.moved", "B.ended",
                            "A.ended"}));
}

// Claims are kept per touch id. Touch 1 is claimed by A alone; B starts claiming only before touch
// 2. Ending touch 1 must therefore skip B, although B would claim by now, and ending touch 2
// reaches both.
TEST_F(Input, TouchesAreTrackedById) {
    auto* top = listen(b, "B", false);
    listen(a, "A", true);
    touch(TouchPhase::Began, {1, 1}, 1);
    top->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    touch(TouchPhase::Began, {1, 1}, 2);
    // Cleared so that the comparison covers the ends only.
    order.clear();
    touch(TouchPhase::Ended, {1, 1}, 1);
    touch(TouchPhase::Ended, {1, 1}, 2);
    EXPECT_EQ(order, (Order{"A.ended", "B.ended", "A.ended"}));
}

// B claims but does not swallow, so A would normally be asked next. Stopping the event is what
// ends the round here.
TEST_F(Input, StoppedEventStopsPropagation) {
    auto* top = listen(b, "B", true);
    listen(a, "A", true);
    top->onTouchBegan = [this](engine::Touch*, engine::Event* e) {
        order.push_back("B.began");
        e->stopPropagation();
        return true;
    };
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"B.began"}));
}

// Three listeners have to stay silent for different reasons: B's is disabled, the loose node was
// never put into a scene, and c3 leaves the tree before the touch. Only c1 remains.
TEST_F(Input, DisabledListenersAndNodesOutsideTheSceneAreNotAsked) {
    listen(b, "B", false)->setEnabled(false);
    listen(c3, "c3", false);
    listen(c1, "c1", false);
    auto loose = Node::create();
    listen(loose.get(), "loose", true, true);
    c3->removeFromParent();
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"c1.began"}));
}

// The first callback destroys the listener that is next in line and removes its own while the
// round is still under way. The round must step over c3 without touching freed memory and go on to
// c1. In the second touch c1 is the only one left.
TEST_F(Input, ListenersDestroyedDuringDispatchAreSkipped) {
    auto* top = listen(b, "B", false);
    listen(c3, "c3", false);
    listen(c1, "c1", false);
    top->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        order.push_back("B.began");
        c3->removeFromParent();  // outside a frame: destroyed at once, listener with it
        dispatcher()->removeEventListener(top);
        return false;
    };
    touch(TouchPhase::Began);
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"B.began", "c1.began", "c1.began"}));
}

TEST_F(Input, TouchDeliveredFromAHandlerLeavesTheOuterDeliveryIntact) {
    // The outer touch keeps the listeners and order it started with: the nested one (with a
    // listener added just before it) is delivered whole in between.
    auto* top = listen(b, "B", false);
    listen(c3, "c3", false);
    listen(c1, "c1", false);
    // The nested touch calls this same handler again, so without the flag it would send touches
    // without end.
    bool nested = false;
    top->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        order.push_back("B.began" + (t->getId() ? std::to_string(t->getId()) : ""));
        if (!nested) {
            nested = true;
            listen(c2, "c2", false);
            touch(TouchPhase::Began, {10, 10}, 7);
        }
        return false;
    };
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"B.began", "B.began7", "c3.began7", "c1.began7", "c2.began7",
                            "c3.began", "c1.began"}));
    // The new listener takes part in a fresh touch. It comes last because c2 has z -1 and lies
    // behind A's other children.
    order.clear();
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"B.began", "c3.began", "c1.began", "c2.began"}));
}

TEST_F(Input, SwitchOffDropsTouchesAndKeysAndNotifiesChanges) {
    test_support::RecordingObserver watcher;
    listen(a, "A", true);
    int keys = 0;
    auto kl = engine::EventListenerKeyboard::create();
    kl->onKeyReleased = [&](engine::KeyCode, engine::Event*) { ++keys; };
    dispatcher()->addEventListenerWithSceneGraphPriority(std::move(kl), a);

    // Switching off twice reports a single change: the observer hears of a new state, not of each
    // call.
    dispatcher()->setEnabled(false);
    dispatcher()->setEnabled(false);
    tap();
    dispatcher()->dispatchKey(engine::KeyCode::Back, false);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(keys, 0);
    dispatcher()->setEnabled(true);
    touch(TouchPhase::Moved);  // its began was dropped: nothing to move
    EXPECT_TRUE(order.empty());
    dispatcher()->dispatchKey(engine::KeyCode::Back, false);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(watcher.events(), (std::vector<std::string>{"input off", "input on"}));
    // Clears the observer while the watcher, a local, still exists, so later tests start without
    // one.
    engine::setObserver(nullptr);
}

// The end of the first touch falls into the time when input is off, so A's claim on id 0 is never
// closed. The next began with that id starts afresh: one end is delivered, not two, and the extra
// one finds nobody.
TEST_F(Input, NewBeganForgetsTouchWhoseEndWasLost) {
    listen(a, "A", true);
    touch(TouchPhase::Began);
    dispatcher()->setEnabled(false);
    touch(TouchPhase::Ended);  // lost
    dispatcher()->setEnabled(true);
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    touch(TouchPhase::Ended);  // no touch in progress any more
    EXPECT_EQ(order, (Order{"A.began", "A.began", "A.ended"}));
}

// The view point (100, 24) is the engine point (100, 1000) in a 1024 high window. At the end the
// previous point is that of the move, (110, 30), although this listener has no move callback: the
// touch keeps its history whether or not anyone listens. The start point stays at the first one.
TEST_F(Input, TouchCarriesViewAndEnginePoints) {
    std::vector<Vec2> seen;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
        seen.push_back(t->getLocationInView());
        seen.push_back(t->getPreviousLocationInView());
        seen.push_back(t->getStartLocationInView());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(std::move(l), a);
    dispatcher()->dispatchTouch(TouchPhase::Began, 3, {100, 24});
    dispatcher()->dispatchTouch(TouchPhase::Moved, 3, {110, 30});
    dispatcher()->dispatchTouch(TouchPhase::Ended, 3, {120, 40});
    EXPECT_EQ(seen, (std::vector<Vec2>{{100, 1000}, {120, 40}, {110, 30}, {100, 24}}));
}

// A key release goes to both layers, top first, and is not used up by the first one. Enabling the
// keypad twice must not register the layer twice, or "top.back" would appear two times. After the
// top layer is switched off, the Menu key reaches the bottom one alone.
TEST_F(Input, KeysReachEveryKeypadLayerTopFirst) {
    struct KeyLayer : engine::Layer {
        std::vector<std::string>* log;
        std::string name;
        void onKeyReleased(engine::KeyCode code, engine::Event*) override {
            log->push_back(name + (code == engine::KeyCode::Back ? ".back" : ".other"));
        }
    };
    auto make = [&](const std::string& name) {
        auto l = std::make_unique<KeyLayer>();
        l->log = &order;
        l->name = name;
        return l;
    };
    KeyLayer* bottom = a->add(make("bottom"));
    KeyLayer* top = b->add(make("top"));
    bottom->setKeypadEnabled(true);
    top->setKeypadEnabled(true);
    top->setKeypadEnabled(true);  // once is enough
    EXPECT_TRUE(top->isKeypadEnabled());
    dispatcher()->dispatchKey(engine::KeyCode::Back, true);  // pressed: not a release
    dispatcher()->dispatchKey(engine::KeyCode::Back, false);
    top->setKeypadEnabled(false);
    dispatcher()->dispatchKey(engine::KeyCode::Menu, false);
    EXPECT_EQ(order, (Order{"top.back", "bottom.back", "bottom.other"}));
}

// The order of asking comes from a node's place in the tree, so a listener without a node has no
// priority. A missing listener is refused the same way, with a null result.
TEST_F(Input, ListenerWithoutNodeIsRefused) {
    EXPECT_EQ(dispatcher()->addEventListenerWithSceneGraphPriority(
                  EventListenerTouchOneByOne::create(), nullptr),
              nullptr);
    EXPECT_EQ(dispatcher()->addEventListenerWithSceneGraphPriority(nullptr, a), nullptr);
}

// One node may carry several listeners, and removing it takes both away. A's listener is added
// afterwards so that the touch still has somebody to reach.
TEST_F(Input, DestroyedNodeTakesItsListenersAlong) {
    listen(c1, "c1", true);
    listen(c1, "c1bis", true);
    c1->removeFromParent();
    listen(a, "A", false);
    touch(TouchPhase::Began);
    EXPECT_EQ(order, (Order{"A.began"}));
}

}  // namespace
}  // namespace enginetest
