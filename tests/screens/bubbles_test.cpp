// The floating bubbles of the activity selection and the dress-up scene: kinds, rise, pulse,
// the pop (newest first, one sound per bubble, animation, park) and the bounded ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/floating_bubbles.h"
#include "dressup/dressup_playarea.h"
#include "engine/sprite.h"
#include "player/scene_query.h"
#include "screens/level_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

// Popped bubbles are parked at (2000, 2000): the park move takes them over from their rise,
// which runs on without moving them.
bool parked(const engine::Sprite* bubble) {
    const engine::Vec2 p = bubble->getPosition();
    const bool offScreen = !player::screenBox(*bubble).intersectsRect({0, 0, 768, 1024});
    return offScreen && p.x >= 1800 && p.y >= 2000;
}

class BubbleFixture : public ScreenFixture {
protected:
    // The bubbles of the running activity selection or dress-up scene.
    const FloatingBubbles& bubbles() const {
        if (auto* level = screen<level_screen>()) {
            return level->bubbles();
        }
        return screen<Dressup_playarea>()->bubbles();
    }
};

// What each screen's bubble kinds do, as the player sees them: a bubble is known by its start.
struct KindExpectation {
    float startX, startY;
    float targetX, targetY;
    float pulse;
    double halfPeriod;
};

struct BubbleScreenCase {
    const char* screen;
    std::array<KindExpectation, 5> kinds;
};

const BubbleScreenCase kBubbleScreens[] = {
    {"level_screen",
     {{{80, -300, 150, 1500, 0.8f, 0.5},
       {150, -350, 200, 1500, 0.8f, 0.5},
       {300, -350, 400, 1500, 0.9f, 0.5},
       {400, -350, 500, 1500, 0.7f, 0.5},
       {700, -350, 600, 1500, 0.8f, 0.5}}}},
    {"Dressup_playarea",
     {{{80, -300, 150, 1500, 0.9f, 0.5},
       {150, -350, 200, 1500, 0.8f, 0.5},
       {300, -350, 400, 1500, 0.8f, 0.5},
       {400, -350, 500, 1500, 0.7f, 0.5},
       {700, -350, 600, 1500, 0.8f, 1.0}}}},
};

class BubbleKindsTest : public BubbleFixture,
                        public ::testing::WithParamInterface<BubbleScreenCase> {};

TEST_P(BubbleKindsTest, EveryHalfSecondABubbleRisesForTenSecondsAndPulses) {
    const BubbleScreenCase& c = GetParam();
    goTo(c.screen);
    const uint64_t built = d().frame() - 1;  // the scene was built between frames
    const uint64_t interval = static_cast<uint64_t>(framesIn(0.5));
    const uint64_t rise = static_cast<uint64_t>(framesIn(10));

    std::map<int, int> kindOf;  // bubble number -> kind, known by its start point
    std::map<int, int> seen;    // kind -> bubbles
    int finishedRises = 0;
    for (int frame = 0; frame < framesIn(24); ++frame) {
        d().frames(1);
        const int count = bubbles().count();
        for (int n = std::max(1, count - FloatingBubbles::kRingSize + 1); n <= count; ++n) {
            const engine::Sprite* node = bubbles().bubble(n);
            ASSERT_NE(node, nullptr) << "bubble " << n;
            const uint64_t made = built + interval * static_cast<uint64_t>(n);
            ASSERT_GE(d().frame(), made) << "bubble " << n << " made early";
            const uint64_t age = d().frame() - made;
            if (age == 0) {
                EXPECT_EQ(node->getTag(), n);
                EXPECT_EQ(node->getOpacity(), 250);
                EXPECT_EQ(node->getImage(), "bubble.png");
                EXPECT_EQ(node->getLocalZOrder(), 0);
                EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
                for (int j = 0; j < 5; ++j) {
                    if (node->getPosition() == engine::Vec2(c.kinds[j].startX, c.kinds[j].startY)) {
                        kindOf[n] = j;
                        ++seen[j];
                    }
                }
                ASSERT_TRUE(kindOf.count(n)) << "bubble " << n << " starts at an unknown point";
            }
            ASSERT_TRUE(kindOf.count(n)) << "bubble " << n << " was not seen being made";
            const KindExpectation& k = c.kinds[kindOf[n]];
            // A straight rise at constant speed, over in 10 s, then it stays.
            const float t = static_cast<float>(std::min(age, rise)) / static_cast<float>(rise);
            EXPECT_NEAR(node->getPositionX(), k.startX + (k.targetX - k.startX) * t, 0.05f)
                << "bubble " << n << " age " << age;
            EXPECT_NEAR(node->getPositionY(), k.startY + (k.targetY - k.startY) * t, 0.05f)
                << "bubble " << n << " age " << age;
            finishedRises += age == rise ? 1 : 0;
            const uint64_t half = static_cast<uint64_t>(framesIn(k.halfPeriod));
            if (age > 0 && age % (2 * half) == half) {
                EXPECT_FLOAT_EQ(node->getScaleX(), k.pulse) << "bubble " << n;
                EXPECT_FLOAT_EQ(node->getScaleY(), k.pulse) << "bubble " << n;
            }
            if (age > 0 && age % (2 * half) == 0) {
                EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f) << "bubble " << n;
            }
        }
    }
    EXPECT_EQ(bubbles().count(), 48);
    EXPECT_EQ(seen.size(), 5u) << "every kind should show up in 48 bubbles";
    EXPECT_GT(finishedRises, 20);
}

