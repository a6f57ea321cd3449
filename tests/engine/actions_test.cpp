// Actions: values at known times, combinators, timing of starts and stops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace act = engine::act;
using engine::ActionPtr;
using engine::Node;
using engine::Vec2;

struct ValueCase {
    const char* name;
    std::function<ActionPtr()> make;
    int frames;  // of 1/60 s
    float x, y, scaleX, scaleY, rotation;
    float startRotation = 0;
};

// backOut(0.5) = 1.0876975, backInOut(0.25) = -0.0996818, backInOut(0.75) = 1.0996818.
const ValueCase kValueCases[] = {
    {"move_to_half",
     [] {
         return act::moveTo(1, {100, -40});
     },
     30, 50, -20, 1, 1, 0},
    {"move_to_end",
     [] {
         return act::moveTo(1, {100, -40});
     },
     60, 100, -40, 1, 1, 0},
    {"move_to_past_end",
     [] {
         return act::moveTo(1, {100, -40});
     },
     90, 100, -40, 1, 1, 0},
    {"move_by_quarter",
     [] {
         return act::moveBy(1, {60, 20});
     },
     15, 15, 5, 1, 1, 0},
    {"scale_to_uniform", [] { return act::scaleTo(1, 2); }, 30, 0, 0, 1.5f, 1.5f, 0},
    {"scale_to_per_axis", [] { return act::scaleTo(0.5, 2, 3); }, 30, 0, 0, 2, 3, 0},
    {"rotate_to_short_way_back", [] { return act::rotateTo(1, 350); }, 30, 0, 0, 1, 1, 0, 10},
    {"rotate_to_short_way_over", [] { return act::rotateTo(1, -170); }, 60, 0, 0, 1, 1, 190, 170},
    {"rotate_to_plain", [] { return act::rotateTo(1, 2); }, 60, 0, 0, 1, 1, 2, -2},
    {"rotate_by", [] { return act::rotateBy(1, 90); }, 30, 0, 0, 1, 1, 45},
    {"jump_top_of_first_hop",
     [] {
         return act::jumpBy(1, {100, 0}, 50, 2);
     },
     15, 25, 50, 1, 1, 0},
    {"jump_between_hops",
     [] {
         return act::jumpBy(1, {100, 0}, 50, 2);
     },
     30, 50, 0, 1, 1, 0},
    {"jump_early",
     [] {
         return act::jumpBy(1, {100, 10}, 50, 2);
     },
     6, 10, 33, 1, 1, 0},
    {"jump_in_place_ends_home",
     [] {
         return act::jumpBy(1, {0, 0}, 5, 3);
     },
     60, 0, 0, 1, 1, 0},
    {"sequence_second_half",
     [] {
         return act::seq(act::moveTo(0.5, {100, 0}), act::moveTo(0.5, {100, 100}));
     },
     45, 100, 50, 1, 1, 0},
    {"sequence_after_delay", [] { return act::seq(act::delay(0.5), act::scaleTo(0.5, 0)); }, 45, 0,
     0, 0.5f, 0.5f, 0},
    {"sequence_delay_not_over", [] { return act::seq(act::delay(0.5), act::scaleTo(0.5, 0)); }, 29,
     0, 0, 1, 1, 0},
    {"repeat_second_lap",
     [] {
         return act::repeatForever(act::seq(act::moveBy(0.5, {10, 0}), act::moveBy(0.5, {-10, 0})));
     },
     75, 5, 0, 1, 1, 0},
    {"repeat_scale_pulse",
     [] { return act::repeatForever(act::seq(act::scaleTo(0.8, 1.3f), act::scaleTo(0.8, 1.4f))); },
     120, 0, 0, 1.35f, 1.35f, 0},
    {"ease_back_out_overshoots",
     [] {
         return act::easeBackOut(act::moveTo(1, {100, 0}));
     },
     30, 108.76975f, 0, 1, 1, 0},
    {"ease_back_out_ends_exactly",
     [] {
         return act::easeBackOut(act::moveBy(0.5, {120, 0}));
     },
     30, 120, 0, 1, 1, 0},
    {"ease_back_in_out_undershoots",
     [] {
         return act::easeBackInOut(act::moveTo(1, {100, 0}));
     },
     15, -9.96818f, 0, 1, 1, 0},
    {"ease_back_in_out_overshoots",
     [] {
         return act::easeBackInOut(act::moveTo(1, {100, 0}));
     },
     45, 109.96818f, 0, 1, 1, 0},
};

