/*
 * Holds the constant tables that drive the dress-up scene: what each category shows and saves, how
 * its panel moves, and in what order the categories are walked. The building code takes a step
 * from an order table, finds the category's row through row() and places sprites by the points
 * given here. Those points are in design units, and the building code multiplies them by the
 * scene's factors. The order tables decide drawing order and log order, while the enum's order
 * decides where a row is stored.
 */
#include "dressup/dressup_catalogue.h"

#include "app/game_state.h"

namespace dressup {

namespace {

// Used when six of the categories open and again when any category pages back. Dress alone opens
// with the arrow one point lower, at 170.559, so after paging forward and back its arrow rests one
// point higher than at first.
constexpr engine::Vec2 kNextArrowPlace{726.437f, 171.559f};
// Shared by every row but Tail, whose pulse is 0.1 smaller at both ends, in line with its smaller
// page scale of 0.5.
constexpr panel_items::Pulse kPulse{.first = 0.5f, .final = 0.6f};

}  // namespace

// Rows must stand in the order of the Category enum, because the array is indexed by the enum's
// value and the category field is not consulted for it. A row out of place would give one category
// the images, saved key and unlock flag of another. Each %d takes an item number, so item 3 of
// Hair uses "DressupHair 3_Penal.png" in the panel and "DressupHair 3_Use.png" on the character.
const std::array<CategoryRow, kCategoryCount> kCatalogue{{
    {.category = Category::Hair,
     .buttonImage = "Hair Button.png",
     .panelPattern = "DressupHair %d_Penal.png",
     .usePattern = "DressupHair %d_Use.png",
     .usePosition = {412.952f, 802.523f},
     .savedKey = "hair",
     .unlockFlag = &gs::get_free_hair_video,
     .buttonStart = {-1500, 470},
     .buttonPlace = {70, 606.844f},
     .buttonZ = 10,
     .openLog = "Main hair_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.7f,
     .pulse = kPulse,
     .nextArrowOnOpen = kNextArrowPlace},
    {.category = Category::Dress,
     .buttonImage = "Top Button.png",
     .panelPattern = "Top %d_Penal.png",
     .usePattern = "Top %d_Use.png",
     .usePosition = {420.939f, 668.743f},
     .savedKey = "dress",
     .unlockFlag = &gs::get_free_dress_video,
     .buttonStart = {-1500, 750},
     .buttonPlace = {70, 820},
     .buttonZ = 10,
     .openLog = "Main dress_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.7f,
     .pulse = kPulse,
     .nextArrowOnOpen = {726.437f, 170.559f}},
    {.category = Category::Earring,
     .buttonImage = "Earings Button.png",
     .panelPattern = "Dressupearing %d_Penal.png",
     .usePattern = "Dressupearings %d_Use.png",
     .usePosition = {410.955f, 792.539f},
     .savedKey = "earing",
     .unlockFlag = &gs::get_free_earing_video,
     .buttonStart = {-1500, 600},
     .buttonPlace = {70, 713.669f},
     .buttonZ = 10,
     .openLog = "Main earing_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.7f,
     .pulse = kPulse,
     .nextArrowOnOpen = kNextArrowPlace},
    {.category = Category::Necklace,
     .buttonImage = "Necklace Button.png",
     .panelPattern = "Dressupnecklace %d_Penal.png",
     .usePattern = "DressupNecklace %d_Use.png",
     .usePosition = {418.942f, 734.634f},
     .savedKey = "neckless",
     .unlockFlag = &gs::get_free_neckless_video,
     .buttonStart = {-1500, 340},
     .buttonPlace = {70, 494.030f},
     .buttonZ = 0,  // above the background, below everything at order 10
     .openLog = "Main neckless_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.7f,
     .pulse = kPulse,
     .nextArrowOnOpen = kNextArrowPlace},
    {.category = Category::Bracelet,
     .buttonImage = "Bracelet Button.png",
     .panelPattern = "Braclate %d_Penal.png",
     .usePattern = "Braclate %d_Use.png",
     .usePosition = {272.183f, 526.975f},
     .savedKey = "braclate",
     .unlockFlag = &gs::get_free_Braclate_video,
     .buttonStart = {-1500, 210},
     .buttonPlace = {70, 384.210f},
     .buttonZ = 10,
     .openLog = "Main Braclate_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.7f,
     .pulse = kPulse,
     .nextArrowOnOpen = kNextArrowPlace},
    {.category = Category::Prop,
     .buttonImage = "Prop Button.png",
     .panelPattern = "Prop %d_Penal.png",
     .usePattern = "Prop %d_Use.png",
     .usePosition = {591.659f, 747.613f},
     .savedKey = "prop",
     .unlockFlag = &gs::get_free_prop_video,
     .buttonStart = {-1500, 80},
     .buttonPlace = {70, 276.387f},
     .buttonZ = 10,
     .openLog = "Main shoes_btn",
     .pageScaleOnOpen = 0.7f,
     .pageScaleAfterArrow = 0.6f,
     .pulse = kPulse,
     .nextArrowOnOpen = kNextArrowPlace},
    {.category = Category::Tail,
     .buttonImage = "Tail Button.png",
     .panelPattern = "Tail %d_Penal.png",
     .usePattern = "Tail %d_Use.png",
     .usePosition = {438.904f, 310.335f},
     .savedKey = "tail",
     .unlockFlag = &gs::get_free_tail_video,
     .buttonStart = {-1500, 80},
     .buttonPlace = {69, 170},
     .buttonZ = 10,
     .openLog = "Main shoes_btn",
     .pageScaleOnOpen = 0.5f,
     .pageScaleAfterArrow = 0.5f,
     .pulse = {.first = 0.4f, .final = 0.5f},
     .nextArrowOnOpen = kNextArrowPlace},
}};

// These sprites share one draw order, so the order of adding decides what covers what: hair goes
// over the dress and the necklace, and the tail over all the others.
const std::array<Step, kCategoryCount> kUseSpriteOrder{{
    {.category = Category::Dress},
    {.category = Category::Necklace},
    {.category = Category::Hair},
    {.category = Category::Earring},
    {.category = Category::Bracelet, .logBefore = "D5"},
    {.category = Category::Prop},
    {.category = Category::Tail},
}};

// The places come from the rows, so this order affects overlap and the log alone. The scene writes
// D6 before this walk and D9 after it, which keeps D7 and D8 in sequence.
const std::array<Step, kCategoryCount> kCategoryButtonOrder{{
    {.category = Category::Dress},
    {.category = Category::Earring},
    {.category = Category::Hair, .logBefore = "D7"},
    {.category = Category::Necklace},
    {.category = Category::Bracelet},
    {.category = Category::Prop, .logBefore = "D8"},
    {.category = Category::Tail},
}};

// Items are stored by category index, so reordering this walk changes creation and log order but
// not where an item is found. D10 follows the last of the ten dress items, not the first.
const std::array<Step, kCategoryCount> kPanelItemOrder{{
    {.category = Category::Hair},
    {.category = Category::Dress, .logAfter = "D10"},
    {.category = Category::Earring},
    {.category = Category::Necklace},
    {.category = Category::Bracelet, .logAfter = "D11"},
    {.category = Category::Prop},
    {.category = Category::Tail},
}};

// Walked after the whole item walk, so D12 comes after D11.
const std::array<Step, kCategoryCount> kLockMarkerOrder{{
    {.category = Category::Hair, .logBefore = "D12"},
    {.category = Category::Dress},
    {.category = Category::Earring},
    {.category = Category::Necklace, .logAfter = "D13"},
    {.category = Category::Bracelet},
    {.category = Category::Prop},
    {.category = Category::Tail},
}};

// Every category must appear here: the markers of one left out would not be parked after its
// unlock. No log lines are written on this walk, so plain categories are enough.
const std::array<Category, kCategoryCount> kLockOpenOrder{
    Category::Dress,   Category::Hair,     Category::Bracelet, Category::Prop,
    Category::Earring, Category::Necklace, Category::Tail,
};

// Slot 1 is index 0. Items 2 and 7 both sit at {715, 650}, and scale decides which is seen. The
// gaps are uneven (105, 120, 130, 120), so a slot cannot be worked out from a fixed step.
const std::array<engine::Vec2, panel_items::kPageSize> kSlots{{
    {715, 755},
    {715, 650},
    {715, 530},
    {715, 400},
    {715, 280},
}};

// An arrow at x = 1500 is parked to the right, away from the slots. After opening or paging back,
// only the next arrow is in place; after paging forward, only the previous one is, which suits a
// panel of two pages. The slide lasts as long as kPageWait, 0.5 s, so with a longer slide the
// items would begin to scale while the arrows still move.
const SidePanelLayout kSidePanel{
    .panelStart = {1500, 520},
    .panelScale = 1.2f,
    .panelOpen = {700, 500},
    .nextStart = {1500, 150},
    .previousStart = {1500, 905},
    .arrowScale = 1,
    .previousOnOpen = {1500, 820},
    .onNext = {.next = {1500, 170}, .previous = {716, 839.461f}},
    .onPrevious = {.next = kNextArrowPlace, .previous = {1500, 820}},
    .slideSeconds = 0.5,
    .nextSound = "click.mp3",
    .previousSound = "tap_sound.mp3",
    .z = 10,
};

}  // namespace dressup
