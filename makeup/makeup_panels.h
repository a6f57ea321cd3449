#pragma once
// Where the makeup scene's panels put things: the down panel's three rows of category buttons
// with the jumps of a row change, the side panel's slots per category with the points items
// leave to on a page change, the parking points of the other categories when one opens, and the
// side panel and arrow moves. All points are design points.
#include <array>

#include "app/side_panel.h"
#include "engine/geometry.h"
#include "makeup/makeup_catalogue.h"

namespace makeup {

// ---- down panel ---------------------------------------------------------------------------

inline constexpr int kRowCount = 3;
inline constexpr int kButtonsPerRow = 3;

struct RowPlace {
    Category category;
    engine::Vec2 position;
};

// Row r (1 to 3) with its left, middle and right buttons.
struct DownRow {
    int row;
    std::array<RowPlace, kButtonsPerRow> places;
};
extern const std::array<DownRow, kRowCount> kDownRows;

enum class RowButton { Next, Back };

// What jumps when `tool_row` takes the value `newRow`: one row button, the buttons of the row
// that leaves (left, middle, right) and the buttons of the row that arrives, to its places.
struct RowChange {
    int newRow;
    RowButton button;
    engine::Vec2 buttonTo;
    int leavingRow;
    std::array<engine::Vec2, kButtonsPerRow> leavingTo;
    int arrivingRow;
};
// After the row next button; after the row back button. Any other new value moves nothing.
extern const std::array<RowChange, 2> kRowNextChanges;
extern const std::array<RowChange, 2> kRowBackChanges;

inline constexpr engine::Vec2 kRowNextStart{725.422f, 280.335f};
inline constexpr engine::Vec2 kRowBackStart{-40, 280.335f};
inline constexpr engine::Vec2 kDownPanelPosition{384.998f, 89.694f};

// ---- side panel ---------------------------------------------------------------------------
// Categories are passed to the shared side panel as their index (makeup::index).

inline constexpr float kSlotX = 715;

// Slot y values (slots 1 to 5, top to bottom) and the points items leave to on a page change.
struct SlotTable {
    Category category;
    std::array<float, kPageSize> page1OnOpen;    // items 1-5 when the category opens
    std::array<float, kPageSize> page1OnBack;    // items 1-5 after the previous arrow
    std::array<float, kPageSize> page2;          // items 6-10 and lock markers 1-5
    std::array<float, kPageSize> forwardLeaveY;  // items 1-5 after the next arrow, x kParkingX
    float backLeaveX;                            // items 6-10 after the previous arrow
    std::array<float, kPageSize> backLeaveY;
};
// Indexed by Category.
extern const std::array<SlotTable, kCategoryCount> kSlots;
// Lock markers leave to this x (at their page 2 slot y) after the previous arrow.
inline constexpr float kMarkerBackLeaveX = 7150;

enum class Motion { Slide, Jump };

// Where the ten items of a category go when another category opens.
struct AwayRow {
    Category category;
    Motion motion;
    std::array<float, kItemCount> y;  // at x kParkingX
};
// Indexed by Category.
extern const std::array<AwayRow, kCategoryCount> kAwayOnOpen;
// A category whose items go elsewhere when one particular category opens.
struct AwayException {
    Category opening;
    AwayRow away;
};
extern const std::array<AwayException, 1> kAwayExceptions;
// The away row of `leaving` when `opening` opens.
const AwayRow& awayRow(Category opening, Category leaving);

// Lock markers of every other category jump here when a category opens.
inline constexpr engine::Vec2 kMarkerAwayOnOpen{1500, 710};

// The side panel and its arrows: start places outside the screen, the panel's place once a
// category is open, and where the arrows slide on an opening and after each arrow.
inline constexpr SidePanelLayout kSidePanel{
    .panelStart = {1500, 510},
    .panelScale = 1.1f,
    .panelOpen = {700, 680},
    .nextStart = {1500, 130},
    .previousStart = {1500, 900},
    .arrowScale = 0.8f,
    .previousOnOpen = {1500, 980},
    .onNext = {.next = {1500, 170}, .previous = {716, 983}},
    .onPrevious = {.next = {726.437f, 365}, .previous = {1500, 983}},
    .slideSeconds = 0.5,
    .nextSound = "click.mp3",
    .previousSound = "click.mp3",
    .z = 0,
};
// Where the next arrow slides when a category opens (the same for every category).
inline constexpr engine::Vec2 kNextArrowOnOpen{725.437f, 365};

inline constexpr double kItemSlideSeconds = 0.8;  // panel items and lock markers
inline constexpr double kOpenPauseSeconds = 0.7;  // input off after a category opens

}  // namespace makeup