class ActionValues : public EngineTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ActionValues, AtKnownTime) {
    const ValueCase& c = GetParam();
    engine::Layer* layer = runLayer();
    Node* n = layer->add(Node::create());
    n->setRotation(c.startRotation);
    n->runAction(c.make());
    frames(c.frames);
    EXPECT_NEAR(n->getPositionX(), c.x, 1e-3);
    EXPECT_NEAR(n->getPositionY(), c.y, 1e-3);
    EXPECT_NEAR(n->getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(n->getScaleY(), c.scaleY, 1e-4);
    EXPECT_NEAR(n->getRotation(), c.rotation, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, ActionValues, ::testing::ValuesIn(kValueCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

class Actions : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
        node = layer->add(Node::create());
    }
    engine::Layer* layer = nullptr;
    Node* node = nullptr;
};

TEST_F(Actions, FinishedIntervalEndsExactlyAndIsRemoved) {
    node->setPosition(0.3f, 0.7f);
    node->runAction(act::moveTo(0.7, {123.456f, 987.654f}));
    node->runAction(act::scaleTo(0.3, 1.2f, 0.9f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    frames(18);
    EXPECT_EQ(node->getScaleX(), 1.2f);
    EXPECT_EQ(node->getScaleY(), 0.9f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(24);
    EXPECT_EQ(node->getPosition(), Vec2(123.456f, 987.654f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
}

TEST_F(Actions, StartedBetweenFramesStepsOnNextFrame) {
    node->runAction(act::moveTo(1, {60, 0}));
    EXPECT_EQ(node->getPositionX(), 0);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
}

TEST_F(Actions, StartedInTimerCallbackFirstStepsNextFrame) {
    layer->scheduleOnce(
        "go",
        [&](float) {
            node->runAction(act::moveTo(1, {60, 0}));
        },
        0);
    frames(1);
    EXPECT_EQ(node->getPositionX(), 0);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
}

TEST_F(Actions, StartedByActionCallbackFirstStepsNextFrame) {
    Node* other = layer->add(Node::create());
    node->runAction(act::callFunc([&] { other->runAction(act::moveTo(1, {60, 0})); }));
    frames(1);
    EXPECT_EQ(other->getPositionX(), 0);
    frames(1);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-4);
}

TEST_F(Actions, StopAllInsideCallbackStopsEverythingAtOnce) {
    Node* other = layer->add(Node::create());
    other->runAction(act::moveBy(1, {60, 0}));
    node->runAction(act::moveBy(1, {0, 60}));
    node->runAction(act::seq(act::callFunc([&] {
                                 node->stopAllActions();
                                 other->stopAllActions();
                             }),
                             act::moveTo(1, {500, 500})));
    node->runAction(act::moveBy(1, {60, 0}));
    frames(10);
    // The first move ran its frame before the callback; nothing moved after it.
    EXPECT_NEAR(node->getPositionY(), 1, 1e-4);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
}

TEST_F(Actions, StopOneActionAndIgnoreForeignOnes) {
    engine::Action* move = node->runAction(act::moveBy(1, {60, 0}));
    node->runAction(act::scaleTo(1, 2));
    Node* other = layer->add(Node::create());
    other->stopAction(move);  // not running on `other`
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    frames(30);
    node->stopAction(move);
    node->stopAction(move);  // twice is harmless
    node->stopAction(nullptr);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->getScaleX(), 2);
}

TEST_F(Actions, CallbackAtEndOfSequenceFiresOnTheFrameTheMoveEnds) {
    uint64_t firedAt = 0;
    node->runAction(act::seq(act::moveTo(0.5, {10, 0}),
                             act::callFunc([&] { firedAt = director()->getTotalFrames(); })));
    frames(40);
    EXPECT_EQ(firedAt, 30u);
}

TEST_F(Actions, LeadingZeroDelayAndInstantsFireOnFirstStep) {
    int calls = 0;
    node->runAction(act::seq(act::delay(0), act::hide(), act::callFunc([&] { ++calls; }),
                             act::delay(0.5), act::show()));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(calls, 1);
    frames(29);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(calls, 1);
}

TEST_F(Actions, RepeatCarriesSurplusTimeIntoNextLap) {
    node->runAction(act::repeatForever(act::moveBy(0.25, {10, 0})));
    director()->step(0.1);
    director()->step(0.1);
    director()->step(0.1);  // 0.3 s: one lap and a fifth
    EXPECT_NEAR(node->getPositionX(), 12, 1e-4);
}

TEST_F(Actions, RepeatOfInstantRunsOncePerFrame) {
    int calls = 0;
    node->runAction(act::repeatForever(act::callFunc([&] { ++calls; })));
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(Actions, OverlappingRelativeMovesAddUp) {
    // A panel button fanning out and folded back before the fan-out ended.
    node->setPosition(60, 960);
    node->runAction(act::seq(act::delay(0), act::easeBackOut(act::moveBy(0.7, {120, 0}))));
    frames(20);
    node->runAction(act::seq(act::delay(0), act::easeBackOut(act::moveBy(0.7, {-120, 0}))));
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 960, 1e-3);
}

// Two arrows sent to their places twice in quick succession (a double tap): the second
// moveTo takes over and the node ends exactly on its target, from wherever the first had taken it.
TEST_F(Actions, MoveToStartedAgainEndsOnItsTarget) {
    node->setPosition(1500, 905);
    node->runAction(act::moveTo(0.5, {716, 839.461f}));
    frames(5);
    node->runAction(act::moveTo(0.5, {716, 839.461f}));
    frames(40);
    EXPECT_EQ(node->getPosition(), Vec2(716, 839.461f));
    // A different target: the later one wins, the earlier one ends without moving the node.
    node->runAction(act::moveTo(1, {0, 0}));
    frames(10);
    node->runAction(act::moveTo(0.2, {300, 200}));
    frames(70);
    EXPECT_EQ(node->getPosition(), Vec2(300, 200));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A rising bubble popped and parked: the park move takes over from the rise (which keeps its
// time in its sequence), the bubble stays on the park point, and what follows the rise runs on
// time.
TEST_F(Actions, LaterMoveToTakesOverFromARunningRise) {
    node->setPosition(80, -300);
    int riseEnded = 0;
    node->runAction(act::seq(act::moveTo(10, {150, 1500}), act::callFunc([&] { ++riseEnded; })));
    node->runAction(act::repeatForever(act::seq(act::scaleTo(0.5, 0.9f), act::scaleTo(0.5, 1))));
    frames(120);
    const float y = node->getPositionY();
    EXPECT_GT(y, -300);
    node->runAction(act::seq(act::delay(0.1), act::moveTo(0.1, {2000, 2000})));
    frames(3);
    EXPECT_GT(node->getPositionY(), y);  // the rise goes on during the delay
    frames(20);
    EXPECT_EQ(node->getPosition(), Vec2(2000, 2000));
    frames(60 * 9);
    EXPECT_EQ(node->getPosition(), Vec2(2000, 2000));
    EXPECT_EQ(riseEnded, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);  // the pulse
}

// Relative moves add up with a moveTo started before them, and a moveTo started later
// supersedes them.
TEST_F(Actions, RelativeMovesAddToAnEarlierMoveToAndYieldToALaterOne) {
    node->runAction(act::moveTo(1, {100, 0}));
    node->runAction(act::moveBy(1, {0, 50}));
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3);

    node->runAction(act::moveBy(1, {0, 100}));
    frames(30);
    node->runAction(act::moveTo(0.5, {10, 10}));
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(Actions, RelativeMoveFollowsOtherMoves) {
    node->runAction(act::moveBy(1, {100, 0}));
    frames(30);
    node->setPosition(node->getPositionX(), 40);  // moved meanwhile by the game
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 40, 1e-3);
}

TEST_F(Actions, NotAdvancedOutsideRunningScene) {
    auto loose = Node::create();
    loose->runAction(act::moveTo(1, {60, 0}));
    frames(10);
    EXPECT_EQ(loose->getPositionX(), 0);
    Node* n = layer->addChild(std::move(loose));
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
}

// A node's actions advance exactly while it is in the running scene: entering with a subtree
// added to the scene, leaving and entering again (its actions keep their time), and within a
// frame, where a node that leaves before its action's turn is passed over and one that enters
// before it is stepped, and a node that its own action takes out.
TEST_F(Actions, FollowTheirNodeInAndOutOfTheRunningScene) {
    auto parent = Node::create();
    Node* child = parent->add(Node::create());
    child->runAction(act::moveBy(1, {60, 0}));
    frames(5);
    EXPECT_EQ(child->getPositionX(), 0);
    layer->addChild(std::move(parent));
    frames(10);
    EXPECT_NEAR(child->getPositionX(), 10, 1e-3);
    child->onExit();
    frames(10);
    EXPECT_NEAR(child->getPositionX(), 10, 1e-3);
    child->onEnter();
    frames(10);
    EXPECT_NEAR(child->getPositionX(), 20, 1e-3);

    Node* leaving = layer->add(Node::create());
    auto arriving = Node::create();
    Node* arrived = arriving.get();
    node->runAction(act::seq(act::delay(0.5), act::callFunc([&] {
                                 leaving->removeFromParent();
                                 layer->addChild(std::move(arriving));
                             })));
    int leavingSteps = 0;
    leaving->runAction(act::repeatForever(act::callFunc([&] { ++leavingSteps; })));
    arrived->runAction(act::moveBy(1, {60, 0}));
    frames(30);
    EXPECT_EQ(leavingSteps, 29);                    // not on the frame it left
    EXPECT_NEAR(arrived->getPositionX(), 1, 1e-3);  // stepped on the frame it arrived
    frames(30);
    EXPECT_NEAR(arrived->getPositionX(), 31, 1e-3);

    EXPECT_EQ(director()->getActionManager()->size(), 1u);  // the arrival's move

    // A node that its own action takes out of the scene is not moved by it while away.
    Node* self = layer->add(Node::create());
    self->runAction(act::seq(act::callFunc([&] { self->onExit(); }), act::moveBy(1, {60, 0})));
    frames(1);
    EXPECT_NEAR(self->getPositionX(), 1, 1e-3);  // the move began on the frame it left
    frames(10);
    EXPECT_NEAR(self->getPositionX(), 1, 1e-3);
    self->onEnter();
    frames(10);
    EXPECT_NEAR(self->getPositionX(), 11, 1e-3);
}

// Actions started on the nodes of the next scene wait until it runs; those of the scene it
// replaces go with it.
TEST_F(Actions, StartOnTheNextSceneWhenItRuns) {
    node->runAction(act::moveBy(10, {60, 0}));
    auto next = engine::Scene::create();
    Node* waiting = next->add(Node::create());
    waiting->runAction(act::moveBy(1, {60, 0}));
    director()->replaceScene(std::move(next));
    EXPECT_EQ(waiting->getPositionX(), 0);
    frames(30);
    // The replacement is applied at the start of the first frame, which steps it.
    EXPECT_NEAR(waiting->getPositionX(), 30, 1e-3);
    EXPECT_EQ(director()->getActionManager()->size(), 1u);
}

// A callback may stop a sibling still to come this frame, one already stepped, and the action
// that runs it: the stopped ones do nothing more, their memory goes back once the frame is over
// and a tree made after that starts afresh.
TEST_F(Actions, StoppedFromACallbackDuringTheFrame) {
    Node* earlier = layer->add(Node::create());
    engine::Action* before = earlier->runAction(act::moveBy(1, {60, 0}));
    engine::Action* self = nullptr;
    engine::Action* after = nullptr;
    int firedAfterStop = 0;
    self = node->runAction(act::seq(act::delay(0.25), act::callFunc([&] {
                                        earlier->stopAction(before);
                                        node->stopAction(after);
                                        node->stopAction(self);
                                    }),
                                    act::callFunc([&] { ++firedAfterStop; })));
    after = node->runAction(act::moveBy(1, {0, 60}));
    frames(30);
    EXPECT_NEAR(earlier->getPositionX(), 15, 1e-3);  // had its step on the frame of the stop
    EXPECT_NEAR(node->getPositionY(), 14, 1e-3);     // had not
    EXPECT_EQ(firedAfterStop, 0);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);

    node->setPosition(0, 0);
    node->runAction(act::seq(act::delay(0.25), act::moveBy(0.25, {30, 0})));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->getPositionY(), 0);
}

// Trees of many shapes and sizes made, stopped half way and made again, so that every block is
// reused by a tree of another shape: each still ends where its own moves take it.
TEST_F(Actions, TreesOfMixedSizesReuseTheirMemory) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 24; ++i) {
        nodes.push_back(layer->add(Node::create()));
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::vector<engine::Action*> started;
        std::vector<float> expected;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int steps = 1 + static_cast<int>((i + static_cast<size_t>(round)) % 6);
            std::vector<ActionPtr> moves;
            for (int k = 0; k < steps; ++k) {
                ActionPtr m = act::moveBy(0.1, {1.0f + static_cast<float>(k), 0});
                moves.push_back(k % 2 == 0 ? std::move(m) : act::easeBackOut(std::move(m)));
            }
            ActionPtr tree = act::sequence(std::move(moves));
            if (i % 3 == 1) {
                tree = act::seq(act::delay(0), std::move(tree), act::callFunc([] {}));
            }
            nodes[i]->setPosition(0, 0);
            started.push_back(nodes[i]->runAction(std::move(tree)));
            expected.push_back(static_cast<float>(steps * (steps + 1) / 2));
        }
        frames(3);
        for (size_t i = 0; i < nodes.size(); i += 4) {
            nodes[i]->stopAction(started[i]);
        }
        frames(60);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i % 4 == 0) {
                EXPECT_LT(nodes[i]->getPositionX(), expected[i]) << "stopped tree " << i;
            } else {
                EXPECT_NEAR(nodes[i]->getPositionX(), expected[i], 1e-3) << "tree " << i;
            }
        }
        EXPECT_EQ(director()->getActionManager()->size(), 0u);
    }
}

