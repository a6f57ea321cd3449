// The dress-up scene as it is built: its log lines, every node with its image, place, scale and
// draw order, what it schedules, and a second visit that starts from the same look.
#include <algorithm>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings_panel.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "player/scene_query.h"
#include "tests/dressup/dressup_fixture.h"

namespace dressup_test {
namespace {

// SetUp has already launched the game and opened the scene, so each test begins with a newly built
// scene and moves time on by itself.
class DressupLayoutTest : public DressupFixture {};

TEST_F(DressupLayoutTest, BuildWritesItsProgressLinesInOrder) {
    const std::vector<std::string> expected = {
        "Main Dressup",         "D1",  "D2",  "Main lash", "D3",  "D4",
        "Main useitem",         "D5",  "D6",  "D7",        "D8",  "D9",
        "Main panel",           "D10", "D11", "D12",       "D13", "D15",
        "Main Setting_Playarea"};
    const std::vector<std::string> logs = d().logTexts();
    // Earlier screens may have logged before this scene, so the comparison starts at the scene's
    // own first line. From there the 19 lines must follow one another with nothing in between.
    const auto first = std::find(logs.begin(), logs.end(), "Main Dressup");
    ASSERT_NE(first, logs.end());
    // Makes sure enough lines remain, since the copy below would otherwise run past the end of the
    // log.
    ASSERT_GE(static_cast<size_t>(logs.end() - first), expected.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())),
              expected);
}

// Back to front, the scene's own children (bubbles aside): what each shows and its draw order.
TEST_F(DressupLayoutTest, NodesDrawBackToFrontInTheSceneOrder) {
    std::vector<std::string> order;
    for (const engine::Node* child : dp()->sortedChildren()) {
        const std::string image = player::imageOf(*child);
        if (image == "bubble.png") {
            continue;
        }
        // A node without an image is listed by its kind, which is where "menu" and "layer" at the
        // end of the expected list come from.
        order.push_back(image.empty() ? player::kindName(*child) : image);
    }
    // The necklace button comes right after the background, ahead of the character, because its
    // draw order is 0 while the other category buttons have 10.
    std::vector<std::string> expected = {"Dressup_bg.png",
                                         "Necklace Button.png",
                                         "dress_Character.png",
                                         "Eye-Brow-1_Use.png",
                                         "Eye-Shadow-8_Use.png",
                                         "Eye Lash 1_Use.png",
                                         "Blusher 1_Use.png",
                                         "Dressupeyes_Use.png",
                                         "Dressuplips_Use.png",
                                         "Top 1_Use.png",
                                         "DressupNecklace 1_Use.png",
                                         "DressupHair 1_Use.png",
                                         "Dressupearings 1_Use.png",
                                         "Braclate 1_Use.png",
                                         "Prop 1_Use.png",
                                         "Tail 1_Use.png",
                                         "Top Button.png",
                                         "Earings Button.png",
                                         "Hair Button.png",
                                         "Bracelet Button.png",
                                         "Prop Button.png",
                                         "Tail Button.png",
                                         "Side-Penal.png",
                                         "Next_Arrow.png",
                                         "Prew_Arrow.png"};
    // Items are grouped by category in the order of kPanelItemOrder, which need not be the order
    // of the Category values, and run from 1 to 10 within each group.
    for (const dressup::Step& step : dressup::kPanelItemOrder) {
        for (int n = 1; n <= 10; ++n) {
            expected.push_back(panel_items::itemImage(dressup::row(step.category).panelPattern, n));
        }
    }
    // Five markers for each of the seven categories. They share one image, so this list checks
    // their number and place but not which category each belongs to.
    expected.insert(expected.end(), 35, "getitem_free_1.png");
    expected.insert(expected.end(), {"menu", "layer"});  // video button, settings overlay
    EXPECT_EQ(order, expected);
}

TEST_F(DressupLayoutTest, PanelItemsAndMarkersWaitAtScaleZeroInTheirSlots) {
    const float slotY[] = {755, 650, 530, 400, 280};
    for (int i = 0; i < dressup::kCategoryCount; ++i) {
        const Category c = categoryAt(i);
        for (int n = 1; n <= 10; ++n) {
            const std::string what = std::string(nameOf(c)) + " item " + std::to_string(n);
            // Ten items share five slots: (n - 1) % 5 puts item 1 and item 6 both at y 755, and
            // item 8 at slotY[2], which is 530. Page 2 therefore lies exactly over page 1, and
            // marker k stands in the slot of items k and k + 5.
            expectAt(item(c, n), {715, slotY[(n - 1) % 5]}, what);
            expectScale(item(c, n), 0, what);
            EXPECT_EQ(item(c, n)->getLocalZOrder(), 10) << what;
            // Scale 0 leaves the box without width, which is why the taps further down find no
            // item to hit.
            EXPECT_TRUE(item(c, n)->getBoundingBox().size.width == 0) << what;
        }
        for (int k = 1; k <= 5; ++k) {
            expectAt(marker(c, k), {715, slotY[k - 1]}, "marker");
            expectScale(marker(c, k), 0, "marker");
            EXPECT_EQ(marker(c, k)->getImage(), "getitem_free_1.png");
        }
    }
    // Nothing in the slots can be hit: tapping them changes nothing.
    d().wait(0.6);
    const size_t from = mark();
    for (float y : slotY) {
        d().tap({715, y});
    }
    EXPECT_EQ(countEffect("texture_change.mp3", from), 0);
    // Item 6 sits in the first slot, so a tap that reached it while locked would log this line.
    EXPECT_EQ(countLog("videos6", from), 0);
    EXPECT_EQ(dp()->useSprite(Category::Dress)->getImage(), "Top 1_Use.png");
}