INSTANTIATE_TEST_SUITE_P(Screens, BubbleKindsTest, ::testing::ValuesIn(kBubbleScreens),
                         [](const auto& p) { return std::string(p.param.screen); });

class BubblePopTest : public BubbleFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BubblePopTest, EveryBubbleUnderTheFingerPopsNewestFirstWithItsOwnSound) {
    goTo(GetParam());
    d().wait(3);  // bubbles 1 to 6
    ASSERT_GE(bubbles().count(), 6);
    const engine::Vec2 p(600, 120);
    for (int n : {2, 4, 5}) {
        bubbles().bubble(n)->setPosition(p);
    }
    const engine::Vec2 away(1500, -900);
    for (int n : {1, 3, 6}) {
        bubbles().bubble(n)->setPosition(away);
    }
    const size_t from = mark();
    d().touchDown(0, p);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 3);
    EXPECT_EQ(countLog("bubble fuitu", from), 3);
    // Newest first: the last one hit is the oldest of the three.
    EXPECT_EQ(bubbles().lastPopped(), 2);
    d().frames(1);
    d().touchUp(0, p);
    for (int n : {2, 4, 5}) {
        EXPECT_EQ(bubbles().bubble(n)->getImage(), "bubble1.png") << n;
    }
    d().frames(framesIn(0.05));
    for (int n : {2, 4, 5}) {
        EXPECT_EQ(bubbles().bubble(n)->getImage(), "bubble2.png") << n;
        EXPECT_FALSE(parked(bubbles().bubble(n))) << n;
    }
    d().frames(framesIn(0.15));
    for (int n : {2, 4, 5}) {
        EXPECT_TRUE(parked(bubbles().bubble(n))) << n;
    }
    // Parked for good on the park point while the rest of the rise runs out, and still pulsing.
    d().wait(5);
    for (int n : {2, 4, 5}) {
        EXPECT_EQ(bubbles().bubble(n)->getPosition(), FloatingBubbles::kParkPoint) << n;
        EXPECT_NE(bubbles().bubble(n)->getScaleX(), 0.0f);
    }
    // The others rose on untouched.
    for (int n : {1, 3, 6}) {
        EXPECT_EQ(bubbles().bubble(n)->getImage(), "bubble.png") << n;
    }
}

TEST_P(BubblePopTest, ABubbleTappedAgainBeforeItMovesAwayPopsAgain) {
    goTo(GetParam());
    d().wait(1);
    const engine::Vec2 p(600, 120);
    bubbles().bubble(1)->setPosition(p);
    const size_t from = mark();
    d().tap(p);
    d().frames(2);  // 0.067 s after the first pop: not moved yet
    EXPECT_EQ(bubbles().bubble(1)->getImage(), "bubble2.png");
    d().touchDown(0, p);
    // The pop animation starts again.
    EXPECT_EQ(bubbles().bubble(1)->getImage(), "bubble2.png");
    d().frames(1);
    EXPECT_EQ(bubbles().bubble(1)->getImage(), "bubble1.png");
    d().touchUp(0, p);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 2);
    EXPECT_EQ(countLog("bubble fuitu", from), 2);
    // Both park moves run; the bubble ends out of sight.
    d().wait(0.3);
    EXPECT_TRUE(parked(bubbles().bubble(1)));
}