TEST_F(Actions, EndWithTheirNode) {
    int calls = 0;
    node->runAction(act::repeatForever(act::callFunc([&] { ++calls; })));
    frames(2);
    node->removeFromParent();
    frames(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
}

TEST_F(Actions, CloneRunsIndependently) {
    ActionPtr original = act::seq(act::moveBy(0.5, {10, 0}), act::scaleTo(0.5, 2));
    Node* other = layer->add(Node::create());
    other->runAction(original->clone());
    node->runAction(std::move(original));
    frames(60);
    EXPECT_NEAR(other->getPositionX(), 10, 1e-4);
    EXPECT_EQ(other->getScaleX(), 2);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
}

TEST_F(Actions, NullActionsAreIgnored) {
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    node->runAction(act::seq(nullptr, act::moveBy(1.0 / 60, {5, 0})));
    node->runAction(act::repeatForever(nullptr));
    frames(2);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
}

TEST_F(EngineTest, AnimateShowsFramesAndKeepsLast) {
    engine::Layer* layer = runLayer();
    engine::Sprite* s = layer->add(engine::Sprite::create("boy1.png"));
    s->setContentSize({40, 80});
    s->runAction(act::animate({"a.png", "b.png", "c.png"}, 0.2));
    struct Step {
        int frames;
        const char* image;
    };
    const Step steps[] = {{1, "a.png"}, {10, "a.png"}, {1, "b.png"}, {24, "c.png"}, {60, "c.png"}};
    for (const Step& st : steps) {
        frames(st.frames);
        EXPECT_EQ(s->getImage(), st.image) << "at frame " << director()->getTotalFrames();
    }
    EXPECT_EQ(s->getContentSize(), engine::Size(40, 80));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, RepeatedAnimateShowsEveryFrameForItsTime) {
    engine::Layer* layer = runLayer();
    engine::Sprite* s = layer->add(engine::Sprite::create("Bird-1.png"));
    s->runAction(act::repeatForever(act::animate({"Bird-1.png", "Bird-2.png"}, 0.5)));
    // Frames 0 to 29 show the first image (frame 0 is the image the sprite was made with), 30
    // to 59 the second; the lap that starts on frame 60 shows the first image on that frame.
    std::vector<std::pair<std::string, int>> runs;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame > 0) {
            frames(1);
        }
        if (runs.empty() || runs.back().first != s->getImage()) {
            runs.emplace_back(s->getImage(), 0);
        }
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 8u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, i % 2 == 0 ? "Bird-1.png" : "Bird-2.png") << "run " << i;
        EXPECT_EQ(runs[i].second, 30) << "run " << i;
    }
}