TEST_F(DressupLayoutTest, UseSpritesWearItemOneAndFaceSpritesSitOnTheFace) {
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        engine::Sprite* use = dp()->useSprite(row.category);
        EXPECT_EQ(use->getImage(), panel_items::itemImage(row.usePattern, 1));
        expectAt(use, row.usePosition, nameOf(row.category));
        expectScale(use, 1, nameOf(row.category));
    }
    // The array follows the drawing order of the face: eyebrow at 0, eyes at 4 and lips at 5.
    const auto& face = dp()->faceSprites();
    EXPECT_EQ(face[0]->getImage(), "Eye-Brow-1_Use.png");
    expectAt(face[0], {412.952f, 840.461f}, "eyebrow");
    expectScale(face[0], 0.23f, "eyebrow");
    EXPECT_EQ(face[4]->getImage(), "Dressupeyes_Use.png");
    expectScale(face[4], 1, "eyes");
    expectAt(face[5], {411.954f, 788.546f}, "lips");
}

TEST_F(DressupLayoutTest, CategoryButtonsSlideInFromTheLeftInHalfASecond) {
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        // No time has been waited out yet, so the buttons still stand left of the screen's edge at
        // x = 0.
        EXPECT_LT(dp()->categoryButton(row.category)->getPositionX(), 0) << nameOf(row.category);
    }
    d().wait(0.5);
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        expectAt(dp()->categoryButton(row.category), row.buttonPlace, nameOf(row.category));
        // Draw order 0 keeps the necklace button behind the character; the others draw in front of
        // it.
        EXPECT_EQ(dp()->categoryButton(row.category)->getLocalZOrder(),
                  row.category == Category::Necklace ? 0 : 10);
    }
}

TEST_F(DressupLayoutTest, SidePanelArrowsVideoButtonAndOverlay) {
    const SidePanel& panel = dp()->sidePanel();
    // x = 1500 is well past the 768 wide window, so the panel and both arrows are out of sight
    // until a category is opened.
    expectAt(panel.panel(), {1500, 520}, "side panel");
    EXPECT_FLOAT_EQ(panel.panel()->getScaleX(), 1.2f);
    expectAt(panel.nextArrow(), {1500, 150}, "next arrow");
    expectAt(panel.previousArrow(), {1500, 905}, "previous arrow");

    engine::MenuItemImage* video = dp()->videoButton();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getTag(), 1);
    EXPECT_EQ(video->getParent()->getLocalZOrder(), 100);
    // The menu carries the position, not the item inside it, so the place is checked on the
    // parent.
    expectAt(video->getParent(), {200, 820}, "video menu");
    // 550 is above the video menu's 100, so the settings overlay draws over it.
    EXPECT_EQ(dp()->settingsPanel()->getLocalZOrder(), 550);
}

TEST_F(DressupLayoutTest, VideoButtonAsksForAVideoAndPausesInputForEightTenths) {
    d().wait(0.6);
    const size_t from = mark();
    tapNode(dp()->videoButton());
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_EQ(countHost("displayVideoAds", from), 1);
    // The pause begins with the tap itself, before another frame is waited for.
    EXPECT_FALSE(engine::Director::getInstance()->getEventDispatcher()->isEnabled());
    d().wait(0.8);
    EXPECT_TRUE(engine::Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(DressupLayoutTest, SchedulesMoreGamesAfterOneSecondAndABubbleEveryHalfSecond) {
    const size_t from = mark();
    d().wait(0.9);
    EXPECT_EQ(countHost("moreGames", from), 0);
    // At 0.9 s only the bubble due at 0.5 s has come; the next is due at 1.0 s.
    EXPECT_EQ(dp()->bubbles().count(), 1);
    d().wait(0.2);
    EXPECT_EQ(countHost("moreGames", from), 1);
    d().wait(5);
    // Still one call after five more seconds, so moreGames is a single delayed call and not a
    // repeating one.
    EXPECT_EQ(countHost("moreGames", from), 1);
    // About 6.1 s have passed in all, and 6.1 / 0.5 = 12.2 gives twelve bubbles. The test makes no
    // taps, so none is popped on the way.
    EXPECT_EQ(dp()->bubbles().count(), 12);
    EXPECT_TRUE(dp()->isScheduled("lock_open"));
}

TEST_F(DressupLayoutTest, ASecondVisitWearsItemOneAgain) {
    // The flag is a global and not part of the scene, so it is set to a known value before the
    // visit.
    gs::get_free_dress_video = 0;
    openCategory(Category::Dress);
    putOn(Category::Dress, 3);
    EXPECT_EQ(dp()->useSprite(Category::Dress)->getImage(), "Top 3_Use.png");
    d().back();
    // The change back to the level screen needs a frame before the scene's name can be checked.
    d().frames(1);
    ASSERT_EQ(d().sceneName(), "level_screen");
    goTo("Dressup_playarea");
    // dp() looks up the running scene anew, so from here on it means the second visit's scene.
    // Pointers taken during the first visit must not be used.
    EXPECT_EQ(dp()->useSprite(Category::Dress)->getImage(), "Top 1_Use.png");
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        EXPECT_FALSE(dp()->isOpen(row.category));
    }
    EXPECT_EQ(dp()->panel_page(), 0);
}

}  // namespace
}  // namespace dressup_test
