// Timers: deadlines on the virtual clock, once / repeating, keys, lifetimes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"
#include "tests/support/test_names.h"

namespace enginetest {
namespace {

using engine::Node;

class Timers : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
    }
    // Steps frames until `done` or `limit`; returns the frame count when `done` became true.
    uint64_t frameWhen(const bool& done, int limit = 2000) {
        for (int i = 0; i < limit && !done; ++i) {
            frames(1);
        }
        return done ? director()->getTotalFrames() : 0;
    }
    engine::Layer* layer = nullptr;
};

struct OnceCase {
    double delay;
    uint64_t frame;  // with frames of 1/60 s, scheduled before the first frame
};

class OnceAfter : public Timers, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(OnceAfter, FiresOnFirstFrameReachingDeadline) {
    bool fired = false;
    int calls = 0;
    layer->scheduleOnce(
        "once",
        [&](float) {
            fired = true;
            ++calls;
        },
        GetParam().delay);
    EXPECT_EQ(frameWhen(fired), GetParam().frame);
    frames(120);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(layer->isScheduled("once"));
}

INSTANTIATE_TEST_SUITE_P(
    Delays, OnceAfter,
    ::testing::Values(OnceCase{0, 1}, OnceCase{1.0 / 60, 1}, OnceCase{0.5, 30}, OnceCase{1.0, 60},
                      OnceCase{0.8, 48}, OnceCase{10.0, 600}),
    [](const auto& p) {
        return test_support::testName({"after", test_support::num(p.param.delay), "s"});
    });

TEST_F(Timers, ScheduledDuringFrameFiresNextFrameAtEarliest) {
    uint64_t firedAt = 0;
    layer->scheduleOnce(
        "outer",
        [&](float) {
            layer->scheduleOnce(
                "inner", [&](float) { firedAt = director()->getTotalFrames(); }, 0);
        },
        0.5);
    frames(40);
    EXPECT_EQ(firedAt, 31u);
}

TEST_F(Timers, ScheduledBeforeTimerPassOfAFrameWaitsForNextFrame) {
    // Posted tasks and entering scenes run at the start of a frame, before its timers.
    uint64_t firedAt = 0;
    director()->postToMainThread([&] {
        layer->scheduleOnce(
            "late", [&](float) { firedAt = director()->getTotalFrames(); }, 0);
    });
    frames(3);
    EXPECT_EQ(firedAt, 2u);
}

TEST_F(Timers, FrameOfSchedulingCountsThroughRemovalsAndMixedArrivals) {
    // Timers scheduled between frames, at the start of a frame and by its timers, with older
    // timers removed in the same frame: each waits exactly for the frame after its own.
    std::vector<std::string> fired;
    const auto record = [&](const char* name) {
        return [&fired, name](float) {
            fired.push_back(std::string(name) + "@" +
                            std::to_string(engine::Director::getInstance()->getTotalFrames()));
        };
    };
    layer->schedule("old1", [](float) {});
    layer->schedule("old2", [](float) {});
    frames(1);
    layer->scheduleOnce("between", record("between"), 0);  // before frame 2
    director()->postToMainThread([&] {
        layer->unschedule("old1");
        layer->scheduleOnce("start", record("start"), 0);  // in frame 2, before its timers
    });
    layer->scheduleOnce(
        "spawner",
        [&](float) {
            layer->unschedule("old2");
            layer->scheduleOnce("spawned", record("spawned"), 0);
        },
        0);
    frames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"between@2"}));
    frames(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"between@2", "start@3", "spawned@3"}));
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
}

TEST_F(Timers, ReschedulingPendingKeyKeepsDeadlineAndCallback) {
    std::vector<std::string> fired;
    layer->scheduleOnce(
        "k",
        [&](float) { fired.push_back("first@" + std::to_string(director()->getTotalFrames())); },
        1.0);
    frames(30);
    layer->scheduleOnce(
        "k", [&](float) { fired.push_back("second"); }, 0.1);
    layer->schedule(
        "k", [&](float) { fired.push_back("repeat"); }, 0.1);
    frames(60);
    EXPECT_EQ(fired, (std::vector<std::string>{"first@60"}));
}

TEST_F(Timers, OneShotMayScheduleItsOwnKeyAgain) {
    int calls = 0;
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) {
            layer->scheduleOnce("self", again, 0.25);
        }
    };
    layer->scheduleOnce("self", again, 0.25);
    frames(60);
    EXPECT_EQ(calls, 3);
}

TEST_F(Timers, RepeatingFiresOnIntervalWithElapsedArgument) {
    std::vector<uint64_t> at;
    std::vector<float> args;
    layer->schedule(
        "every",
        [&](float dt) {
            at.push_back(director()->getTotalFrames());
            args.push_back(dt);
        },
        0.5);
    frames(91);
    EXPECT_EQ(at, (std::vector<uint64_t>{30, 60, 90}));
    for (float a : args) {
        EXPECT_NEAR(a, 0.5, 1e-5);
    }
}

