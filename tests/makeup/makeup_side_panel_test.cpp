// The side panel: a category button opens its category (the side panel, the arrows, its first
// page sliding in and every other category leaving), and the arrows page between items 1-5 and
// items 6-10 with their lock markers.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/sprite.h"
#include "tests/makeup/makeup_fixture.h"

namespace makeup_test {
namespace {

using C = Category;

std::string itemName(C c, int n) {
    return std::string(nameOf(c)) + " item " + std::to_string(n);
}

// Where item n of `leaving` waits after `opening` opened.
engine::Vec2 awayPoint(C opening, C leaving, int n) {
    static const float kHair[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
    static const float kLens[] = {810, 710, 610, 510, 510, 810, 710, 610, 510, 510};
    static const float kCommon[] = {810, 710, 610, 510, 410, 310, 810, 710, 610};
    if (leaving == C::Hair || (leaving == C::EyeLash && opening == C::Hair)) {
        return {1500, kHair[n - 1]};
    }
    if (leaving == C::Lens) {
        return {1500, kLens[n - 1]};
    }
    if (n < 10) {
        return {1500, kCommon[n - 1]};
    }
    const bool at510 = leaving == C::EyeLash || leaving == C::EyeShadow || leaving == C::Blusher;
    return {1500, at510 ? 510.f : 465.f};
}

// Page 1 slot y of item n when c opens.
// Start y of panel items 1 to 10 in the parking column at x 1500.
float startY(C c, int n) {
    static const float kLensHair[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
    static const float kEyeLash[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
    static const float kLips[] = {780, 680, 580, 480, 380, 280, 780, 680, 580, 580};
    static const float kOthers[] = {780, 680, 580, 480, 380, 280, 780, 680, 580, 480};
    const float* ys = c == C::Lens || c == C::Hair ? kLensHair
                      : c == C::EyeLash            ? kEyeLash
                      : c == C::Lips               ? kLips
                                                   : kOthers;
    return ys[n - 1];
}

float openSlotY(C c, int n) {
    static const float kSlots[] = {925, 810, 695, 580, 465};
    return c == C::EyeLash && n == 1 ? 915 : kSlots[n - 1];
}

class MakeupSidePanelTest : public MakeupFixture {
protected:
    // Everything that opening c after `before` (null: nothing was open) decides.
    void expectOpened(C c, const C* before) {
        const std::string when =
            std::string(nameOf(c)) + " after " + (before != nullptr ? nameOf(*before) : "nothing");
        SCOPED_TRACE(when);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(mk()->isOpen(categoryAt(i)), categoryAt(i) == c) << nameOf(categoryAt(i));
        }
        EXPECT_EQ(mk()->panel_page(), 0);
        expectAt(mk()->sidePanel(), {700, 680}, "side panel");
        expectAt(mk()->nextArrow(), {725.437f, 365}, "next arrow");
        expectAt(mk()->previousArrow(), {1500, 980}, "previous arrow");
        for (int n = 1; n <= 5; ++n) {
            expectAt(mk()->panelItem(c, n), {715, openSlotY(c, n)}, itemName(c, n));
        }
        for (int n = 6; n <= 10; ++n) {
            // Not moved by the opening: where the last opening of another category sent it.
            const engine::Vec2 parked =
                before != nullptr ? awayPoint(*before, c, n) : engine::Vec2(1500, startY(c, n));
            expectAt(mk()->panelItem(c, n), parked, itemName(c, n));
        }
        for (int i = 0; i < 9; ++i) {
            const C other = categoryAt(i);
            if (other == c) {
                continue;
            }
            for (int n = 1; n <= 10; ++n) {
                expectAt(mk()->panelItem(other, n), awayPoint(c, other, n), itemName(other, n));
            }
            for (int k = 1; k <= 5; ++k) {
                expectAt(mk()->lockMarker(other, k), {1500, 710}, nameOf(other));
            }
        }
    }
};

class OpenFromEveryState : public MakeupSidePanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(OpenFromEveryState, OpensAloneOnPageOneWhateverWasOpenBefore) {
    const C c = categoryAt(GetParam());
    openCategory(c);
    expectOpened(c, nullptr);
    for (int i = 0; i < 9; ++i) {
        const C before = categoryAt(i);
        if (before == c) {
            continue;
        }
        openCategory(before);
        if (i % 2 == 1) {
            nextPage();  // half of the time from the other category's page 2
            ASSERT_EQ(mk()->panel_page(), 1);
        }
        openCategory(c);
        expectOpened(c, &before);
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, OpenFromEveryState, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& p) {
                             std::string name = nameOf(categoryAt(p.param));
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(MakeupSidePanelTest, OpeningPausesInputAndPlaysTheCategorysSound) {
    struct Case {
        C c;
        const char* sound;
    };
    const Case cases[] = {
        {C::Lens, "tap_sound.mp3"}, {C::EyeLash, "tap_sound.mp3"}, {C::EyeShadow, "tap_sound.mp3"},
        {C::Hair, "tap_sound.mp3"}, {C::Lips, "tap_sound.mp3"},    {C::Blusher, "tap_sound.mp3"},
        {C::Eyebrow, "click.mp3"},  {C::Earring, "click.mp3"},     {C::Necklace, "tap_sound.mp3"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(nameOf(k.c));
        showRow(rowOf(k.c));
        const size_t from = mark();
        tapNode(mk()->categoryButton(k.c));
        const auto effects = eventsOf("effect", from);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects.front()->fields["file"], k.sound);
        const auto inputs = eventsOf("input", from);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs.front()->fields["enabled"], false);
        const uint64_t off = inputs.front()->frame;
        d().wait(0.8);
        const auto after = eventsOf("input", from);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after.back()->fields["enabled"], true);
        EXPECT_EQ(after.back()->frame - off, static_cast<uint64_t>(framesIn(0.7)));
    }
}

TEST_F(MakeupSidePanelTest, TheOpenCategorysButtonDoesNothingNotEvenASound) {
    openCategory(C::Lips);
    nextPage();
    const size_t from = mark();
    tapNode(mk()->categoryButton(C::Lips));
    settle();
    EXPECT_TRUE(eventsOf("effect", from).empty());
    EXPECT_TRUE(eventsOf("input", from).empty());
    EXPECT_EQ(mk()->panel_page(), 1);
}

TEST_F(MakeupSidePanelTest, HairItemsJumpWhileTheOthersSlide) {
    openCategory(C::Lens);
    openCategory(C::Hair);
    showRow(1);
    // Opening lens sends hair away at once; eye lash, gone by hair's opening, jumped as well.
    tapNode(mk()->categoryButton(C::Lens));
    d().frames(1);
    expectAt(mk()->panelItem(C::Hair, 1), awayPoint(C::Lens, C::Hair, 1), "hair item 1");
    EXPECT_LT(mk()->panelItem(C::Lens, 1)->getPositionX(), 1500);
    EXPECT_GT(mk()->panelItem(C::Lens, 1)->getPositionX(), 715);
    settle();
    tapNode(mk()->categoryButton(C::EyeLash));
    d().frames(1);
    // Eye lash items slide in while the lens items slide away.
    EXPECT_GT(mk()->panelItem(C::EyeLash, 1)->getPositionX(), 715);
    EXPECT_LT(mk()->panelItem(C::Lens, 1)->getPositionX(), 1500);
    settle();
    showRow(2);
    tapNode(mk()->categoryButton(C::Hair));
    d().frames(1);
    expectAt(mk()->panelItem(C::EyeLash, 1), awayPoint(C::Hair, C::EyeLash, 1), "lash item 1");
    expectAt(mk()->panelItem(C::EyeLash, 10), {1500, 580}, "lash item 10");
}

// Where the arrows send a category's items, written out here rather than taken from the
// scene's own table: y of slots 1 to 5 (x 715) and of the points items leave to.
struct PageRow {
    std::array<float, 5> page1OnBack, page2, forwardLeaveY;
    float backLeaveX;
    std::array<float, 5> backLeaveY;
};
constexpr std::array<float, 5> kSlotY{925, 810, 695, 580, 465};
constexpr std::array<float, 5> kLateForward{790, 650, 518, 376, 248};
constexpr std::array<float, 5> kLateBack{730, 620, 500, 370, 260};
const PageRow kPageRows[] = {
    // lens
    {kSlotY, kSlotY, {810, 710, 610, 510, 410}, 7150, {925, 810, 695, 580, 580}},
    // hair
    {kSlotY, {915, 800, 685, 570, 455}, {780, 680, 580, 480, 380}, 1500, {800, 650, 524, 390, 265}},
    // eye lash
    {{915, 810, 695, 580, 465},
     {920, 810, 695, 580, 465},
     {770, 605, 455, 295, 380},
     1500,
     {705, 590, 483, 381, 240}},
    // eye shadow
    {kSlotY, kSlotY, {800, 650, 524, 414, 265}, 1500, {800, 650, 524, 390, 265}},
    // lips
    {kSlotY, kSlotY, {780, 680, 580, 480, 380}, 1500, {780, 780, 680, 580, 465}},
    // blusher, eyebrow, earring
    {kSlotY, kSlotY, kLateForward, 1500, kLateBack},
    {kSlotY, kSlotY, kLateForward, 1500, kLateBack},
    {kSlotY, kSlotY, kLateForward, 1500, kLateBack},
    // necklace
    {{920, 810, 695, 580, 465}, {915, 810, 695, 580, 450}, kLateForward, 1500, kLateBack},
};

class PagingTest : public MakeupSidePanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(PagingTest, ArrowsSwapTheTwoPagesOfTheOpenCategory) {
    const C c = categoryAt(GetParam());
    const PageRow& slots = kPageRows[GetParam()];
    openCategory(c);

    size_t from = mark();
    nextPage();
    EXPECT_EQ(mk()->panel_page(), 1);
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_TRUE(eventsOf("input", from).empty()) << "arrows do not pause input";
    expectAt(mk()->nextArrow(), {1500, 170}, "next arrow");
    expectAt(mk()->previousArrow(), {716, 983}, "previous arrow");
    for (int k = 1; k <= 5; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        expectAt(mk()->panelItem(c, k + 5), {715, slots.page2[i]}, itemName(c, k + 5));
        expectAt(mk()->lockMarker(c, k), {715, slots.page2[i]}, "marker");
        expectAt(mk()->panelItem(c, k), {1500, slots.forwardLeaveY[i]}, itemName(c, k));
    }

    from = mark();
    previousPage();
    EXPECT_EQ(mk()->panel_page(), 0);
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    expectAt(mk()->previousArrow(), {1500, 983}, "previous arrow");
    expectAt(mk()->nextArrow(), {726.437f, 365}, "next arrow");
    for (int k = 1; k <= 5; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        expectAt(mk()->panelItem(c, k + 5), {slots.backLeaveX, slots.backLeaveY[i]},
                 itemName(c, k + 5));
        expectAt(mk()->lockMarker(c, k), {7150, slots.page2[i]}, "marker");
        expectAt(mk()->panelItem(c, k), {715, slots.page1OnBack[i]}, itemName(c, k));
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, PagingTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& p) {
                             std::string name = nameOf(categoryAt(p.param));
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(MakeupSidePanelTest, SlotTablesKeepTheirOddPlaces) {
    struct Spot {
        C c;
        bool forward;
        int item;
        engine::Vec2 at;
    };
    // Points of the table that look like slips but are what the panel does.
    const Spot spots[] = {
        {C::Lens, false, 6, {7150, 925}},    {C::Lens, false, 10, {7150, 580}},
        {C::EyeLash, true, 3, {1500, 455}},  {C::EyeLash, true, 5, {1500, 380}},
        {C::EyeLash, true, 6, {715, 920}},   {C::Hair, true, 10, {715, 455}},
        {C::Necklace, true, 10, {715, 450}}, {C::Lips, false, 7, {1500, 780}},
        {C::Necklace, false, 1, {715, 920}}, {C::EyeShadow, true, 4, {1500, 414}},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(itemName(s.c, s.item));
        again();
        openCategory(s.c);
        nextPage();
        if (!s.forward) {
            previousPage();
        }
        expectAt(mk()->panelItem(s.c, s.item), s.at, "spot");
    }
}

TEST_F(MakeupSidePanelTest, ASecondQuickNextArrowRaisesThePageCounterAndMovesNoItem) {
    openCategory(C::Blusher);
    const engine::Vec2 arrow = centreOf(*mk()->nextArrow());
    for (int i = 0; i < 2; ++i) {  // the second before the arrow has moved at all
        d().touchDown(0, arrow);
        d().touchUp(0, arrow);
    }
    settle();
    EXPECT_EQ(mk()->panel_page(), 2);
    // Page 2 shows from the first tap.
    expectAt(mk()->panelItem(C::Blusher, 6), {715, 925}, "item 6");
    // From now on the arrows only move themselves.
    previousPage();
    EXPECT_EQ(mk()->panel_page(), 1);
    expectAt(mk()->panelItem(C::Blusher, 6), {715, 925}, "item 6 after previous");
    expectAt(mk()->panelItem(C::Blusher, 1), {1500, 790}, "item 1 after previous");
    nextPage();
    EXPECT_EQ(mk()->panel_page(), 2);
    expectAt(mk()->panelItem(C::Blusher, 6), {715, 925}, "item 6 after next");
    // Opening a category starts again from page 1.
    showRow(3);
    openCategory(C::Eyebrow);
    const C before = C::Blusher;
    expectOpened(C::Eyebrow, &before);
}

TEST_F(MakeupSidePanelTest, MovesThatFollowQuicklyEndWhereTheLastOneSentThem) {
    openCategory(C::Lens);
    tapNode(mk()->nextArrow());
    // The previous arrow is on the screen before the page has finished sliding.
    d().wait(0.5);
    ASSERT_LT(mk()->panelItem(C::Lens, 1)->getPositionX(), 1500);
    tapNode(mk()->previousArrow());
    settle();
    EXPECT_EQ(mk()->panel_page(), 0);
    for (int k = 1; k <= 5; ++k) {
        expectAt(mk()->panelItem(C::Lens, k), {715, openSlotY(C::Lens, k)}, itemName(C::Lens, k));
        expectAt(mk()->panelItem(C::Lens, k + 5),
                 {7150, kPageRows[0].backLeaveY[static_cast<size_t>(k - 1)]},
                 itemName(C::Lens, k + 5));
    }
    EXPECT_FALSE(mk()->panelItem(C::Lens, 1)->getNumberOfRunningActions() > 0);
}

// A panel item tapped as its page leaves pulses on its way out and still ends in the parking
// column: a later tap on its slot reaches only the item of the page that came in.
TEST_F(MakeupSidePanelTest, AnItemTappedAsItsPageLeavesEndsParkedAndAnswersNoTap) {
    openCategory(C::Lips);
    const engine::Vec2 slot = centreOf(*mk()->panelItem(C::Lips, 4));
    tapNode(mk()->nextArrow());
    const engine::Vec2 leaving = centreOf(*mk()->panelItem(C::Lips, 4));
    ASSERT_LT(leaving.x, 768) << "still on the screen";
    size_t from = mark();
    d().tap(leaving);
    ASSERT_EQ(countEffect("texture_change.mp3", from), 1);
    d().wait(1.5);
    expectAt(mk()->panelItem(C::Lips, 4),
             {makeup::kParkingX, makeup::kSlots[makeup::index(C::Lips)].forwardLeaveY[3]},
             "tapped item");
    from = mark();
    d().tap(slot);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 0);
    EXPECT_EQ(countLog("videos9", from), 1);
    EXPECT_EQ(mk()->useSprite(C::Lips)->getImage(), "Lips-4_Use.png");
}

TEST_F(MakeupSidePanelTest, NodesThatJumpDuringASlideStayWhereTheyJumped) {
    // Page 2 of lens starts sliding in; a category opened on the next frame sends the lens
    // markers to their parking point at once.
    openCategory(C::Lens);
    tapNode(mk()->nextArrow());
    tapNode(mk()->categoryButton(C::EyeShadow));
    settle();
    for (int k = 1; k <= 5; ++k) {
        expectAt(mk()->lockMarker(C::Lens, k), {1500, 710}, "lens marker");
    }
    // Hair items still sliding in when the input pause ends jump away all the same.
    showRow(2);
    tapNode(mk()->categoryButton(C::Hair));
    d().wait(0.7);
    tapNode(mk()->categoryButton(C::Lips));
    settle();
    for (int n = 1; n <= 10; ++n) {
        expectAt(mk()->panelItem(C::Hair, n), awayPoint(C::Lips, C::Hair, n), itemName(C::Hair, n));
    }
}

}  // namespace
}  // namespace makeup_test
