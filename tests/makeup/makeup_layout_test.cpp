// The makeup scene as it is built: every node, its image, place, scale, draw order and tag, and
// the same start look on every visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_panel.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "tests/makeup/makeup_fixture.h"

namespace makeup_test {
namespace {

using C = Category;

// Adds nothing to the shared fixture. It only gives these tests a suite of their own, so the
// helpers they call, such as mk(), d() and expectAt(), are inherited.
class MakeupLayoutTest : public MakeupFixture {};

// What a child of the screen layer shows: a sprite's image, a menu's button image, a screen
// layer's class.
std::string shows(const engine::Node* node) {
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        return sprite->getImage();
    }
    // The emptiness check protects front() below. A menu without children falls through to "?",
    // which then shows up as a mismatch in the compared list instead of stopping the test run.
    if (const auto* menu = dynamic_cast<const engine::Menu*>(node);
        menu != nullptr && !menu->getChildren().empty()) {
        return "menu:" +
               static_cast<const engine::MenuItem*>(menu->getChildren().front().get())->getImage();
    }
    if (dynamic_cast<const Setting_Playarea*>(node) != nullptr) {
        return "Setting_Playarea";
    }
    return "?";
}

// Fills in the first "%d" only, so "Lence %d_Penal.png" with 3 gives "Lence 3_Penal.png". The
// pattern must contain "%d": without it find() returns npos and replace() throws
// std::out_of_range.
std::string numbered(const std::string& pattern, int n) {
    std::string s = pattern;
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
}

// The order matters twice: it is the draw order of the panel items, and entry i must belong to
// categoryAt(i), because the parking test below indexes this list by category.
const std::vector<std::string> kPanelPatterns = {
    "Lence %d_Penal.png",      "Hair %d_Penal.png",   "Eye Lash %d_Penal.png",
    "Eye Shadow %d_Penal.png", "Lip %d_Penal.png",    "Blusher %d_Penal.png",
    "Eye Brow %d_Penal.png",   "Earing %d_Penal.png", "Neckless %d_Penal.png"};

TEST_F(MakeupLayoutTest, DrawsEveryNodeInItsOrderFromBackToFront) {
    // The list is built in ascending z-order: these 25 images, then 90 panel items, 45 lock
    // markers and three single nodes, 163 names in all. The earring worn by the character is
    // missing from this first group because its z-order of 10 puts it near the end.
    std::vector<std::string> expected = {"Makeup_Bg.png",
                                         "makeup_Character.png",
                                         "Eye-Brow-1_Use.png",
                                         "Lence 1_Use.png",
                                         "Eye-Shadow-1_Use.png",
                                         "Eye Lash 1_Use.png",
                                         "Neckless 3_Use.png",
                                         "makeupHair 10_Use.png",
                                         "Lips-1_Use.png",
                                         "Blusher 1_Use.png",
                                         "Penal.png",
                                         "down_panal_next_button.png",
                                         "down_panal_back_button.png",
                                         "Lence-Tool.png",
                                         "Eye-Lash-Tool.png",
                                         "Eye-Shadow-Tool.png",
                                         "Comb-Tool.png",
                                         "Lipstick-tool.png",
                                         "Blusher-Tool-Penal.png",
                                         "Eye-Brow-Tool.png",
                                         "Earing-Tool-Penal.png",
                                         "Neckless-Tool.png",
                                         "Side-Penal.png",
                                         "Next_Arrow.png",
                                         "Prew_Arrow.png"};
    // All ten items of one category come before the first item of the next, so the category is the
    // outer loop.
    for (const std::string& pattern : kPanelPatterns) {
        for (int n = 1; n <= 10; ++n) {
            expected.push_back(numbered(pattern, n));
        }
    }
    // Nine categories with five markers each. They share one image, so this part proves only their
    // number and place in the order; the second half of the test tells them apart by pointer.
    for (int i = 0; i < 45; ++i) {
        expected.emplace_back("getitem_free_1.png");
    }
    // The last three follow by z-order: the settings panel at 5, the earring at 10 and the video
    // button's menu at 100.
    expected.emplace_back("Setting_Playarea");
    expected.emplace_back("Earing 10_Use.png");
    expected.emplace_back("menu:video_ads_button.png");

    std::vector<std::string> drawn;
    for (const engine::Node* child : mk()->sortedChildren()) {
        // Particle systems are left out of the comparison, so adding or moving one does not break
        // this test.
        if (dynamic_cast<const engine::ParticleSystem*>(child) == nullptr) {
            drawn.push_back(shows(child));
        }
    }
    EXPECT_EQ(drawn, expected);

    // The lock markers all look alike; they go in by category in their own order (eyebrow
    // last), markers 1 to 5 each.
    const C markerOrder[] = {C::Lens,    C::Hair,    C::EyeLash,  C::EyeShadow, C::Lips,
                             C::Blusher, C::Earring, C::Necklace, C::Eyebrow};
    std::vector<const engine::Node*> markersDrawn;
    for (const engine::Node* child : mk()->sortedChildren()) {
        // Z-order 1 is what singles out the markers here. Another child given the same z-order
        // would be collected too and fail the count below.
        if (child->getLocalZOrder() == 1) {
            markersDrawn.push_back(child);
        }
    }
    // Must stop the test on a wrong count: with more than 45 entries, i / 5 would run past the
    // nine categories of markerOrder.
    ASSERT_EQ(markersDrawn.size(), 45u);
    for (size_t i = 0; i < markersDrawn.size(); ++i) {
        // Every five entries move on one category. For i = 37, 37 / 5 = 7 picks the necklace and
        // 37 % 5 + 1 = 3 its third marker.
        const C c = markerOrder[i / 5];
        const int k = static_cast<int>(i % 5) + 1;
        EXPECT_EQ(markersDrawn[i], mk()->lockMarker(c, k))
            << "marker " << i << " should be " << nameOf(c) << " " << k;
    }

    EXPECT_EQ(mk()->useSprite(C::Earring)->getLocalZOrder(), 10);
    EXPECT_EQ(mk()->settingsPanel()->getLocalZOrder(), 5);
    // The z-order is read from the parent because the menu, not the button inside it, is the child
    // of the screen layer.
    EXPECT_EQ(mk()->videoButton()->getParent()->getLocalZOrder(), 100);
    EXPECT_EQ(mk()->lockMarker(C::Lens, 1)->getLocalZOrder(), 1);
    EXPECT_EQ(mk()->panelItem(C::Necklace, 10)->getLocalZOrder(), 0);
}

TEST_F(MakeupLayoutTest, PlacesTheFixedNodesAtTheirDesignPoints) {
    expectAt(mk()->background(), {384, 512}, "background");
    expectAt(mk()->character(), {365, 523}, "character");
    expectAt(mk()->downPanel(), {384.998f, 89.694f}, "down panel");
    expectAt(mk()->rowNextButton(), {725.422f, 280.335f}, "row next");
    expectAt(mk()->rowBackButton(), {-40, 280.335f}, "row back");
    // The side panel and both arrows start at x 1500, well to the right of the 768-wide screen,
    // until a category is opened.
    expectAt(mk()->sidePanel(), {1500, 510}, "side panel");
    expectAt(mk()->nextArrow(), {1500, 130}, "next arrow");
    expectAt(mk()->previousArrow(), {1500, 900}, "previous arrow");
    EXPECT_FLOAT_EQ(mk()->sidePanel()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(mk()->sidePanel()->getScaleY(), 1.1f);
    EXPECT_FLOAT_EQ(mk()->nextArrow()->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(mk()->previousArrow()->getScaleY(), 0.8f);

    struct Use {
        C category;
        engine::Vec2 at;
    };
    const Use uses[] = {
        {C::Lens, {363.034f, 665.747f}},     {C::Hair, {365.031f, 566.910f}},
        {C::EyeLash, {363.034f, 679.725f}},  {C::EyeShadow, {370.023f, 674.733f}},
        {C::Lips, {364.032f, 511.002f}},     {C::Blusher, {366.027f, 566.910f}},
        {C::Eyebrow, {363.036f, 734.634f}},  {C::Earring, {372.019f, 537.957f}},
        {C::Necklace, {383.001f, 262.410f}},
    };
    for (const Use& use : uses) {
        expectAt(mk()->useSprite(use.category), use.at, nameOf(use.category));
        EXPECT_FLOAT_EQ(mk()->useSprite(use.category)->getScaleX(), 1);
    }

    // Listed in categoryAt() order. Only lens, eye lash and eye shadow start within the screen's
    // width; hair waits at 1650 and the other five at 1500.
    const engine::Vec2 buttons[] = {{150, 101.674f},      {1650, 200}, {381.004f, 132.623f},
                                    {624.604f, 126.633f}, {1500, 150}, {1500, 150},
                                    {1500, 150},          {1500, 150}, {1500, 150}};
    for (int i = 0; i < 9; ++i) {
        expectAt(mk()->categoryButton(categoryAt(i)), buttons[i], nameOf(categoryAt(i)));
    }
}

TEST_F(MakeupLayoutTest, ParksPanelItemsAndLockMarkersInTheColumnOutsideTheScreen) {
    using Y = std::vector<float>;
    // Start heights of items 1 to 10, item n at index n - 1. Lash differs from lensHair only in
    // item 10 (480, not 580), and lips differs from other in the same item (580, not 480).
    const Y lensHair = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
    const Y lash = {770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
    const Y lips = {780, 680, 580, 480, 380, 280, 780, 680, 580, 580};
    const Y other = {780, 680, 580, 480, 380, 280, 780, 680, 580, 480};
    // Both this table and the scales are indexed by categoryAt(i), so a change to the category
    // order must be made in them as well.
    const Y starts[] = {lensHair, lensHair, lash, other, lips, other, other, other, other};
    const float scales[] = {1, 0.6f, 0.8f, 0.7f, 1, 1, 1, 1, 0.5f};
    for (int i = 0; i < 9; ++i) {
        const C c = categoryAt(i);
        for (int n = 1; n <= 10; ++n) {
            const engine::Sprite* item = mk()->panelItem(c, n);
            const std::string what = std::string(nameOf(c)) + " item " + std::to_string(n);
            EXPECT_EQ(item->getImage(), numbered(kPanelPatterns[static_cast<size_t>(i)], n));
            expectAt(item, {1500, starts[i][static_cast<size_t>(n - 1)]}, what);
            EXPECT_FLOAT_EQ(item->getScaleX(), scales[i]) << what;
            EXPECT_FLOAT_EQ(item->getScaleY(), scales[i]) << what;
        }
        // Marker k goes with item k + 5. These heights equal those of items 6 to 10 for lens, hair
        // and lips, but elsewhere item 10 starts at 480 while marker 5 is still at 580.
        const float markerY[] = {280, 780, 680, 580, 580};
        for (int k = 1; k <= 5; ++k) {
            const engine::Sprite* marker = mk()->lockMarker(c, k);
            expectAt(marker, {1500, markerY[k - 1]}, std::string(nameOf(c)) + " marker");
            // Tags restart at 1 in each category, so a tag alone does not identify a marker.
            EXPECT_EQ(marker->getTag(), k);
        }
    }
    // Item and marker numbers start at 1. Numbers outside 1 to 10 for items, or above 5 for
    // markers, give null.
    EXPECT_EQ(mk()->panelItem(C::Lens, 0), nullptr);
    EXPECT_EQ(mk()->panelItem(C::Lens, 11), nullptr);
    EXPECT_EQ(mk()->lockMarker(C::Lens, 6), nullptr);
}

TEST_F(MakeupLayoutTest, VideoButtonPulsesBetweenAbsoluteScales) {
    engine::MenuItemImage* video = mk()->videoButton();
    EXPECT_EQ(video->getTag(), 1);
    EXPECT_EQ(video->getNormalImage(), "video_ads_button.png");
    EXPECT_EQ(video->getSelectedImage(), "video_ads_button.png");
    expectAt(video->getParent(), {60.431f, 850.251f}, "video menu");
    // The pulse is timed from the frame before the current one. The first call therefore advances
    // 47 frames to reach built + 48, where the scale is 0.9, and 48 more bring it back to 1.0 at
    // built + 96.
    const uint64_t built = d().frame() - 1;
    d().frames(static_cast<int>(built + 48 - d().frame()));
    EXPECT_NEAR(video->getScaleX(), 0.9f, 1e-4f);
    d().frames(48);
    EXPECT_NEAR(video->getScaleY(), 1.0f, 1e-4f);
}

TEST_F(MakeupLayoutTest, TouchesWhereTheSidePanelWillBeDoNothingBeforeACategoryOpens) {
    const size_t from = mark();
    // The first five heights are the page 1 item slots, 365 is the height of the next arrow and
    // 983 that of the previous arrow once a category is open.
    for (const float y : {925.f, 810.f, 695.f, 580.f, 465.f, 365.f, 983.f}) {
        d().tap({715, y});
    }
    EXPECT_TRUE(eventsOf("effect", from).empty());
    EXPECT_EQ(countHost("callRewardedVideo", from), 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(mk()->isOpen(categoryAt(i)));
        // Zero means that no item has been chosen; real item numbers start at 1.
        EXPECT_EQ(mk()->selected_item(categoryAt(i)), 0);
    }
    EXPECT_EQ(mk()->panel_page(), 0);
}

TEST_F(MakeupLayoutTest, ASecondVisitStartsFromTheSameLook) {
    openCategory(C::Lens);
    tapNode(mk()->panelItem(C::Lens, 3));
    settle();
    // Leaving from row 3 gives the later check for row 1 something to prove, as row 1 is also
    // where a first visit starts.
    showRow(3);
    // Makes sure the look really changed; otherwise the checks after the return would pass without
    // any reset.
    ASSERT_EQ(mk()->useSprite(C::Lens)->getImage(), "Lence 3_Use.png");

    d().back();
    d().frames(2);
    ASSERT_EQ(d().sceneName(), "level_screen");
    goTo("Makeup_screen_playarea");
    EXPECT_EQ(mk()->useSprite(C::Lens)->getImage(), "Lence 1_Use.png");
    EXPECT_EQ(mk()->tool_row(), 1);
    EXPECT_FALSE(mk()->isOpen(C::Lens));
    EXPECT_EQ(mk()->selected_item(C::Lens), 0);
    // Item 3 was in its slot at x 715 when the scene was left, so finding it at its parking point
    // shows that positions start afresh too.
    expectAt(mk()->panelItem(C::Lens, 3), {1500, 580}, "lens item 3");
    expectAt(mk()->categoryButton(C::Lens), {150, 101.674f}, "lens button");
    expectAt(mk()->sidePanel(), {1500, 510}, "side panel");
}

}  // namespace
}  // namespace makeup_test
