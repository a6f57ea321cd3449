// The frame's action step, with its tweens lent by the actions, against the same actions stepped
// by hand: start(), then advance(dt) on every frame, which never lends anything. The node's
// position, scale and rotation must agree to the bit on every frame, while others move the node,
// later moves take it over, actions stop and the node leaves and comes back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/tween.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace act = engine::act;
using engine::ActionPtr;
using engine::Node;
using engine::Vec2;

// What one case does at one frame, to both nodes, before the frame steps.
enum class Event { None, Shift, MoveToLater, Rescale, StopFirst, Leave, Return };

// One row of the table: which actions to start, how the frames are timed and what disturbs them.
// make is a factory rather than a list because the test calls it twice, giving each of the two
// nodes action objects of its own.
struct TweenCase {
    const char* name;
    // The actions started together on the node, in this order.
    std::function<std::vector<ActionPtr>()> make;
    // At the default 1/60 s this is 2.5 s, so shorter actions finish well inside the case and the
    // frames after their end are compared too.
    int frames = 150;
    // Frame -> event (at most one per frame).
    std::vector<std::pair<int, Event>> events = {};
    // Frame times: cycled.
    std::vector<double> dts = {1.0 / 60.0};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TweenCase. Failure output then shows the case name instead of the raw bytes of the struct.
void PrintTo(const TweenCase& c, std::ostream* os) {
    *os << c.name;
}

// Filled with push_back and a move, because a braced initializer list would copy the pointer out
// of the list.
std::vector<ActionPtr> one(ActionPtr a) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(a));
    return v;
}

std::vector<ActionPtr> two(ActionPtr a, ActionPtr b) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(a));
    v.push_back(std::move(b));
    return v;
}

// One round lasts a second and the action never finishes, so it is still running at the last frame
// unless a case stops it: 400 frames of 1/60 s cover six rounds and part of a seventh.
ActionPtr pulse() {
    return act::repeatForever(act::seq(act::scaleTo(0.5, 0.8f), act::scaleTo(0.5, 1)));
}

const std::vector<double> kUneven = {1.0 / 60.0, 1.0 / 30.0, 0.0, 0.013, 1.0 / 60.0, 0.0497};

