// The dress-up side panel in motion: category buttons open their category (log, sound, turn,
// input pause, panel and arrows, items growing and shrinking on time), the arrows turn pages
// both ways, and the unbounded page counter after quick double taps.
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/panel_items.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/settings_store.h"
#include "tests/dressup/dressup_fixture.h"

namespace dressup_test {
namespace {

constexpr engine::Vec2 kPanelOpen{700, 500};
constexpr engine::Vec2 kNextAway{1500, 170};
constexpr engine::Vec2 kPreviousShown{716, 839.461f};
constexpr engine::Vec2 kPreviousAway{1500, 820};
constexpr engine::Vec2 kNextShown{726.437f, 171.559f};

class DressupPanelTest : public DressupFixture {
protected:
    bool inputOn() const {
        return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }
    void expectPage(Category c, int page, float scale) {
        for (int n = 1; n <= 10; ++n) {
            const bool shown = (n <= 5) == (page == 1);
            expectScale(item(c, n), shown ? scale : 0.0f,
                        std::string(nameOf(c)) + " item " + std::to_string(n));
        }
        for (int k = 1; k <= 5; ++k) {
            expectScale(marker(c, k), page == 2 ? scale : 0.0f, "marker " + std::to_string(k));
        }
    }
    void expectArrows(engine::Vec2 next, engine::Vec2 previous) {
        expectAt(dp()->sidePanel().nextArrow(), next, "next arrow");
        expectAt(dp()->sidePanel().previousArrow(), previous, "previous arrow");
    }
};

class EveryCategoryTest : public DressupPanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCategoryTest, OpensWithLogSoundTurnPauseAndItsFirstPageOnTime) {
    const Category c = categoryAt(GetParam());
    const dressup::CategoryRow& row = dressup::row(c);
    settleButtons();
    const size_t from = mark();
    d().touchDown(0, centreOf(*dp()->categoryButton(c)));
    EXPECT_EQ(countLog(row.openLog, from), 1);
    EXPECT_EQ(countEffect("tap_sound.mp3", from), 1);
    EXPECT_TRUE(dp()->isOpen(c));
    EXPECT_EQ(dp()->panel_page(), 0);
    EXPECT_FALSE(inputOn());
    d().touchUp(0, centreOf(*dp()->categoryButton(c)));

    d().wait(0.5);
    EXPECT_NEAR(dp()->categoryButton(c)->getRotation(), -360, 1e-3);
    expectAt(dp()->sidePanel().panel(), kPanelOpen, "side panel");
    expectArrows(row.nextArrowOnOpen, kPreviousAway);
    // Items 1 to 5 wait 0.8 s, then grow over 0.5 s; input comes back at 1 s.
    d().wait(0.25);
    expectScale(item(c, 1), 0, "still waiting");
    d().wait(0.25);
    EXPECT_TRUE(inputOn());
    EXPECT_GT(item(c, 1)->getScaleX(), 0);
    EXPECT_LT(item(c, 1)->getScaleX(), row.pageScaleOnOpen);
    d().wait(0.35);
    expectPage(c, 1, row.pageScaleOnOpen);
    // The button of the open category does nothing, not even a sound.
    const size_t again = mark();
    tapNode(dp()->categoryButton(c));
    EXPECT_EQ(countEffect("tap_sound.mp3", again), 0);
    EXPECT_EQ(countLog(row.openLog, again), 0);
    EXPECT_TRUE(inputOn());
}

INSTANTIATE_TEST_SUITE_P(Dressup, EveryCategoryTest, ::testing::Range(0, dressup::kCategoryCount),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(nameOf(categoryAt(p.param)));
                         });

TEST_F(DressupPanelTest, OpeningAnotherCategoryShrinksTheOldOneAndShowsPageOne) {
    openCategory(Category::Dress);
    nextPage();
    expectPage(Category::Dress, 2, 0.7f);
    tapNode(dp()->categoryButton(Category::Prop));
    EXPECT_TRUE(dp()->isOpen(Category::Prop));
    EXPECT_FALSE(dp()->isOpen(Category::Dress));
    EXPECT_EQ(dp()->panel_page(), 0);
    // The old category keeps its scale for 0.5 s, then shrinks over 0.5 s.
    d().wait(0.45);
    expectScale(item(Category::Dress, 6), 0.7f, "dress 6 still shown");
    d().wait(1.0);
    expectPage(Category::Dress, 2, 0);
    expectPage(Category::Prop, 1, 0.7f);
    expectArrows(kNextShown, kPreviousAway);
}