struct LapCase {
    const char* name;
    std::function<ActionPtr()> lap;
};

// Laps of the kinds the screens repeat: frame animations, pulses, sways, hops after a wait,
// a round trip with instants at both ends, and laps that do not fit the frame time.
const LapCase kLapCases[] = {
    {"animate",
     [] {
         return act::animate({"Bird-1.png", "Bird-2.png", "Bird-3.png"}, 0.2);
     }},
    {"pulse", [] { return act::seq(act::scaleTo(0.5, 0.9f), act::scaleTo(0.5, 1)); }},
    {"sway", [] { return act::seq(act::rotateTo(1, -2), act::rotateTo(1, 2)); }},
    {"wait_then_hop",
     [] {
         return act::seq(act::delay(2), act::jumpBy(1, {0, 0}, 5, 3));
     }},
    {"round_trip",
     [] {
         return act::seq(act::show(), act::moveTo(0.5, {770, 940}), act::hide(),
                         act::moveTo(0.1, {-210, 650}));
     }},
    {"odd_lap",
     [] {
         return act::seq(act::delay(0.3),
                         act::animate({"Twizzer_use 2.png", "Twizzer_use 1.png"}, 0.13));
     }},
};

class RepeatLaps : public EngineTest, public ::testing::WithParamInterface<LapCase> {};

