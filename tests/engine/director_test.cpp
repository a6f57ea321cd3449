// The frame: scene replacement, frame order, posted tasks, reset, view and application.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using engine::Scene;

// A scene that reports its destruction.
class WatchedScene : public Scene {
public:
    // The log is borrowed and written to from the destructor, so the vector has to outlive the
    // scene. In the fixture below this holds because TearDown resets the director before the
    // fixture's own members are destroyed.
    WatchedScene(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    ~WatchedScene() override { log_->push_back("destroyed " + name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Scene destructions and hook calls go into one shared list, so the tests can compare the order of
// the two kinds of event and not just their number.
class Scenes : public EngineTest {
protected:
    std::unique_ptr<Scene> make(const std::string& name) {
        return std::make_unique<WatchedScene>(&events, name);
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the base SetUp, which resets the director, so that the hook belongs to the
        // director state the test will use.
        director()->setSceneHook([this](Scene* s) {
            events.push_back("hook");
            lastHooked = s;
        });
    }
    std::vector<std::string> events;
    Scene* lastHooked = nullptr;
};

// No frame is stepped here: the scene has to be running, and the hook called, by the time
// runWithScene returns. The raw pointer is taken before the move because the unique_ptr is empty
// afterwards.
TEST_F(Scenes, RunWithSceneRunsAtOnce) {
    auto first = make("first");
    Scene* raw = first.get();
    director()->runWithScene(std::move(first));
    EXPECT_EQ(director()->getRunningScene(), raw);
    EXPECT_TRUE(raw->isRunning());
    EXPECT_EQ(lastHooked, raw);
    EXPECT_EQ(events, (std::vector<std::string>{"hook"}));
}

// A request only fills a pending slot. The second one drops "a" on the spot, before it ever ran,
// while "old" goes on running until the next frame. That frame destroys "old" first and calls the
// hook for "b" after it, which gives the order in the last list.
TEST_F(Scenes, ReplaceIsDeferredAndSecondRequestWins) {
    director()->runWithScene(make("old"));
    engine::Scene* old = director()->getRunningScene();
    auto a = make("a");
    auto b = make("b");
    Scene* bRaw = b.get();
    director()->replaceScene(std::move(a));
    director()->replaceScene(std::move(b));
    EXPECT_EQ(director()->getRunningScene(), old);
    EXPECT_EQ(events, (std::vector<std::string>{"hook", "destroyed a"}));
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), bRaw);
    EXPECT_EQ(lastHooked, bRaw);
    EXPECT_EQ(events, (std::vector<std::string>{"hook", "destroyed a", "destroyed old", "hook"}));
}

// Everything tied to the old scene has to go with it: a repeating timer, an endless action and a
// touch listener, all attached to a child node and not to the scene itself. Their callbacks refer
// to locals of this test, so a late call would show in the counters.
TEST_F(Scenes, OldSceneTakesItsTimersActionsAndListenersAlong) {
    director()->runWithScene(make("old"));
    engine::Scene* old = director()->getRunningScene();
    engine::Node* n = old->add(engine::Node::create());
    int timerCalls = 0, touches = 0;
    n->schedule("t", [&](float) { ++timerCalls; });
    n->runAction(engine::act::repeatForever(engine::act::moveBy(1, {1, 0})));
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touches;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(std::move(listener),
                                                                             n);
    // Requested from the old scene's own timer, during a frame.
    old->scheduleOnce(
        "leave", [&](float) { director()->replaceScene(make("next")); }, 0);
    // The node's timer fires once in this frame, and the one-shot timer asks for the next scene
    // from inside the same frame.
    frames(1);
    EXPECT_EQ(timerCalls, 1);
    frames(1);
    EXPECT_EQ(events.back(), "hook");
    // Five more frames leave the count at 1, so the old timer got no further call. The new scene
    // brings no timers or actions of its own, which is why both sizes can be compared with zero.
    frames(5);
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
    director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, 0, {10, 10});
    EXPECT_EQ(touches, 0);
}

// The callbacks are registered as action, timer, task, the reverse of the order in which they
// should run. The expected list can therefore come only from the phases of the frame and not from
// the order of registration.
TEST_F(EngineTest, FrameRunsTasksTimersActionsThenHook) {
    engine::Layer* layer = runLayer();
    std::vector<std::string> order;
    layer->runAction(engine::act::seq(engine::act::callFunc([&] { order.push_back("action"); })));
    layer->scheduleOnce(
        "t", [&](float) { order.push_back("timer"); }, 0);
    director()->postToMainThread([&] { order.push_back("task"); });
    director()->setFrameEndHook([&] {
        // The suffix records that the frame still counts as open while the end hook runs; outside
        // step the flag is false, as checked below.
        order.push_back(std::string("hook") + (director()->isInFrame() ? " in frame" : ""));
    });
    EXPECT_FALSE(director()->isInFrame());
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "timer", "action", "hook in frame"}));
}