TEST_F(DressupPanelTest, ArrowsTurnPagesBothWaysWithoutPausingInput) {
    openCategory(Category::Hair);
    const size_t from = mark();
    tapNode(dp()->sidePanel().nextArrow());
    EXPECT_EQ(dp()->panel_page(), 1);
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_TRUE(inputOn());
    // For 0.5 s the old page keeps its scale and still answers.
    d().wait(0.4);
    expectPage(Category::Hair, 1, 0.7f);
    d().wait(0.7);
    expectPage(Category::Hair, 2, 0.7f);
    expectArrows(kNextAway, kPreviousShown);

    const size_t back = mark();
    previousPage();
    EXPECT_EQ(dp()->panel_page(), 0);
    EXPECT_EQ(countEffect("tap_sound.mp3", back), 1);
    expectPage(Category::Hair, 1, 0.7f);
    expectArrows(kNextShown, kPreviousAway);
}

// Prop shows at 0.7 when opened and at 0.6 once an arrow brought a page in; tail at 0.5.
TEST_F(DressupPanelTest, PageScalesAfterAnArrowDifferForPropAndTail) {
    openCategory(Category::Prop);
    expectPage(Category::Prop, 1, 0.7f);
    nextPage();
    expectPage(Category::Prop, 2, 0.6f);
    previousPage();
    expectPage(Category::Prop, 1, 0.6f);

    tapNode(dp()->categoryButton(Category::Tail));
    d().wait(1.4);
    expectPage(Category::Tail, 1, 0.5f);
    nextPage();
    expectPage(Category::Tail, 2, 0.5f);
}

// A quick second tap on the next arrow before it has left: the counter goes to 2, no page
// changes a second time, and both arrows end exactly where the arrows' rules send them.
TEST_F(DressupPanelTest, QuickDoubleTapOnNextCountsTwoAndArrowsEndOnTheirPlaces) {
    openCategory(Category::Earring);
    d().tap(centreOf(*dp()->sidePanel().nextArrow()));
    // Two frames later the arrow is still well inside the panel.
    ASSERT_LT(dp()->sidePanel().nextArrow()->getPositionX(), 800);
    d().tap(centreOf(*dp()->sidePanel().nextArrow()));
    EXPECT_EQ(dp()->panel_page(), 2);
    d().wait(1.1);
    expectArrows(kNextAway, kPreviousShown);
    expectPage(Category::Earring, 2, 0.7f);  // the first tap's page change only

    // Single taps now move the counter between 1 and 2 and change no page.
    previousPage();
    EXPECT_EQ(dp()->panel_page(), 1);
    expectPage(Category::Earring, 2, 0.7f);
    expectArrows(kNextShown, kPreviousAway);
    nextPage();
    EXPECT_EQ(dp()->panel_page(), 2);
    expectPage(Category::Earring, 2, 0.7f);

    // A quick second tap on the previous arrow brings it down to 0: page 1 shows again.
    d().tap(centreOf(*dp()->sidePanel().previousArrow()));
    d().tap(centreOf(*dp()->sidePanel().previousArrow()));
    EXPECT_EQ(dp()->panel_page(), 0);
    d().wait(1.1);
    expectPage(Category::Earring, 1, 0.7f);
    expectArrows(kNextShown, kPreviousAway);

    // Opening another category starts the counter again.
    tapNode(dp()->categoryButton(Category::Tail));
    EXPECT_EQ(dp()->panel_page(), 0);
}

// Between 0.5 s and 1 s after an arrow both pages of a slot are partly scaled: one tap hits
// both items, page 1's first (free: put on, celebration), then page 2's (locked: a video).
TEST_F(DressupPanelTest, ATapDuringThePageChangeHitsBothItemsOfTheSlotPageOneFirst) {
    openCategory(Category::Hair);
    d().tap(centreOf(*dp()->sidePanel().nextArrow()));
    d().wait(0.75);
    const float one = item(Category::Hair, 1)->getScaleX();
    const float six = item(Category::Hair, 6)->getScaleX();
    ASSERT_GT(one, 0);
    ASSERT_LT(one, 0.7f);
    ASSERT_GT(six, 0);
    ASSERT_LT(six, 0.7f);

    const size_t from = mark();
    d().tap(centreOf(*item(Category::Hair, 1)));
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(countLog("Main sidepanel_hair", from), 2);
    EXPECT_EQ(countLog("videos6", from), 1);
    EXPECT_EQ(gs::get_free_hair_video, 1);
    EXPECT_EQ(dp()->useSprite(Category::Hair)->getImage(), "DressupHair 1_Use.png");
    EXPECT_FALSE(inputOn());  // the celebration of item 1
    // Page 1 reacts first: its celebration's line comes before page 2's video request.
    std::vector<std::string> reactions;
    for (const std::string& t : d().logTexts(from)) {
        if (t == "case1" || t == "case2" || t == "case3" || t == "videos6") {
            reactions.push_back(t == "videos6" ? t : "case");
        }
    }
    EXPECT_EQ(reactions, (std::vector<std::string>{"case", "videos6"}));
}