// A lap repeated for ever looks, frame by frame, like the same laps run one after another.
TEST_P(RepeatLaps, MatchTheLapsRunBackToBack) {
    engine::Layer* layer = runLayer();
    engine::Sprite* repeated = layer->add(engine::Sprite::create("Bird-1.png"));
    engine::Sprite* unrolled = layer->add(engine::Sprite::create("Bird-1.png"));
    const int laps = 12;
    std::vector<ActionPtr> chain;
    for (int i = 0; i < laps; ++i) {
        chain.push_back(GetParam().lap());
    }
    const double lapTime = chain.front()->duration();
    repeated->runAction(act::repeatForever(GetParam().lap()));
    unrolled->runAction(act::sequence(std::move(chain)));
    const int total = static_cast<int>(lapTime * laps * 60) - 1;
    for (int frame = 1; frame <= total; ++frame) {
        frames(1);
        ASSERT_EQ(repeated->getImage(), unrolled->getImage()) << "frame " << frame;
        ASSERT_EQ(repeated->isVisible(), unrolled->isVisible()) << "frame " << frame;
        ASSERT_NEAR(repeated->getPositionX(), unrolled->getPositionX(), 1e-3) << "frame " << frame;
        ASSERT_NEAR(repeated->getPositionY(), unrolled->getPositionY(), 1e-3) << "frame " << frame;
        ASSERT_NEAR(repeated->getScaleX(), unrolled->getScaleX(), 1e-5) << "frame " << frame;
        ASSERT_NEAR(repeated->getRotation(), unrolled->getRotation(), 1e-4) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RepeatLaps, ::testing::ValuesIn(kLapCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(Actions, RepeatedLapFiresItsLeadingInstantOnTheFrameTheLapBegins) {
    std::vector<uint64_t> at;
    node->runAction(act::repeatForever(act::seq(
        act::callFunc([&] { at.push_back(director()->getTotalFrames()); }), act::delay(1))));
    frames(181);
    // Started before frame 1: laps begin at 0, 1, 2 and 3 s of its time.
    EXPECT_EQ(at, (std::vector<uint64_t>{1, 60, 120, 180}));
}

struct QuotientCase {
    const char* name;
    double seconds;
};

// Durations whose quotients are taken by multiplying (powers of two) and by dividing.
const QuotientCase kQuotientCases[] = {
    {"half", 0.5},         {"quarter", 0.25}, {"two", 2},         {"eighth", 0.125},
    {"three_tenths", 0.3}, {"odd", 0.13},     {"very_long", 1e6},
};

class TweenQuotients : public EngineTest, public ::testing::WithParamInterface<QuotientCase> {};

// A scale alone, as a sequence's running child and inside a repeated sequence shows, on every
// frame of its first run, exactly the float of lerp(from, to, elapsed / duration).
TEST_P(TweenQuotients, FollowElapsedOverDuration) {
    const double d = GetParam().seconds;
    engine::Layer* layer = runLayer();
    Node* alone = layer->add(Node::create());
    Node* inSequence = layer->add(Node::create());
    Node* repeated = layer->add(Node::create());
    const float from = 1.1f;
    const float to = 0.3f;
    for (Node* n : {alone, inSequence, repeated}) {
        n->setScale(from);
    }
    alone->runAction(act::scaleTo(d, to));
    inSequence->runAction(act::seq(act::scaleTo(d, to), act::delay(1)));
    repeated->runAction(act::repeatForever(act::seq(act::scaleTo(d, to), act::scaleTo(d, from))));
    double elapsed = 0;
    int checked = 0;
    for (int frame = 1; frame <= 200 && elapsed + kFrame < d - 1e-6; ++frame, ++checked) {
        frames(1);
        elapsed += kFrame;
        const auto expected =
            static_cast<float>(from + (static_cast<double>(to) - from) * (elapsed / d));
        ASSERT_EQ(alone->getScaleX(), expected) << "frame " << frame;
        ASSERT_EQ(inSequence->getScaleX(), expected) << "frame " << frame;
        ASSERT_EQ(repeated->getScaleY(), expected) << "frame " << frame;
    }
    EXPECT_GE(checked, 7);
}

INSTANTIATE_TEST_SUITE_P(Table, TweenQuotients, ::testing::ValuesIn(kQuotientCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// The outer sequence is stopped by a callback deep inside its running child, on an ordinary
// frame of that child: nothing behind the callback runs, and the actions after it still step.
TEST_F(Actions, StoppedFromInsideTheRunningChildOfASequence) {
    Node* other = layer->add(Node::create());
    engine::Action* outer = nullptr;
    int firedAfterStop = 0;
    outer = node->runAction(
        act::seq(act::seq(act::delay(0.1), act::callFunc([&] { node->stopAction(outer); }),
                          act::callFunc([&] { ++firedAfterStop; }), act::delay(1)),
                 act::scaleTo(0.5, 2)));
    other->runAction(act::moveBy(1, {60, 0}));
    frames(30);
    EXPECT_EQ(firedAfterStop, 0);
    EXPECT_EQ(node->getScaleX(), 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(other->getPositionX(), 30, 1e-3);  // stepped on every frame, that one too
    EXPECT_EQ(director()->getActionManager()->size(), 1u);
}

TEST_F(EngineTest, AnimationsShareAKeptFrameList) {
    engine::Layer* layer = runLayer();
    const engine::FrameList list = act::frameList({"a.png", "b.png"});
    engine::Sprite* first = layer->add(engine::Sprite::create("boy1.png"));
    engine::Sprite* second = layer->add(engine::Sprite::create("boy1.png"));
    first->runAction(act::animate(list, 0.1));
    second->runAction(act::repeatForever(act::animate(list, 0.1)));
    EXPECT_EQ(list.use_count(), 3);  // held, not copied
    frames(7);
    EXPECT_EQ(first->getImage(), "b.png");
    EXPECT_EQ(second->getImage(), "b.png");
    frames(6);
    EXPECT_EQ(first->getImage(), "b.png");  // played once, it keeps the last frame
    EXPECT_EQ(second->getImage(), "a.png");
    EXPECT_EQ(list.use_count(), 2);  // the finished animation let go of it

    engine::Sprite* third = layer->add(engine::Sprite::create("boy1.png"));
    third->runAction(act::animate(engine::FrameList{}, 0.1));
    frames(1);
    EXPECT_EQ(third->getImage(), "boy1.png");
    EXPECT_EQ(third->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace enginetest
