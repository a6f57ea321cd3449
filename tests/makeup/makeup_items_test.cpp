// Item choice: free items go on the princess with a sound, a pulse and the celebration; locked
// items ask the host for a rewarded video; a reward unlocks the category while the scene runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/game_state.h"
#include "app/panel_items.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "tests/makeup/makeup_fixture.h"

namespace makeup_test {
namespace {

using C = Category;

// Checks what a tap on a makeup item does, from the touch through the event record to the state of
// the scene. Each test runs in the freshly launched process of MakeupFixture: it opens a category,
// takes a mark, taps, and then counts only the sounds, log lines and host calls recorded since
// that mark. Free items, locked items and rewards have tests of their own, and the last tests
// cover leaving the scene early and the shifted touches. A category must be open, and the item's
// page showing, before an item is tapped, because taps go to the node's current centre.
class MakeupItemsTest : public MakeupFixture {
protected:
    // Taps item n of the open category (its page must show) and waits out the celebration.
    void tapItem(C c, int n) {
        tapNode(mk()->panelItem(c, n));
        settle();
    }
    // Reads through the pointer on every call, so a test sees the value as it stands after the
    // last tap.
    static int32_t flag(C c) { return *makeup::row(c).unlockFlag; }
};

// The name final is legal for a member, since the word is only special after a class name or a
// virtual function's declarator.
struct FreeCase {
    C c;
    const char* use;  // the use image of item 4
    float final;      // panel item scale after the pulse
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FreeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FreeCase& k, std::ostream* os) {
    *os << nameOf(k.c);
}

class FreeItemTest : public MakeupItemsTest, public ::testing::WithParamInterface<FreeCase> {};

// Runs once per category. Item 4 is on the first page, so no arrow is needed, and no category
// starts with item 4 on (the start looks are items 1, 3 and 10), so the image check cannot pass
// unless the tap worked.
TEST_P(FreeItemTest, PutsTheItemOnWithSoundPulseAndCelebration) {
    const FreeCase& k = GetParam();
    openCategory(k.c);
    engine::Sprite* use = mk()->useSprite(k.c);
    // Size and position are copied before the tap, so the checks below show that changing the
    // image neither resizes nor moves the sprite.
    const engine::Size canvas = use->getContentSize();
    const engine::Vec2 at = use->getPosition();

    const size_t from = mark();
    tapNode(mk()->panelItem(k.c, 4));
    EXPECT_EQ(mk()->selected_item(k.c), 4);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(use->getImage(), k.use);
    EXPECT_EQ(use->getContentSize().width, canvas.width);
    EXPECT_EQ(use->getContentSize().height, canvas.height);
    expectAt(use, at, "use sprite");
    EXPECT_TRUE(use->isVisible());

    // One of the three celebrations, at the same point whatever was tapped.
    int celebrations = 0;
    // Which celebration runs is left open, so the three counts are added up: a sum of 1 means
    // exactly one ran, 0 none, and 2 or more that they overlapped.
    for (const char* line : {"case1", "case2", "case3"}) {
        celebrations += countLog(line, from);
    }
    EXPECT_EQ(celebrations, 1);
    const engine::ParticleSystem* particle = mk()->lastParticle();
    ASSERT_NE(particle, nullptr);
    expectAt(particle, {358, 560}, "celebration");
    EXPECT_EQ(particle->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(particle->getScaleX(), 1);

    // The pulse is still running right after the tap, so the final scale can only be read once it
    // has ended.
    settle();
    EXPECT_NEAR(mk()->panelItem(k.c, 4)->getScaleX(), k.final, 1e-5f);
    EXPECT_NEAR(mk()->panelItem(k.c, 4)->getScaleY(), k.final, 1e-5f);
    // A free item must leave the unlock flag alone and must not ask the host for a video.
    EXPECT_EQ(flag(k.c), 0);
    EXPECT_EQ(countHost("callRewardedVideo", from), 0);
}

// The last number is the scale at which the pulse ends. It equals the item's start scale except
// for eyebrow and earring, which start at 1 and end at 0.7.
INSTANTIATE_TEST_SUITE_P(Categories, FreeItemTest,
                         ::testing::Values(FreeCase{C::Lens, "Lence 4_Use.png", 1.0f},
                                           FreeCase{C::Hair, "makeupHair 4_Use.png", 0.6f},
                                           FreeCase{C::EyeLash, "Eye Lash 4_Use.png", 0.8f},
                                           FreeCase{C::EyeShadow, "Eye-Shadow-4_Use.png", 0.7f},
                                           FreeCase{C::Lips, "Lips-4_Use.png", 1.0f},
                                           FreeCase{C::Blusher, "Blusher 4_Use.png", 1.0f},
                                           FreeCase{C::Eyebrow, "Eye-Brow-4_Use.png", 0.7f},
                                           FreeCase{C::Earring, "Earing 4_Use.png", 0.7f},
                                           FreeCase{C::Necklace, "Neckless 4_Use.png", 0.5f}),
                         [](const ::testing::TestParamInfo<FreeCase>& p) {
                             std::string name = nameOf(p.param.c);
                             // GoogleTest does not accept spaces in test names, so "eye lash"
                             // becomes "eyelash".
                             std::erase(name, ' ');
                             return name;
                         });

// Necklace items rest at 0.5, shrink to 0.3 in the first 0.2 s and are back at 0.5 after another
// 0.2 s.
TEST_F(MakeupItemsTest, ThePulseGoesThroughItsFirstScale) {
    openCategory(C::Necklace);
    engine::Sprite* item = mk()->panelItem(C::Necklace, 2);
    tapNode(item);  // two frames of the pulse have run after the tap
    // The two frames already run are taken off, so the scale is read exactly at the turning point,
    // where it is lowest.
    d().frames(framesIn(0.2) - 2);
    EXPECT_NEAR(item->getScaleX(), 0.3f, 1e-4f);
    d().frames(framesIn(0.2));
    EXPECT_NEAR(item->getScaleX(), 0.5f, 1e-4f);
}

TEST_F(MakeupItemsTest, EyebrowAndEarringItemsEndSmallerThanBeforeTheirFirstTap) {
    for (const C c : {C::Eyebrow, C::Earring}) {
        SCOPED_TRACE(nameOf(c));
        openCategory(c);
        EXPECT_FLOAT_EQ(mk()->panelItem(c, 1)->getScaleX(), 1.0f);
        tapItem(c, 1);
        EXPECT_NEAR(mk()->panelItem(c, 1)->getScaleX(), 0.7f, 1e-5f);
        // Item 2 keeps its start scale of 1, which shows that the pulse touches only the tapped
        // item.
        EXPECT_FLOAT_EQ(mk()->panelItem(c, 2)->getScaleX(), 1.0f) << "untapped neighbour";
    }
}

// All sound counts here start from the one mark, so they add up over the test: 1, 2, 3 and then 4.
// A tap that is wrongly accepted would push every later count up.
TEST_F(MakeupItemsTest, ASecondFreeTapDuringTheCelebrationIsIgnored) {
    openCategory(C::Lips);
    const size_t from = mark();
    tapNode(mk()->panelItem(C::Lips, 2));
    d().wait(0.5);
    tapNode(mk()->panelItem(C::Lips, 3));  // input is still off
    EXPECT_EQ(mk()->useSprite(C::Lips)->getImage(), "Lips-2_Use.png");
    EXPECT_EQ(mk()->selected_item(C::Lips), 2);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    // 0.5 s and 0.25 s make 0.75 s, just past the 0.7 s pause, with the frames of the taps on top.
    d().wait(0.25);  // 0.7 s after the first tap input is back
    tapNode(mk()->panelItem(C::Lips, 3));
    EXPECT_EQ(mk()->useSprite(C::Lips)->getImage(), "Lips-3_Use.png");
    EXPECT_EQ(countEffect("texture_change.mp3", from), 2);
    // A double tap within one frame: the first tap's pause drops the second.
    settle();
    const engine::Vec2 item4 = centreOf(*mk()->panelItem(C::Lips, 4));
    d().touchDown(0, item4);
    d().touchUp(0, item4);
    // A different touch id makes this a second finger, and no frame is run between the two, so
    // both arrive in the same frame.
    d().touchDown(1, centreOf(*mk()->panelItem(C::Lips, 5)));
    d().frames(1);
    EXPECT_EQ(mk()->useSprite(C::Lips)->getImage(), "Lips-4_Use.png");
    EXPECT_EQ(countEffect("texture_change.mp3", from), 3);
    // The same item again: put on again, with everything.
    settle();
    tapItem(C::Lips, 3);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 4);
}

// Celebration particles are short bursts: each ends and leaves the scene, so put-ons without end
// leave no pile of particle nodes; the scene keeps the latest one.
TEST_F(MakeupItemsTest, CelebrationParticlesEndAndLeaveButTheLatestStays) {
    const auto particles = [this] { return countChildren<engine::ParticleSystem>(mk()); };
    openCategory(C::Lips);
    const int before = particles();
    for (int i = 0; i < 12; ++i) {
        tapItem(C::Lips, 1 + i % 5);
        ASSERT_NE(mk()->lastParticle(), nullptr);
        // Each burst lasts at most 2 s and celebrations come at most once every 0.7 s.
        ASSERT_LE(particles(), before + 4) << "put-on " << i + 1;
    }
    d().wait(3);
    EXPECT_EQ(particles(), before + 1);
    const engine::ParticleSystem* last = mk()->lastParticle();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getParent(), mk());
    EXPECT_TRUE(last->isFinished());
}

TEST_F(MakeupItemsTest, ALockedItemAsksForAVideoAndChangesNothingElse) {
    openCategory(C::EyeShadow);
    // Item 6 is the first one on page two, and the locked items start there.
    nextPage();
    const std::string before = mk()->useSprite(C::EyeShadow)->getImage();
    const size_t from = mark();
    tapNode(mk()->panelItem(C::EyeShadow, 6));
    EXPECT_EQ(countLog("videos6", from), 1);
    EXPECT_EQ(countHost("callRewardedVideo", from), 1);
    // The flag marks the category the video was asked for. The loop below makes sure that no other
    // category is marked with it.
    EXPECT_EQ(flag(C::EyeShadow), 1);
    for (const C other :
         {C::Lens, C::Hair, C::EyeLash, C::Lips, C::Blusher, C::Eyebrow, C::Earring, C::Necklace}) {
        EXPECT_EQ(flag(other), 0) << nameOf(other);
    }
    // The selection follows the tap even though the item is not put on, so selected_item can
    // differ from what the princess wears.
    EXPECT_EQ(mk()->selected_item(C::EyeShadow), 6);
    EXPECT_EQ(mk()->useSprite(C::EyeShadow)->getImage(), before);
    EXPECT_TRUE(eventsOf("effect", from).empty());
    EXPECT_TRUE(eventsOf("input", from).empty());
    // 0.7 is also where a pulse would end, so this is read right after the tap, while a pulse
    // would still be under way.
    EXPECT_NEAR(mk()->panelItem(C::EyeShadow, 6)->getScaleX(), 0.7f, 1e-5f) << "no pulse";
    // Input stayed on: the next tap asks again at once.
    tapNode(mk()->panelItem(C::EyeShadow, 9));
    EXPECT_EQ(countLog("videos9", from), 1);
    EXPECT_EQ(countHost("callRewardedVideo", from), 2);
    EXPECT_EQ(mk()->selected_item(C::EyeShadow), 9);
}

TEST_F(MakeupItemsTest, HairAndEarringStartOnLockedItemsAndShowThem) {
    EXPECT_EQ(mk()->useSprite(C::Hair)->getImage(), "makeupHair 10_Use.png");
    EXPECT_EQ(mk()->useSprite(C::Earring)->getImage(), "Earing 10_Use.png");
    // The start look shows item 10 without unlocking anything: its category is still locked in the
    // panel.
    EXPECT_FALSE(panel_items::unlocked("makeuphair"));
    EXPECT_FALSE(panel_items::unlocked("makeupearing"));
}

struct RewardCase {
    const char* name;
    bool fromOtherThread;
};

void PrintTo(const RewardCase& k, std::ostream* os) {
    *os << k.name;
}

class RewardTest : public MakeupItemsTest, public ::testing::WithParamInterface<RewardCase> {};

// Runs once with the reward arriving on the main thread and once on another thread. The result
// must be the same after a single frame.
TEST_P(RewardTest, UnlocksWhilePageTwoShowsAndItemSixGoesOn) {
    showRow(3);
    openCategory(C::Necklace);
    nextPage();
    tapNode(mk()->panelItem(C::Necklace, 6));
    ASSERT_EQ(flag(C::Necklace), 1);
    // On page two marker 1 stands in the visible column, so its move to (2000, 2000) below is a
    // real change.
    expectAt(mk()->lockMarker(C::Necklace, 1), {715, 915}, "marker 1 on page 2");

    d().reward(GetParam().fromOtherThread);
    // The reward runs on the main thread at the start of the next frame, lock_open later in it.
    d().frames(1);
    // The unlock is also written to the settings store, not just held by the running scene.
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("makeupneckless", false));
    for (int k = 1; k <= 5; ++k) {
        expectAt(mk()->lockMarker(C::Necklace, k), {2000, 2000}, "marker");
    }
    // Other categories keep their markers.
    expectAt(mk()->lockMarker(C::Lens, 1), {1500, 710}, "lens marker");