// An item tapped in the second half of a page change pulses while its page shrinks away; the
// shrink has the last word, so the item ends at 0 under the other page and a later tap on that
// slot reaches only the item that shows there.
struct HiddenPulseCase {
    const char* name;
    Category category;
    bool unlocked;  // the category's key is true (page 2 is free)
    bool back;      // the page change is the previous arrow from page 2
    int tapped;     // tapped while its page leaves
    int shown;      // the item of the other page in the same slot
};

class HiddenPulseTest : public DressupPanelTest,
                        public ::testing::WithParamInterface<HiddenPulseCase> {};

TEST_P(HiddenPulseTest, AnItemTappedAsItsPageLeavesEndsHiddenAndAnswersNoTap) {
    const HiddenPulseCase& c = GetParam();
    const dressup::CategoryRow& row = dressup::row(c.category);
    if (c.unlocked) {
        engine::SettingsStore::getInstance()->setBoolForKey(row.savedKey, true);
    }
    openCategory(c.category);
    if (c.back) {
        nextPage();
    }
    const engine::Node* arrow =
        c.back ? dp()->sidePanel().previousArrow() : dp()->sidePanel().nextArrow();
    d().tap(centreOf(*arrow));
    d().wait(0.75);
    const engine::Vec2 slot = centreOf(*item(c.category, c.shown));
    ASSERT_GT(item(c.category, c.tapped)->getScaleX(), 0) << "still shrinking";
    size_t from = mark();
    d().tap(centreOf(*item(c.category, c.tapped)));
    ASSERT_EQ(countEffect("texture_change.mp3", from), c.unlocked ? 2 : 1);

    // Pulse, shrink and the celebration's pause are long over.
    d().wait(1.5);
    expectScale(item(c.category, c.tapped), 0, "tapped item");
    // (With the category free the tap put the shown item on too: it keeps its pulse's scale.)
    expectScale(item(c.category, c.shown), c.unlocked ? row.pulse.final : row.pageScaleAfterArrow,
                "item shown in its slot");
    from = mark();
    d().tap(slot);
    d().frames(1);
    const std::string tappedImage = panel_items::itemImage(row.usePattern, c.tapped);
    const std::string shownImage = panel_items::itemImage(row.usePattern, c.shown);
    if (c.unlocked) {
        EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
        EXPECT_EQ(dp()->useSprite(c.category)->getImage(), shownImage);
    } else {
        EXPECT_EQ(countEffect("texture_change.mp3", from), 0) << "the hidden item went on";
        EXPECT_EQ(countLog("videos" + std::to_string(c.shown), from), 1);
        EXPECT_EQ(dp()->useSprite(c.category)->getImage(), tappedImage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dressup, HiddenPulseTest,
    ::testing::Values(HiddenPulseCase{"LockedBraceletPageForward", Category::Bracelet, false, false,
                                      4, 9},
                      HiddenPulseCase{"FreeHairPageBack", Category::Hair, true, true, 6, 1}),
    [](const ::testing::TestParamInfo<HiddenPulseCase>& p) { return std::string(p.param.name); });

TEST_F(DressupPanelTest, TapsDuringTheOpeningPauseReachNothing) {
    settleButtons();
    tapNode(dp()->categoryButton(Category::Dress));
    const size_t from = mark();
    d().wait(0.3);
    tapNode(dp()->categoryButton(Category::Hair));
    d().back();
    EXPECT_FALSE(dp()->isOpen(Category::Hair));
    EXPECT_EQ(countEffect("tap_sound.mp3", from), 0);
    EXPECT_EQ(d().sceneName(), "Dressup_playarea");
    d().wait(0.8);
    tapNode(dp()->categoryButton(Category::Hair));
    EXPECT_TRUE(dp()->isOpen(Category::Hair));
}

TEST_F(DressupPanelTest, BackKeyDuringASlideLeavesForTheActivitySelection) {
    openCategory(Category::Bracelet);
    d().tap(centreOf(*dp()->sidePanel().nextArrow()));
    d().back();
    d().frames(1);
    EXPECT_EQ(d().sceneName(), "level_screen");
    EXPECT_TRUE(inputOn());
    d().wait(1);
}

// Each button answers while it is still sliding in, on its current box.
TEST_F(DressupPanelTest, AButtonStillSlidingInOpensItsCategory) {
    const engine::Node* tail = dp()->categoryButton(Category::Tail);
    while (centreOf(*tail).x <= 0) {
        d().frames(1);
    }
    ASSERT_LT(tail->getPositionX(), 60);
    d().tap(centreOf(*tail));
    EXPECT_TRUE(dp()->isOpen(Category::Tail));
}

}  // namespace
}  // namespace dressup_test
