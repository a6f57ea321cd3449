/*
 * Holds the fixed tables that place and move the makeup scene's down panel buttons, side panel
 * items and lock markers, plus one lookup that chooses between two of them. Rows of kSlots and
 * kAwayOnOpen are found by subscript with the index of a category, so their order is part of their
 * meaning and a compile-time check near the end guards it. The two row-change tables are searched
 * by the new row number instead. awayRow looks through the exceptions first and falls back to the
 * leaving category's own row.
 */
#include "makeup/makeup_panels.h"

namespace makeup {

using C = Category;

// applyRowChange subscripts this table with the row number minus one, so row r has to stand at
// position r - 1. The order inside places counts too: leavingTo of a RowChange is matched to it by
// position.
constexpr std::array<DownRow, kRowCount> kDownRows{{
    {.row = 1,
     .places = {{{C::Lens, {150, 101.674f}},
                 {C::EyeLash, {381.004f, 132.623f}},
                 {C::EyeShadow, {624.604f, 126.633f}}}}},
    {.row = 2,
     .places =
         {{{C::Hair, {150, 101.674f}}, {C::Lips, {380, 132.623f}}, {C::Blusher, {650, 126.633f}}}}},
    {.row = 3,
     .places = {{{C::Eyebrow, {150, 101}}, {C::Earring, {380, 101}}, {C::Necklace, {620, 126}}}}},
}};

// Searched with the value tool_row_ has after the step. Going from row 1 to 2 finds the first
// entry: lens, eye lash and eye shadow go to x -1500, -370 and -650, and row 2 takes its places.
// Reaching row 3 sends the next button to x 7350.422, far outside the 768 wide design space.
constexpr std::array<RowChange, 2> kRowNextChanges{{
    {.newRow = 2,
     .button = RowButton::Back,
     .buttonTo = {40, 280},
     .leavingRow = 1,
     .leavingTo = {{{-1500, 200}, {-370, 230}, {-650, 200}}},
     .arrivingRow = 2},
    {.newRow = 3,
     .button = RowButton::Next,
     .buttonTo = {7350.422f, 280},
     .leavingRow = 2,
     .leavingTo = {{{-1500, 200}, {-3800, 230}, {-6500, 200}}},
     .arrivingRow = 3},
}};

// Row 2 is a target here as well as in kRowNextChanges, but with other moves: row 3 is the one
// that leaves, towards positive x, and the next button returns to x 725.422.
constexpr std::array<RowChange, 2> kRowBackChanges{{
    {.newRow = 2,
     .button = RowButton::Next,
     .buttonTo = {725.422f, 280},
     .leavingRow = 3,
     .leavingTo = {{{1500, 101}, {3800, 101}, {6200, 126}}},
     .arrivingRow = 2},
    {.newRow = 1,
     .button = RowButton::Back,
     .buttonTo = {-40, 280},
     .leavingRow = 2,
     .leavingTo = {{{1500, 200}, {3700, 230}, {6500, 200}}},
     .arrivingRow = 1},
}};

namespace {

// Five slots 115 apart, from 925 down to 465. A category that needs a slightly different height
// spells out its own five values, so an edit here moves every table entry that names this array.
constexpr std::array<float, kPageSize> kSlotsY{925, 810, 695, 580, 465};
// Shared, like the array below, by blusher, eyebrow, earring and necklace; changing one value
// moves the leave point of all four.
constexpr std::array<float, kPageSize> kLateLeaveY{790, 650, 518, 376, 248};
constexpr std::array<float, kPageSize> kLateBackLeaveY{730, 620, 500, 370, 260};

}  // namespace

// Position i of an array stands for item i + 1 on page 1 and item i + 6 on page 2. Hair item 7,
// for example, sits at y 800 on page 2 and leaves to (1500, 650) after the previous arrow.
constexpr std::array<SlotTable, kCategoryCount> kSlots{{
    {.category = C::Lens,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = {810, 710, 610, 510, 410},
     .backLeaveX = 7150,
     .backLeaveY = {925, 810, 695, 580, 580}},
    {.category = C::Hair,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = {915, 800, 685, 570, 455},
     .forwardLeaveY = {780, 680, 580, 480, 380},
     .backLeaveX = 1500,
     .backLeaveY = {800, 650, 524, 390, 265}},
    {.category = C::EyeLash,
     .page1OnOpen = {915, 810, 695, 580, 465},
     .page1OnBack = {915, 810, 695, 580, 465},
     .page2 = {920, 810, 695, 580, 465},
     .forwardLeaveY = {770, 605, 455, 295, 380},
     .backLeaveX = 1500,
     .backLeaveY = {705, 590, 483, 381, 240}},
    {.category = C::EyeShadow,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = {800, 650, 524, 414, 265},
     .backLeaveX = 1500,
     .backLeaveY = {800, 650, 524, 390, 265}},
    {.category = C::Lips,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = {780, 680, 580, 480, 380},
     .backLeaveX = 1500,
     .backLeaveY = {780, 780, 680, 580, 465}},
    {.category = C::Blusher,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = kLateLeaveY,
     .backLeaveX = 1500,
     .backLeaveY = kLateBackLeaveY},
    {.category = C::Eyebrow,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = kLateLeaveY,
     .backLeaveX = 1500,
     .backLeaveY = kLateBackLeaveY},
    {.category = C::Earring,
     .page1OnOpen = kSlotsY,
     .page1OnBack = kSlotsY,
     .page2 = kSlotsY,
     .forwardLeaveY = kLateLeaveY,
     .backLeaveX = 1500,
     .backLeaveY = kLateBackLeaveY},
    {.category = C::Necklace,
     .page1OnOpen = kSlotsY,
     .page1OnBack = {920, 810, 695, 580, 465},
     .page2 = {915, 810, 695, 580, 450},
     .forwardLeaveY = kLateLeaveY,
     .backLeaveX = 1500,
     .backLeaveY = kLateBackLeaveY},
}};

namespace {

// One height for each of items 1 to 10. This array and the next differ in the last value alone, so
// item 10 goes to 510 here and to 465 there.
constexpr std::array<float, kItemCount> kAwayY510{810, 710, 610, 510, 410, 310, 810, 710, 610, 510};
constexpr std::array<float, kItemCount> kAwayY465{810, 710, 610, 510, 410, 310, 810, 710, 610, 465};
// Hair items jump back to their start points in the parking column.
constexpr std::array<float, kItemCount> kHairParkY{770, 605, 580, 480, 380,
                                                   280, 780, 680, 580, 580};

}  // namespace

// Hair is the one row here that jumps. The eye lash row slides, unless kAwayExceptions replaces it
// for the category that opens.
constexpr std::array<AwayRow, kCategoryCount> kAwayOnOpen{{
    {.category = C::Lens,
     .motion = Motion::Slide,
     .y = {810, 710, 610, 510, 510, 810, 710, 610, 510, 510}},
    {.category = C::Hair, .motion = Motion::Jump, .y = kHairParkY},
    {.category = C::EyeLash, .motion = Motion::Slide, .y = kAwayY510},
    {.category = C::EyeShadow, .motion = Motion::Slide, .y = kAwayY510},
    {.category = C::Lips, .motion = Motion::Slide, .y = kAwayY465},
    {.category = C::Blusher, .motion = Motion::Slide, .y = kAwayY510},
    {.category = C::Eyebrow, .motion = Motion::Slide, .y = kAwayY465},
    {.category = C::Earring, .motion = Motion::Slide, .y = kAwayY465},
    {.category = C::Necklace, .motion = Motion::Slide, .y = kAwayY465},
}};

// When hair opens, the eye lash items jump to the hair points instead of sliding.
constexpr std::array<AwayException, 1> kAwayExceptions{{
    {.opening = C::Hair, .away = {.category = C::EyeLash, .motion = Motion::Jump, .y = kHairParkY}},
}};

// Both categories must match for an exception: (Hair, EyeLash) gives the jump to the hair points,
// while (Lips, EyeLash) gives the sliding default row. The returned reference points into a static
// table, so it stays valid for the whole run.
const AwayRow& awayRow(Category opening, Category leaving) {
    for (const AwayException& e : kAwayExceptions) {
        if (e.opening == opening && e.away.category == leaving) {
            return e.away;
        }
    }
    return kAwayOnOpen[static_cast<size_t>(index(leaving))];
}

// Two swapped rows would still compile and would send one category's items to another's points, so
// the order is checked here. The check does not cover kDownRows, whose order has to be kept by
// hand.
static_assert(
    [] {
        for (int i = 0; i < kCategoryCount; ++i) {
            if (index(kSlots[static_cast<size_t>(i)].category) != i ||
                index(kAwayOnOpen[static_cast<size_t>(i)].category) != i) {
                return false;
            }
        }
        return true;
    }(),
    "slot and away rows follow the Category order");

}  // namespace makeup