TEST_F(Timers, EveryFrameAndAtMostOncePerFrame) {
    int everyFrame = 0, slow = 0;
    layer->schedule("frame", [&](float) { ++everyFrame; });
    layer->schedule(
        "slow", [&](float) { ++slow; }, 0.5);
    frames(10);
    EXPECT_EQ(everyFrame, 10);
    // One long frame covering four intervals fires the repeating timer once.
    director()->step(2.0);
    EXPECT_EQ(slow, 1);
    EXPECT_EQ(everyFrame, 11);
}

TEST_F(Timers, EveryFrameTimerIsPassedTheTimeSinceItLastFired) {
    // Each frame of 1/60 s, except after frames in which it could not fire: then the whole time
    // since it last fired (or was scheduled). A timer ahead of it ends on the way, so the sweep
    // moves it in storage.
    engine::Scheduler* scheduler = director()->getScheduler();
    std::vector<float> args;
    auto loose = Node::create();
    Node* n = loose.get();
    layer->scheduleOnce(
        "ahead", [](float) {}, 6 * kFrame);
    n->schedule("tick", [&](float dt) { args.push_back(dt); });
    frames(4);  // not in the running scene yet
    layer->addChild(std::move(loose));
    frames(3);                        // "ahead" ends in the second of them
    scheduler->setRunning(n, false);  // as when the node leaves the running scene
    frames(3);
    scheduler->setRunning(n, true);
    frames(1);
    ASSERT_EQ(args.size(), 4u);
    EXPECT_NEAR(args[0], 5 * kFrame, 1e-6) << "scheduled five frames before its first";
    EXPECT_NEAR(args[1], kFrame, 1e-6);
    EXPECT_NEAR(args[2], kFrame, 1e-6) << "after the sweep";
    EXPECT_NEAR(args[3], 4 * kFrame, 1e-6) << "last fired four frames before";
    EXPECT_FALSE(layer->isScheduled("ahead"));
}

TEST_F(Timers, EveryFrameTimersLeavingDuringThePassKeepWhenTheyLastFired) {
    // In the fourth frame a timer between two every-frame timers stops them both: the one before
    // it has fired in that frame, the one after it has not. They come back in the same callback
    // (and fire as before: the later one still in that frame), or between the sixth frame and
    // the seventh: then each is passed the time since it last fired.
    struct Case {
        const char* name;
        bool backAtOnce;
        std::vector<int> before;  // frames since it last fired, at each firing
        std::vector<int> after;
    };
    const Case cases[] = {
        {.name = "back in the same callback",
         .backAtOnce = true,
         .before = {1, 1, 1, 1, 1, 1, 1, 1},
         .after = {1, 1, 1, 1, 1, 1, 1, 1}},
        {.name = "back three frames later",
         .backAtOnce = false,
         .before = {1, 1, 1, 1, 3, 1},
         .after = {1, 1, 1, 4, 1}},
    };
    engine::Scheduler* scheduler = director()->getScheduler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> before, after;
        Node* first = layer->add(Node::create());
        Node* middle = layer->add(Node::create());
        Node* last = layer->add(Node::create());
        first->schedule("tick", [&](float dt) { before.push_back(dt); });
        int frame = 0;
        middle->schedule("switch", [&](float) {
            if (++frame != 4) {
                return;
            }
            scheduler->setRunning(first, false);
            scheduler->setRunning(last, false);
            if (c.backAtOnce) {
                scheduler->setRunning(first, true);
                scheduler->setRunning(last, true);
            }
        });
        last->schedule("tick", [&](float dt) { after.push_back(dt); });
        frames(6);
        if (!c.backAtOnce) {
            scheduler->setRunning(first, true);
            scheduler->setRunning(last, true);
        }
        frames(2);
        const auto inFrames = [](const std::vector<float>& args) {
            std::vector<int> out;
            for (const float dt : args) {
                out.push_back(static_cast<int>(std::lround(dt / kFrame)));
                EXPECT_NEAR(dt, out.back() * kFrame, 1e-6);
            }
            return out;
        };
        EXPECT_EQ(inFrames(before), c.before);
        EXPECT_EQ(inFrames(after), c.after);
        first->removeFromParent();
        middle->removeFromParent();
        last->removeFromParent();
    }
}