// Designated initializers must follow the order of the fields in TweenCase: name, make, frames,
// events, dts.
const TweenCase kCases[] = {
    {.name = "move_to",
     .make =
         [] {
             return one(act::moveTo(0.7, {100, -40}));
         }},
    {.name = "move_by_a_third",
     .make =
         [] {
             return one(act::moveBy(1.0 / 3.0, {-5, 7}));
         },
     .dts = kUneven},
    {.name = "scale_to", .make = [] { return one(act::scaleTo(0.5, 0.8f, 1.3f)); }},
    {.name = "rotate_to_and_by",
     .make = [] { return two(act::rotateTo(0.9, -170), act::rotateBy(0.25, 720)); },
     .dts = kUneven},
    {.name = "sequence_of_lines",
     .make =
         [] {
             return one(act::seq(act::delay(0.2), act::moveBy(0.3, {10, 0}), act::scaleTo(0.4, 2),
                                 act::hide(), act::rotateBy(0.1, 30)));
         }},
    {.name = "pulse", .make = [] { return one(pulse()); }, .frames = 400},
    {.name = "pulse_uneven", .make = [] { return one(pulse()); }, .frames = 400, .dts = kUneven},
    {.name = "repeated_turn",
     .make = [] { return one(act::repeatForever(act::rotateBy(0.3, 90))); },
     .frames = 200,
     .dts = kUneven},
    {.name = "repeated_walk",
     .make =
         [] {
             return one(act::repeatForever(
                 act::seq(act::moveBy(0.2, {3, 4}), act::delay(0.1), act::moveBy(0.2, {-3, -4}))));
         },
     .frames = 300},
    {.name = "move_and_pulse",
     .make =
         [] {
             // After 200 frames the move has covered only 3.3 s of its 1e6 s, so its progress
             // stays tiny and it never ends, while the pulse beside it changes legs again and
             // again.
             return two(act::moveTo(1e6, {5, 1500}), pulse());
         },
     .frames = 200},
    {.name = "move_to_and_rise",
     .make =
         [] {
             return two(act::moveTo(1.0, {50, 50}), act::moveBy(0.5, {0, 10}));
         }},
    {.name = "shifted_by_others",
     .make =
         [] {
             return two(act::moveTo(1.0, {50, 50}), act::moveBy(0.8, {0, 10}));
         },
     .events = {{10, Event::Shift}, {40, Event::Shift}}},
    {.name = "taken_over",
     .make =
         [] {
             // The later move starts at frame 20 and takes 0.6 s, or 36 frames, so the shift at
             // frame 45 lands while it runs. The first move lasts 120 frames and outlives it.
             return two(act::moveBy(2.0, {30, 0}), pulse());
         },
     .events = {{20, Event::MoveToLater}, {45, Event::Shift}}},
    {.name = "taken_over_by_a_sequence",
     .make =
         [] {
             // Here the second move begins inside a running sequence, 0.3 s in, and not through a
             // new runAction call.
             return two(act::moveBy(2.0, {30, 0}),
                        act::seq(act::delay(0.3), act::moveTo(0.5, {-10, 25})));
         }},
    {.name = "rescaled_mid_pulse",
     .make = [] { return one(pulse()); },
     .frames = 200,
     .events = {{17, Event::Rescale}, {70, Event::Rescale}}},
    {.name = "stopped",
     .make =
         [] {
             // Frame 33 is 0.55 s in, just inside the second leg of the pulse. The move lasts 180
             // frames, so it has to carry on undisturbed through the remaining frames of the case.
             return two(pulse(), act::moveBy(3.0, {10, 10}));
         },
     .events = {{33, Event::StopFirst}}},
    {.name = "away_and_back",
     .make =
         [] {
             // The node misses 35 frames the first time and a single one the second. That leaves
             // 204 stepped frames, or 3.4 s, enough for the two-second move to finish after the
             // return.
             return two(pulse(), act::moveTo(2.0, {-20, 8}));
         },
     .frames = 240,
     .events =
         {{25, Event::Leave}, {60, Event::Return}, {100, Event::Leave}, {101, Event::Return}}},
    {.name = "eased_and_jumping",
     .make =
         [] {
             return two(act::easeBackOut(act::moveTo(0.8, {40, 0})),
                        act::jumpBy(0.9, {0, 0}, 12, 3));
         }},
    {.name = "nested_sequence",
     .make =
         [] {
             return one(act::repeatForever(act::seq(
                 act::seq(act::scaleTo(0.25, 1.5f), act::delay(0.05)), act::scaleTo(0.25, 1))));
         },
     .frames = 200,
     .dts = kUneven},
    // Large values keep every bit of the progress in the float written to the node.
    {.name = "far_moves",
     .make =
         [] {
             return two(act::moveBy(0.7, {1e6f, -3e5f}), act::moveTo(5.0 / 3.0, {7e5f, 2e6f}));
         },
     .dts = kUneven},
    {.name = "large_scales_and_turns",
     .make =
         [] {
             return two(
                 act::repeatForever(act::seq(act::scaleTo(0.3, 5e4f), act::scaleTo(0.7, -3e4f))),
                 act::rotateBy(1.1, 1e6f));
         },
     .frames = 200,
     .dts = kUneven},
    {.name = "tiny_and_huge",
     .make =
         [] {
             // The scale is over within the first frame. The move covers about 1e9 * 1e-12 = 0.001
             // in its one second, which still shows in a float near 3.
             return two(act::scaleTo(1e-7, 3), act::moveBy(1e12, {1e9f, 0}));
         },
     .frames = 60},
};

// The same actions stepped by hand, in start order; a finished one is stopped and dropped.
class ByHand {
public:
    // The node is borrowed and must outlive this object.
    explicit ByHand(Node* node) : node_(node) {}
    // Starts the action at once and returns a plain pointer to it. The pointer survives growth of
    // the vector, but dangles once frame() or stop() has dropped the action.
    engine::Action* start(ActionPtr a) {
        a->start(node_);
        running_.push_back(std::move(a));
        return running_.back().get();
    }
    // Empties the slot instead of erasing it, so the others keep their order. The argument must
    // not be null, since null would match a slot already emptied.
    void stop(engine::Action* a) {
        for (auto& r : running_) {
            if (r.get() == a) {
                r->stop();
                r.reset();
            }
        }
    }
    // Start order matters: two moves add to the same position, and float sums taken in another
    // order may round differently. advance() returning true means finished, and the action is then
    // stopped and released in that same frame.
    void frame(double dt) {
        for (auto& r : running_) {
            if (r && r->advance(dt)) {
                r->stop();
                r.reset();
            }
        }
    }

private:
    Node* node_;
    std::vector<ActionPtr> running_;
};