// Posting is done from four threads at once, but the tasks themselves run inside the frame on the
// test's thread. That is why a plain int is enough for the counter: 4 threads times 100 tasks give
// 400.
TEST_F(EngineTest, TasksPostedFromOtherThreadsRunOnNextFrame) {
    int ran = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                director()->postToMainThread([&] { ++ran; });
            }
        });
    }
    // Joining first means that every post is finished before the frame, so the count after one
    // frame is exact.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 400);
}

// The inner task arrives while the queue is being worked through. It is kept for the following
// frame, so a task that reposts itself cannot hold one frame forever.
TEST_F(EngineTest, TaskPostedByTaskWaitsForNextFrame) {
    int second = 0;
    director()->postToMainThread([&] { director()->postToMainThread([&] { ++second; }); });
    frames(1);
    EXPECT_EQ(second, 0);
    frames(1);
    EXPECT_EQ(second, 1);
}

// Each setting is moved away from its starting value first, so that the checks after the reset can
// tell a restored default from a value left over.
TEST_F(EngineTest, ResetStartsAFreshProcess) {
    engine::Layer* layer = runLayer();
    layer->schedule("t", [](float) {});
    layer->runAction(engine::act::moveBy(10, {1, 0}));
    director()->getEventDispatcher()->setEnabled(false);
    director()->setDisplayStats(false);
    director()->setOpenGLView(engine::GLView::create("v"));
    bool taskRan = false;
    director()->postToMainThread([&] { taskRan = true; });
    director()->stopAnimation();

    engine::Director::reset();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_EQ(director()->getTotalTime(), 0.0);
    EXPECT_EQ(director()->getOpenGLView(), nullptr);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(director()->isDisplayStats());
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
    // A frame after the reset shows that the posted task was dropped and not just delayed, and
    // that frames are counted from zero again.
    frames(1);
    EXPECT_FALSE(taskRan);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

// A negative or NaN step adds nothing to the total time but still counts as a frame. A NaN let
// into the sum would stay there for good.
TEST_F(EngineTest, BadFrameTimeCountsAsZero) {
    director()->step(-1);
    director()->step(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(director()->getTotalTime(), 0.0);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

// Replacement is deferred, so a frame is stepped before checking that no scene runs. Each refusal
// writes one log line, hence two.
TEST_F(EngineTest, NullScenesAreRefused) {
    director()->runWithScene(nullptr);
    director()->replaceScene(nullptr);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(logs().size(), 2u);
}

// With a design height of 1024 the conversion flips y and leaves x alone: view y 24 becomes 1024 -
// 24 = 1000, and back. The refused call must change neither the size nor the policy, so both are
// checked.
TEST_F(EngineTest, WindowAndViewToEnginePoints) {
    EXPECT_EQ(director()->getWinSize(), engine::Size(768, 1024));
    auto view = engine::GLView::create("Vellumire");
    view->setFrameSize({1080, 1920});
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
    view->setDesignResolutionSize(0, -5, engine::ResolutionPolicy::ShowAll);  // refused
    director()->setOpenGLView(std::move(view));
    EXPECT_EQ(director()->getWinSize(), engine::Size(768, 1024));
    EXPECT_EQ(director()->getOpenGLView()->getResolutionPolicy(),
              engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(director()->convertToGL({100, 24}), engine::Vec2(100, 1000));
    EXPECT_EQ(director()->convertToUI({100, 1000}), engine::Vec2(100, 24));
}

// The design size comes from the game: the window before a view exists and the size a new view
// starts with; a reset keeps it and a size that is not positive and finite is refused.
TEST_F(EngineTest, TheDesignSizeIsTheWindowWithoutAViewAndANewViewsSize) {
    // Kept for the last line of the test: the design size survives a reset, so without putting it
    // back later tests would run in a 300 by 500 window.
    const engine::Size game = director()->getDesignSize();
    director()->setDesignSize({300, 500});
    // One bad side is enough for a refusal, even when the other is valid. The two refused calls
    // log one line each and the accepted one logs nothing.
    director()->setDesignSize({0, 500});
    director()->setDesignSize({300, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(logs().size(), 2u);
    EXPECT_EQ(director()->getWinSize(), engine::Size(300, 500));
    EXPECT_EQ(engine::Layer::create()->getContentSize(), engine::Size(300, 500));
    engine::Director::reset();
    EXPECT_EQ(director()->getWinSize(), engine::Size(300, 500));
    auto view = engine::GLView::create("v");
    EXPECT_EQ(view->getFrameSize(), engine::Size(300, 500));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(300, 500));
    director()->setDesignSize(game);
}

TEST(GLViewTest, ContextAttributesAreKept) {
    engine::GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
    engine::GLView::setGLContextAttrs(attrs);
    const engine::GLContextAttrs back = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(back.depthBits, 24);
    EXPECT_EQ(back.stencilBits, 8);
}

class TestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The inner block bounds the life of the application, so the instance can be checked before,
// during and after it. The tolerance covers the interval being given as a float and read back as a
// double.
TEST_F(EngineTest, ApplicationRegistersWhileAlive) {
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(engine::Application::getInstance(), &app);
        app.setAnimationInterval(1.0f / 30);
        EXPECT_NEAR(director()->getAnimationInterval(), 1.0 / 30, 1e-7);
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
}  // namespace enginetest