TEST_F(Timers, RepeatingTimerOfIntervalZeroWaitsForItsDelayThenFiresEveryFrame) {
    engine::Scheduler* scheduler = director()->getScheduler();
    std::vector<uint64_t> at;
    std::vector<float> args;
    frames(1);
    scheduler->schedule(
        layer, "late",
        [&](float dt) {
            at.push_back(director()->getTotalFrames());
            args.push_back(dt);
        },
        0.5, 0, true, director()->getTotalTime(), director()->getTotalFrames());
    frames(32);
    EXPECT_EQ(at, (std::vector<uint64_t>{31, 32, 33}));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_NEAR(args[0], 0.5, 1e-6);
    EXPECT_NEAR(args[1], kFrame, 1e-6);
    EXPECT_NEAR(args[2], kFrame, 1e-6);
}

TEST_F(Timers, UnscheduleFromOwnCallbackAndOfLaterTimer) {
    int own = 0, later = 0;
    layer->schedule("own", [&](float) {
        ++own;
        layer->unschedule("own");
        layer->unschedule("later");
    });
    layer->schedule("later", [&](float) { ++later; });
    frames(5);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
}

TEST_F(Timers, CallbackMaySchedulePastEveryBlockWhileItRuns) {
    // Enough timers to move every array of the scheduler while the callback still runs and
    // then reads its captures. The callback is small enough to sit inside its std::function,
    // so a moved callback would be read from freed memory (the sanitizer builds see it).
    constexpr int kMany = 2000;
    struct Record {
        std::vector<int> fired;
        int spawned = 0;
    } rec;
    layer->scheduleOnce(
        "spawn",
        [this, &rec](float) {
            for (int i = 0; i < kMany; ++i) {
                Node* n = layer->add(Node::create());
                n->scheduleOnce(
                    "t", [&rec, i](float) { rec.fired.push_back(i); }, 0);
            }
            ++rec.spawned;
        },
        0);
    frames(1);
    EXPECT_EQ(rec.spawned, 1);
    EXPECT_TRUE(rec.fired.empty()) << "scheduled during the frame: not before the next one";
    EXPECT_EQ(director()->getScheduler()->size(), static_cast<size_t>(kMany));
    frames(1);
    ASSERT_EQ(rec.fired.size(), static_cast<size_t>(kMany));
    for (int i = 0; i < kMany; ++i) {
        ASSERT_EQ(rec.fired[static_cast<size_t>(i)], i) << "in the order scheduled";
    }
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
}

TEST_F(Timers, EveryFrameTimersOverManyBlocksFireOncePerFrameThroughRemovals) {
    // Enough every-frame timers to fill two blocks of storage and part of a third. Removals
    // between frames and in the middle of a pass leave tombstones that the sweep closes up:
    // records move down and the places they leave stay behind the last timer. A node leaves
    // during the pass and a timer is scheduled behind all others. In every frame each pending
    // timer fires once, in the order scheduled, and nothing else does.
    constexpr int kMany = 600;
    // Once the first 300 have lost every third timer, timer i >= 300 sits at position i - 100
    // of storage (256 to a block).
    constexpr int kHook = 350;
    std::vector<Node*> nodes;
    std::vector<int> fired;
    bool armed = false;
    std::function<void()> hook;
    for (int i = 0; i < kMany; ++i) {
        Node* n = layer->add(Node::create());
        nodes.push_back(n);
        n->schedule("tick", [&fired, &armed, &hook, i](float) {
            fired.push_back(i);
            if (i == kHook && armed) {
                armed = false;
                hook();
            }
        });
    }
    std::vector<bool> pending(kMany, true);
    const auto frameFires = [&](const char* what, bool late = false) {
        SCOPED_TRACE(what);
        fired.clear();
        frames(1);
        std::vector<int> expected;
        for (int i = 0; i < kMany; ++i) {
            if (pending[static_cast<size_t>(i)]) {
                expected.push_back(i);
            }
        }
        if (late) {
            expected.push_back(-1);
        }
        EXPECT_EQ(fired, expected);
    };
    frameFires("first frame");
    frameFires("every timer steady");
    for (int i = 0; i < 300; i += 3) {
        nodes[static_cast<size_t>(i)]->unschedule("tick");
        pending[static_cast<size_t>(i)] = false;
    }
    frameFires("after removals between frames");
    frameFires("after their sweep");
    hook = [&] {
        nodes[kHook + 1]->unschedule("tick");  // next in the same run of steady timers
        nodes[355]->unschedule("tick");        // the last of the first block
        nodes[356]->unschedule("tick");        // the first of the second
        nodes[520]->removeFromParent();
        nodes[20]->schedule("late", [&fired](float) { fired.push_back(-1); });
    };
    armed = true;
    pending[kHook + 1] = pending[355] = pending[356] = pending[520] = false;
    frameFires("removals during the pass");
    frameFires("after their sweep", true);
    frameFires("and later", true);
    EXPECT_EQ(director()->getScheduler()->size(), static_cast<size_t>(kMany - 100 - 4 + 1));
}

