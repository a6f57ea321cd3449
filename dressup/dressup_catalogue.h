#pragma once
// The dress-up catalogue: seven categories of ten items, one row each with everything the scene
// needs of a category: its button, its panel items and use sprite, its saved key and unlock
// flag, and how its side panel opens, pages and pulses. Plus the orders in which the scene builds
// and walks the categories, with the log lines written on the way.
#include <array>
#include <cstdint>

#include "app/panel_items.h"
#include "app/side_panel.h"
#include "engine/geometry.h"

namespace dressup {

// In catalogue order: the order of the panel items, the lock markers and the touch tests.
enum class Category : uint8_t { Hair, Dress, Earring, Necklace, Bracelet, Prop, Tail };

inline constexpr int kCategoryCount = 7;

constexpr int index(Category c) {
    return static_cast<int>(c);
}

struct CategoryRow {
    Category category;
    const char* buttonImage;
    const char* panelPattern;  // panel item n: %d replaced by n
    const char* usePattern;    // use sprite image of item n
    engine::Vec2 usePosition;  // design point
    const char* savedKey;      // boolean: items 6 to 10 free
    int32_t* unlockFlag;       // raised when a locked item is tapped
    // The button slides from its start (left of the screen) to its place when the scene starts.
    engine::Vec2 buttonStart;
    engine::Vec2 buttonPlace;
    int buttonZ;
    const char* openLog;        // written when the button opens the category
    float pageScaleOnOpen;      // items 1-5 when the category opens (absolute)
    float pageScaleAfterArrow;  // the incoming page after an arrow (absolute)
    panel_items::Pulse pulse;   // of a tapped panel item, times the mean design factor
    engine::Vec2 nextArrowOnOpen;
};

// Indexed by Category.
extern const std::array<CategoryRow, kCategoryCount> kCatalogue;

inline const CategoryRow& row(Category c) {
    return kCatalogue[static_cast<size_t>(index(c))];
}

// A category in one of the scene's walks, with the log lines written before and after it.
struct Step {
    Category category;
    const char* logBefore = nullptr;
    const char* logAfter = nullptr;
};
extern const std::array<Step, kCategoryCount> kUseSpriteOrder;
extern const std::array<Step, kCategoryCount> kCategoryButtonOrder;
extern const std::array<Step, kCategoryCount> kPanelItemOrder;
extern const std::array<Step, kCategoryCount> kLockMarkerOrder;
extern const std::array<Category, kCategoryCount> kLockOpenOrder;

// The side panel's five slots (design points), top to bottom; item n and item n + 5 share slot
// n, and lock marker k sits in slot k.
extern const std::array<engine::Vec2, panel_items::kPageSize> kSlots;

// The side panel and its arrows.
extern const SidePanelLayout kSidePanel;

inline constexpr double kButtonSlideSeconds = 0.5;  // category buttons sliding in
inline constexpr double kOpenPauseSeconds = 1.0;    // input off after a category opens
inline constexpr float kButtonTurnDegrees = -360;   // the tapped button turns once anticlockwise
inline constexpr double kButtonTurnSeconds = 0.5;
inline constexpr const char* kOpenSound = "tap_sound.mp3";
// Waits and scale time of the panel items.
inline constexpr double kShowFirstPageWait = 0.8;  // after a category button
inline constexpr double kPageWait = 0.5;           // everything else
inline constexpr double kPageScaleSeconds = 0.5;

}  // namespace dressup