TEST_P(BubblePopTest, ATouchBesideEveryBubblePopsNothing) {
    goTo(GetParam());
    d().wait(4);
    for (int n = 1; n <= bubbles().count(); ++n) {
        bubbles().bubble(n)->setPosition(700, 900);
    }
    const size_t from = mark();
    d().tap({100, 100});
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 0);
    EXPECT_EQ(bubbles().lastPopped(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BubblePopTest,
                         ::testing::Values("level_screen", "Dressup_playarea"),
                         [](const auto& p) { return std::string(p.param); });

// The ring may only take a node over once its bubble can no longer be touched on the screen:
// the oldest bubble still in the ring is always above the screen or parked.
class BubbleRingTest : public BubbleFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BubbleRingTest, NoBubbleThatCanStillBeTouchedLeavesTheRing) {
    goTo(GetParam());
    int checked = 0;
    for (int frame = 0; frame < framesIn(40); ++frame) {
        d().frames(1);
        const int count = bubbles().count();
        if (count < FloatingBubbles::kRingSize) {
            continue;
        }
        const int oldest = count - FloatingBubbles::kRingSize + 1;
        const engine::Sprite* node = bubbles().bubble(oldest);
        ASSERT_NE(node, nullptr);
        const engine::Rect box = player::screenBox(*node);
        ASSERT_GT(box.minY(), 1024) << "bubble " << oldest << " still on the screen";
        ++checked;
        EXPECT_EQ(bubbles().bubble(oldest - 1), nullptr);
    }
    EXPECT_GT(checked, framesIn(20));
    EXPECT_EQ(bubbles().nodeCount(), FloatingBubbles::kRingSize);
}

// A node taken over for a new bubble is drawn as a new node would be: over every older bubble.
TEST_P(BubbleRingTest, NewerBubblesAreDrawnOverOlderOnesAfterTheRingWraps) {
    goTo(GetParam());
    d().wait(13);  // the ring is full
    for (int check = 0; check < 6; ++check) {
        d().wait(7);  // 14 more bubbles each time: the ring wraps again and again
        const int count = bubbles().count();
        ASSERT_GE(count, FloatingBubbles::kRingSize);
        const engine::Node* parent = bubbles().bubble(count)->getParent();
        const auto& drawn = parent->sortedChildren();
        std::vector<int> order;
        for (const engine::Node* child : drawn) {
            for (int n = count - FloatingBubbles::kRingSize + 1; n <= count; ++n) {
                if (child == bubbles().bubble(n)) {
                    order.push_back(n);
                }
            }
        }
        ASSERT_EQ(order.size(), static_cast<size_t>(FloatingBubbles::kRingSize));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "after " << count << " bubbles";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BubbleRingTest,
                         ::testing::Values("level_screen", "Dressup_playarea"),
                         [](const auto& p) { return std::string(p.param); });

size_t runningActions(const engine::Node& node) {
    size_t n = node.getNumberOfRunningActions();
    for (const auto& child : node.getChildren()) {
        n += runningActions(*child);
    }
    return n;
}

size_t nodeCount(const engine::Node& node) {
    size_t n = 1;
    for (const auto& child : node.getChildren()) {
        n += nodeCount(*child);
    }
    return n;
}

TEST_F(BubbleFixture, ThreeHoursOnTheActivitySelectionStayBoundedAndBubblesStillWork) {
    // A banner answer ends the per-frame host query, so the trace stays small.
    d().host().setAnswer("getScaleLevel", "()F", 0.9);
    goTo("level_screen");
    d().wait(20);
    const size_t nodes = nodeCount(*d().scene());
    const size_t actions = runningActions(*d().scene());
    const size_t events = mark();

    d().frames(3 * 3600 * 60 - framesIn(20));

    EXPECT_EQ(bubbles().count(), 3 * 3600 * 2);
    EXPECT_EQ(bubbles().nodeCount(), FloatingBubbles::kRingSize);
    EXPECT_EQ(nodeCount(*d().scene()), nodes);
    EXPECT_LE(runningActions(*d().scene()), actions + 2);
    EXPECT_LT(mark() - events, 100u);

    // The newest bubble still rises.
    const int newest = bubbles().count();
    const float y0 = bubbles().bubble(newest)->getPositionY();
    d().frames(30);
    EXPECT_GT(bubbles().bubble(newest)->getPositionY(), y0 + 50);

    // A bubble on the screen still pops (the touch is corrected down by 40 under a banner).
    int target = 0;
    for (int n = bubbles().count(); n > bubbles().count() - FloatingBubbles::kRingSize; --n) {
        const engine::Vec2 p = bubbles().bubble(n)->getPosition();
        if (p.y > 100 && p.y < 900) {
            target = n;
            break;
        }
    }
    ASSERT_GT(target, 0);
    const engine::Vec2 at = bubbles().bubble(target)->getPosition();
    const size_t from = mark();
    d().tap({at.x, at.y + 40});
    EXPECT_GE(countEffect("Bubble_pop.mp3", from), 1);
    EXPECT_GE(bubbles().lastPopped(), target - FloatingBubbles::kRingSize + 1);
    d().wait(0.3);
    EXPECT_TRUE(parked(bubbles().bubble(target)));
}

}  // namespace