// Comparing bits tells -0 from 0, which == on floats does not.
uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class LentTweens : public enginetest::EngineTest,
                   public ::testing::WithParamInterface<TweenCase> {};

TEST_P(LentTweens, StepToTheBitsOfTheActionsSteppedByHand) {
    const TweenCase& c = GetParam();
    engine::Layer* layer = runLayer();
    Node* framed = layer->add(Node::create());
    // The hand node is never added to the layer, so only byHand and the events change it. Its
    // owner is declared before byHand and is therefore destroyed after it.
    auto handNode = Node::create();
    Node* hand = handNode.get();
    for (Node* n : {framed, hand}) {
        n->setPosition(3, -4);
        n->setScale(1.25f);
    }
    ByHand byHand(hand);
    std::vector<engine::Action*> firstFramed, firstHand;
    for (ActionPtr& a : c.make()) {
        firstFramed.push_back(framed->runAction(std::move(a)));
    }
    for (ActionPtr& a : c.make()) {
        firstHand.push_back(byHand.start(std::move(a)));
    }
    bool away = false;
    for (int f = 0; f < c.frames; ++f) {
        for (const auto& [at, event] : c.events) {
            if (at != f) {
                continue;
            }
            switch (event) {
                case Event::Shift:
                    for (Node* n : {framed, hand}) {
                        n->setPosition(n->getPosition() + Vec2{1.5f, -2});
                    }
                    break;
                case Event::MoveToLater:
                    framed->runAction(act::moveTo(0.6, {-10, 25}));
                    byHand.start(act::moveTo(0.6, {-10, 25}));
                    break;
                case Event::Rescale:
                    framed->setScale(0.5f, 2);
                    hand->setScale(0.5f, 2);
                    break;
                case Event::StopFirst:
                    // The saved pointer must still be alive here. It is, because the first action
                    // of the case using this event repeats forever.
                    framed->stopAction(firstFramed[0]);
                    byHand.stop(firstHand[0]);
                    break;
                case Event::Leave:
                    // Called directly, so the node stays a child of the layer and only its running
                    // state changes. The director keeps stepping meanwhile.
                    framed->onExit();
                    away = true;
                    break;
                case Event::Return:
                    // The event comes before the step, so the frame of the return already counts
                    // for both nodes, as the frame of leaving counts for neither.
                    framed->onEnter();
                    away = false;
                    break;
                case Event::None:
                    break;
            }
        }
        const double dt = c.dts[static_cast<size_t>(f) % c.dts.size()];
        director()->step(dt);
        // An absent node's actions are expected to get no time, so the hand-stepped ones are held
        // as well.
        if (!away) {
            byHand.frame(dt);
        }
        // Checked after each frame with ASSERT, so a case stops at the first frame that differs
        // instead of reporting everything that follows from it.
        ASSERT_EQ(bits(framed->getPositionX()), bits(hand->getPositionX())) << "frame " << f;
        ASSERT_EQ(bits(framed->getPositionY()), bits(hand->getPositionY())) << "frame " << f;
        ASSERT_EQ(bits(framed->getScaleX()), bits(hand->getScaleX())) << "frame " << f;
        ASSERT_EQ(bits(framed->getScaleY()), bits(hand->getScaleY())) << "frame " << f;
        ASSERT_EQ(bits(framed->getRotation()), bits(hand->getRotation())) << "frame " << f;
        ASSERT_EQ(framed->isVisible(), hand->isVisible()) << "frame " << f;
    }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, LentTweens, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The bound a lent tween stops at is the least clock whose local time reaches the limit, in the
// arithmetic the tree itself uses, and none is found for nonsense.
TEST(TweenBound, IsTheLeastClockWhoseLocalTimeReachesTheLimit) {
    // The values include sums that must round, a negative offset, subnormals, and limits at or
    // below zero, such as a duration of 5e-7 less 1e-6 gives.
    const double offsets[] = {0.0, 0.5, 1.0 / 3.0, 7.25, 1e6 + 0.1, 123456.789, -3.0, 1e-310};
    const double limits[] = {0.5 - 1e-6, 1.0 / 3.0 - 1e-6, 1e-7, 2.0, 1e5 - 1e-6, 0.0, -5e-7,
                             4e-320};
    for (double offset : offsets) {
        for (double limit : limits) {
            const double c = engine::Tween::clockReaching(offset, limit);
            EXPECT_GE(c - offset, limit) << offset << " " << limit;
            // Together the two checks pin c as the least clock. For offset 0.5 and limit 2.0 that
            // is 2.5: the double just below it gives a local time just under 2.
            const double below = std::nextafter(c, -1e300);
            EXPECT_LT(below - offset, limit) << offset << " " << limit;
        }
    }
    // EXPECT_EQ also requires that kNoClock is not itself a NaN, which would equal nothing.
    EXPECT_EQ(engine::Tween::clockReaching(0.5, std::nan("")), engine::Tween::kNoClock);
    EXPECT_EQ(engine::Tween::clockReaching(std::nan(""), 1.0), engine::Tween::kNoClock);
}

// A step applies its progress without testing it: below the bound the local time stays under the
// duration, where the rounded quotient is always below 1.
TEST(TweenBound, KeepsTheProgressBelowOne) {
    const double durations[] = {
        0.5,      1.0 / 3.0, 1e-7, 2.0,    3e10, 1e12, 1e15,     1e300,     4e-320,
        1.5e-323, 1e308,     1.0,  0.0625, 7.0,  1e-6, 1.000001, 0x1p-1000, 0x1.fffffffffffffp+1};
    const double offsets[] = {0.0, 0.5, 1.0 / 3.0, 7.25, 1e6 + 0.1, 123456.789};
    for (double d : durations) {
        // The double just below d gives the largest quotient that must stay under 1. For the last
        // duration, whose mantissa is all ones, it rounds to the largest double below 1.
        const double x = std::nextafter(d, 0.0);
        EXPECT_LT(x / d, 1.0) << d;
        for (double offset : offsets) {
            // For long durations the 1e-6 is lost in rounding: doubles near 1e12 are about 1.2e-4
            // apart, so the limit equals d itself and the local time may come right up to it.
            const double until = engine::Tween::clockReaching(offset, d - 1e-6);
            if (until == engine::Tween::kNoClock) {
                continue;
            }
            // The last clock before the bound stands for all earlier ones, since neither the
            // subtraction nor the division by a positive d can decrease as the clock grows.
            const double last = std::nextafter(until, -1e300);
            EXPECT_LT((last - offset) / d, 1.0) << d << " " << offset;
        }
    }
}

}  // namespace