    // A new mark leaves out the video request made before the reward, so the count of 0 below
    // speaks for this tap alone.
    const size_t from = mark();
    tapNode(mk()->panelItem(C::Necklace, 6));
    EXPECT_EQ(mk()->useSprite(C::Necklace)->getImage(), "Neckless 6_Use.png");
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(countHost("callRewardedVideo", from), 0);

    // The markers stay away even when the arrows send them.
    settle();
    previousPage();
    nextPage();
    for (int k = 1; k <= 5; ++k) {
        expectAt(mk()->lockMarker(C::Necklace, k), {2000, 2000}, "marker after paging");
    }
}

INSTANTIATE_TEST_SUITE_P(Callbacks, RewardTest,
                         ::testing::Values(RewardCase{"MainThread", false},
                                           RewardCase{"OtherThread", true}),
                         [](const ::testing::TestParamInfo<RewardCase>& p) {
                             // These names have no spaces and can be used as they are.
                             return std::string(p.param.name);
                         });

TEST_F(MakeupItemsTest, AnUnlockedCategoryShowsNoMarkersFromTheFirstFrame) {
    engine::SettingsStore::getInstance()->setBoolForKey("makeuplens", true);
    goTo("Makeup_screen_playarea");
    const float parkedMarkerY[] = {280, 780, 680, 580, 580};
    for (int k = 1; k <= 5; ++k) {
        expectAt(mk()->lockMarker(C::Lens, k), {2000, 2000}, "lens marker");
        expectAt(mk()->lockMarker(C::Hair, k), {1500, parkedMarkerY[k - 1]}, "hair marker");
    }
    openCategory(C::Lens);
    // The arrows send the markers to the page 2 slots, but on no frame of the slide (both ways)
    // does one show.
    const auto offScreen = [](const engine::Node* m) {
        const engine::Rect box = m->getBoundingBox();
        return box.minX() > 768 || box.maxX() < 0 || box.minY() > 1024 || box.maxY() < 0;
    };
    for (const engine::Node* arrow : {static_cast<const engine::Node*>(mk()->nextArrow()),
                                      static_cast<const engine::Node*>(mk()->previousArrow())}) {
        tapNode(arrow);
        for (int f = 0; f < framesIn(0.9); ++f) {
            d().frames(1);
            for (int k = 1; k <= 5; ++k) {
                ASSERT_TRUE(offScreen(mk()->lockMarker(C::Lens, k)))
                    << "marker " << k << " at frame " << f << ": "
                    << mk()->lockMarker(C::Lens, k)->getPositionX() << ", "
                    << mk()->lockMarker(C::Lens, k)->getPositionY();
            }
        }
    }
    nextPage();
    tapItem(C::Lens, 8);
    EXPECT_EQ(mk()->useSprite(C::Lens)->getImage(), "Lence 8_Use.png");
}