TEST_F(Timers, NodeJoiningOrLeavingDuringTheTimerPassCountsAtOnce) {
    // A callback early in the pass changes whether a later timer's node is running; the later
    // timer follows the change in the same pass.
    int joined = 0, left = 0;
    auto loose = Node::create();
    Node* leaving = layer->add(Node::create());
    layer->scheduleOnce(
        "move",
        [&, raw = loose.get()](float) {
            layer->addChild(std::move(loose));
            leaving->removeFromParent();
            EXPECT_TRUE(raw->isRunning());
        },
        0);
    Node* joining = loose.get();
    joining->schedule("r", [&](float) { ++joined; });
    leaving->schedule("r", [&](float) { ++left; });
    frames(1);
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(left, 0);
    frames(2);
    EXPECT_EQ(joined, 3);
    EXPECT_EQ(director()->getScheduler()->size(), 1u) << "the left node went with its timer";
}

TEST_F(Timers, ReusedStorageKeepsKeysApart) {
    // Each frame the pending timer of a node unschedules itself and schedules its successor
    // under a new key: the storage of removed timers is reused, and every lookup still sees
    // only what is pending.
    Node* n = layer->add(Node::create());
    const auto keyOf = [](int g) { return "key number " + std::to_string(g) + " of many"; };
    int generation = 0;
    std::function<void(float)> step = [&](float) {
        n->unschedule(keyOf(generation));
        ++generation;
        n->schedule(keyOf(generation), step);
    };
    n->schedule(keyOf(0), step);
    layer->schedule("bystander", [](float) {});
    frames(200);
    EXPECT_EQ(generation, 200);
    EXPECT_TRUE(n->isScheduled(keyOf(200)));
    EXPECT_FALSE(n->isScheduled(keyOf(199)));
    EXPECT_FALSE(n->isScheduled(keyOf(0)));
    EXPECT_TRUE(layer->isScheduled("bystander"));
    EXPECT_FALSE(layer->isScheduled(keyOf(200))) << "keys belong to their node";
    EXPECT_EQ(director()->getScheduler()->size(), 2u);
}

TEST_F(Timers, RunInOrderScheduledAcrossNodes) {
    Node* other = layer->add(Node::create());
    std::vector<std::string> order;
    other->scheduleOnce(
        "a", [&](float) { order.push_back("other.a"); }, 0);
    layer->scheduleOnce(
        "b", [&](float) { order.push_back("layer.b"); }, 0);
    other->scheduleOnce(
        "c", [&](float) { order.push_back("other.c"); }, 0);
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"other.a", "layer.b", "other.c"}));
}

TEST_F(Timers, StoppedLoopFreezesClockAndTimers) {
    bool fired = false;
    layer->scheduleOnce(
        "t", [&](float) { fired = true; }, 1.0);
    frames(30);
    director()->stopAnimation();
    frames(100);
    EXPECT_FALSE(fired);
    EXPECT_EQ(director()->getTotalFrames(), 30u);
    EXPECT_NEAR(director()->getTotalTime(), 0.5, 1e-9);
    director()->startAnimation();
    EXPECT_EQ(frameWhen(fired), 60u);
}

TEST_F(Timers, NeverFireOnDestroyedNode) {
    int fired = 0;
    Node* n = layer->add(Node::create());
    n->scheduleOnce(
        "t", [&](float) { ++fired; }, 0.1);
    n->schedule("r", [&](float) { ++fired; });
    n->removeFromParent();  // outside a frame: destroyed at once
    frames(20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(director()->getScheduler()->size(), 0u);
}

TEST_F(Timers, NodesOutsideRunningSceneWaitUntilTheyJoin) {
    auto loose = Node::create();
    int fired = 0;
    loose->schedule("r", [&](float) { ++fired; });
    frames(5);
    EXPECT_EQ(fired, 0);
    layer->addChild(std::move(loose));
    frames(3);
    EXPECT_EQ(fired, 3);
}

TEST_F(Timers, UnscheduleAllAndIsScheduled) {
    layer->schedule("a", [](float) {});
    layer->scheduleOnce(
        "b", [](float) {}, 5);
    EXPECT_TRUE(layer->isScheduled("a"));
    EXPECT_TRUE(layer->isScheduled("b"));
    EXPECT_FALSE(layer->isScheduled("c"));
    layer->unscheduleAll();
    EXPECT_FALSE(layer->isScheduled("a"));
    EXPECT_FALSE(layer->isScheduled("b"));
}

TEST_F(Timers, EmptyCallbackIsRefused) {
    layer->scheduleOnce("none", nullptr, 0);
    EXPECT_FALSE(layer->isScheduled("none"));
    frames(1);
}

}  // namespace
}  // namespace enginetest