// A move whose way on an axis is nothing leaves the node on that axis exactly where it is, the
// sign of a zero included, on every frame, whoever steps it: the offset is -0 * t there.
class ZeroWay : public enginetest::EngineTest {};
// -0 + -0 is -0, but -0 + 0 is +0, so an offset of plain zero would flip the sign of x. signbit is
// used because == treats both zeros as equal.
TEST_F(ZeroWay, LeavesTheAxisAsItIsOnEveryFrame) {
    engine::Layer* layer = runLayer();
    Node* lent = layer->add(Node::create());
    Node* byHand = layer->add(Node::create());
    lent->setPosition(-0.0f, 5);
    byHand->setPosition(-0.0f, 5);
    lent->runAction(act::moveBy(1, {-0.0f, 30}));
    ActionPtr hand = act::moveBy(1, {-0.0f, 30});
    hand->start(byHand);
    // Sixty frames make up the one second of the move, and the last pass looks at the node after
    // its end.
    for (int frame = 1; frame <= 61; ++frame) {
        frames(1);
        hand->advance(enginetest::kFrame);
        SCOPED_TRACE(frame);
        EXPECT_TRUE(std::signbit(lent->getPositionX()));
        EXPECT_TRUE(std::signbit(byHand->getPositionX()));
    }
    EXPECT_FLOAT_EQ(lent->getPositionY(), 35);
}