TEST_F(MakeupItemsTest, TheVideoButtonAsksForAVideoAndPausesInput) {
    const size_t from = mark();
    d().tap(centreOf(*mk()->videoButton()));
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_EQ(countHost("displayVideoAds", from), 1);
    const auto inputs = eventsOf("input", from);
    // Exactly one event, which switches input off. The second one must have come by the time 0.8 s
    // have passed.
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs.front()->fields["enabled"], false);
    d().wait(0.8);
    ASSERT_EQ(eventsOf("input", from).size(), 2u);
}

TEST_F(MakeupItemsTest, TheBackKeyDuringASlideLeavesCleanly) {
    openCategory(C::Blusher);
    // nextPage is not used here because it waits until the slide is over, and the test has to
    // leave in the middle of it.
    tapNode(mk()->nextArrow());  // arrows do not pause input: items are sliding now
    d().back();
    d().frames(2);
    EXPECT_EQ(d().sceneName(), "level_screen");
    // The dispatcher belongs to the director and outlives the scene. If it stayed off, the next
    // screen would take no touches.
    EXPECT_TRUE(engine::Director::getInstance()->getEventDispatcher()->isEnabled());

    // Leaving during the celebration's pause switches input back on as well.
    goTo("Makeup_screen_playarea");
    openCategory(C::Blusher);
    tapNode(mk()->panelItem(C::Blusher, 1));
    // No wait after the tap, so the scene goes away while the celebration still holds input off.
    d().gotoScreen("level_screen");
    d().frames(1);
    EXPECT_TRUE(engine::Director::getInstance()->getEventDispatcher()->isEnabled());
}

// The same point is tapped twice. At first it is 90 above the button's centre and misses. With the
// banner it is moved down by 40, so it lands 50 above the centre and hits.
TEST_F(MakeupItemsTest, UnderABannerTouchesAreMovedDownByForty) {
    // Without a banner a touch 90 above the lens button's centre misses it.
    d().tap({150, 101.674f + 90});
    EXPECT_FALSE(mk()->isOpen(C::Lens));
    // "()F" is the JNI signature of a method that takes nothing and returns a float. The scene is
    // entered again afterwards so that the new answer takes effect.
    d().host().setAnswer("getScaleLevel", "()F", 0.9);
    goTo("Makeup_screen_playarea");
    d().frames(2);
    // Stops here if the host's answer did not arrive, since the tap below would then say nothing
    // about the shift.
    ASSERT_FLOAT_EQ(gs::scale_view, 0.9f);
    d().tap({150, 101.674f + 90});
    EXPECT_TRUE(mk()->isOpen(C::Lens));
}

}  // namespace
}  // namespace makeup_test
