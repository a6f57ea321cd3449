// The down panel: three rows of category buttons behind the row next and back buttons, with a
// row counter that has no bounds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "tests/makeup/makeup_fixture.h"

namespace makeup_test {
namespace {

using C = Category;

// Row next, row back, then the nine buttons in catalogue order.
using Places = std::array<engine::Vec2, 11>;

// Walks the row buttons of the down panel and compares the position of all eleven nodes with
// tables written out by hand. A table belongs to a route rather than to a row, because buttons
// that are off the panel wait at different points depending on which move sent them there. The
// fixture supplies the scene, the taps and the event marks, while the helpers here read the nodes
// in the same order as the tables, so a position is matched to its node by index alone.
class MakeupRowsTest : public MakeupFixture {
protected:
    // The order must match the columns of the tables: index 0 is the next button, 1 the back
    // button, and 2 to 10 the categories from lens to necklace.
    std::vector<engine::Node*> nodes() {
        std::vector<engine::Node*> all = {mk()->rowNextButton(), mk()->rowBackButton()};
        for (int i = 0; i < 9; ++i) {
            all.push_back(mk()->categoryButton(categoryAt(i)));
        }
        return all;
    }
    // Takes a copy of the positions, so a test can compare a later state with one it recorded
    // itself. The array has exactly as many places as nodes() returns; a longer list would write
    // past its end.
    Places now() {
        Places p{};
        const auto all = nodes();
        for (size_t i = 0; i < all.size(); ++i) {
            p[i] = all[i]->getPosition();
        }
        return p;
    }
    // The index in the message names the column that failed: node 3, for example, is the hair
    // button.
    void expectPlaces(const Places& expected, const std::string& when) {
        const auto all = nodes();
        for (size_t i = 0; i < all.size(); ++i) {
            expectAt(all[i], expected[i], when + ", node " + std::to_string(i));
        }
    }
};

//                         next                  back            lens              hair
//                         eye lash              eye shadow      lips              blusher
//                         eyebrow               earring         necklace
const Places kRow1AtStart = {{{725.422f, 280.335f},
                              {-40, 280.335f},
                              {150, 101.674f},
                              {1650, 200},
                              {381.004f, 132.623f},
                              {624.604f, 126.633f},
                              {1500, 150},
                              {1500, 150},
                              {1500, 150},
                              {1500, 150},
                              {1500, 150}}};
// The last three buttons keep their starting point (1500, 150), since the step from row 1 to row 2
// does not move them.
const Places kRow2FromRow1 = {{{725.422f, 280.335f},
                               {40, 280},
                               {-1500, 200},
                               {150, 101.674f},
                               {-370, 230},
                               {-650, 200},
                               {380, 132.623f},
                               {650, 126.633f},
                               {1500, 150},
                               {1500, 150},
                               {1500, 150}}};
const Places kRow3 = {{{7350.422f, 280},
                       {40, 280},
                       {-1500, 200},
                       {-1500, 200},
                       {-370, 230},
                       {-650, 200},
                       {-3800, 230},
                       {-6500, 200},
                       {150, 101},
                       {380, 101},
                       {620, 126}}};
// Differs from the arrival from row 1 in the third row's buttons, which now wait at x 1500, 3800
// and 6200, and in the y of the next button, 280 instead of 280.335.
const Places kRow2FromRow3 = {{{725.422f, 280},
                               {40, 280},
                               {-1500, 200},
                               {150, 101.674f},
                               {-370, 230},
                               {-650, 200},
                               {380, 132.623f},
                               {650, 126.633f},
                               {1500, 101},
                               {3800, 101},
                               {6200, 126}}};
// Not the same as the starting table: hair, lips and blusher, for example, now wait at (1500,
// 200), (3700, 230) and (6500, 200).
const Places kRow1FromRow2 = {{{725.422f, 280},
                               {-40, 280},
                               {150, 101.674f},
                               {1500, 200},
                               {381.004f, 132.623f},
                               {624.604f, 126.633f},
                               {3700, 230},
                               {6500, 200},
                               {1500, 101},
                               {3800, 101},
                               {6200, 126}}};

TEST_F(MakeupRowsTest, WalksTheThreeRowsBothWaysWithAClickEachTime) {
    expectPlaces(kRow1AtStart, "at start");
    struct Step {
        bool next;
        int row;
        const Places* places;
        const char* when;
    };
    // The order matters, as each step starts from the places the one before left. The last step
    // expects the table for coming from row 3 although it comes from row 1, because the third
    // row's buttons have stayed where the earlier back step sent them.
    const Step steps[] = {
        {true, 2, &kRow2FromRow1, "row 2 from row 1"},
        {true, 3, &kRow3, "row 3"},
        {false, 2, &kRow2FromRow3, "row 2 from row 3"},
        {false, 1, &kRow1FromRow2, "row 1 from row 2"},
        {true, 2, &kRow2FromRow3, "row 2 again, row 3 where it was sent"},
    };
    for (const Step& step : steps) {
        // Marked anew for each step, so the count of one click covers this tap alone.
        const size_t from = mark();
        tapNode(step.next ? mk()->rowNextButton() : mk()->rowBackButton());
        EXPECT_EQ(mk()->tool_row(), step.row) << step.when;
        EXPECT_EQ(countEffect("click.mp3", from), 1) << step.when;
        expectPlaces(*step.places, step.when);
    }
}

TEST_F(MakeupRowsTest, ParkedRowButtonsCannotBeTapped) {
    // Row 1: the back button sits left of the screen; its visible edge does not reach x 0.
    d().tap({1, 280.335f});
    EXPECT_EQ(mk()->tool_row(), 1);
    showRow(3);
    const size_t from = mark();
    // This is where the next button stands in row 2; in row 3 it is at x 7350.422, so the tap
    // finds nothing and the row stays.
    d().tap({725.422f, 280});
    EXPECT_EQ(mk()->tool_row(), 3);
    EXPECT_EQ(countEffect("click.mp3", from), 0);
}

TEST_F(MakeupRowsTest, TheRowCounterGoesPastTheRowsAndOnlyExactValuesMoveButtons) {
    // Recorded before the counter moves, as the reference for both checks around row 1.
    const Places start = now();
    mk()->row_back();  // 0
    mk()->row_back();  // -1
    EXPECT_EQ(mk()->tool_row(), -1);
    expectPlaces(start, "below row 1");
    mk()->row_next();  // 0
    mk()->row_next();  // 1: not a value the next button acts on
    EXPECT_EQ(mk()->tool_row(), 1);
    expectPlaces(start, "back at 1 by the next button");
    // The buttons never left their starting places, so reaching 2 gives the same result as a first
    // step from row 1.
    mk()->row_next();  // 2
    expectPlaces(kRow2FromRow1, "row 2");

    showRow(3);
    const Places row3 = now();
    mk()->row_next();  // 4
    mk()->row_back();  // 3: not a value the back button acts on
    EXPECT_EQ(mk()->tool_row(), 3);
    expectPlaces(row3, "back at 3 by the back button");
    // Here the back button arrives at 2 from 3, a value it does act on, so the buttons move again.
    mk()->row_back();  // 2
    expectPlaces(kRow2FromRow3, "row 2 from 3");
}

TEST_F(MakeupRowsTest, RowChangesLeaveTheOpenCategoryAndTheSidePanelAlone) {
    openCategory(C::EyeShadow);
    std::vector<engine::Vec2> before;
    for (int n = 1; n <= 10; ++n) {
        before.push_back(mk()->panelItem(C::EyeShadow, n)->getPosition());
    }
    const engine::Vec2 panel = mk()->sidePanel()->getPosition();
    // Eye shadow's own button is in row 1, so both rows shown here have it off the panel while its
    // category stays open.
    showRow(3);
    showRow(2);
    EXPECT_TRUE(mk()->isOpen(C::EyeShadow));
    for (int n = 1; n <= 10; ++n) {
        expectAt(mk()->panelItem(C::EyeShadow, n), before[static_cast<size_t>(n - 1)], "item");
    }
    expectAt(mk()->sidePanel(), panel, "side panel");
}

TEST_F(MakeupRowsTest, QuickDoubleTapsOnARowButtonStepOneRowEach) {
    // The next button of row 1 is still there after the jump, at the same place (row 2 keeps
    // it), so a double tap walks to row 3; the third tap finds nothing.
    const engine::Vec2 next = centreOf(*mk()->rowNextButton());
    // No frame runs between these touches, so each tap must find the button where the previous one
    // left it. The point is taken once, and the counter goes 1, 2, 3 before the third tap misses.
    d().touchDown(0, next);
    d().touchUp(0, next);
    d().touchDown(0, next);
    d().touchUp(0, next);
    d().touchDown(0, next);
    d().touchUp(0, next);
    d().frames(1);
    EXPECT_EQ(mk()->tool_row(), 3);
    expectPlaces(kRow3, "after three quick taps");
}

}  // namespace
}  // namespace makeup_test
