#pragma once
// The makeup catalogue: nine categories of ten items, with their images, the use sprite each
// category keeps on the princess, the saved key and unlock flag of its items 6 to 10, where its
// panel items wait before the side panel opens, and the pulse of a tapped panel item.
#include <array>
#include <cstdint>

#include "app/panel_items.h"
#include "engine/geometry.h"

namespace makeup {

// In catalogue order, which is also the order of the touch tests and of the panel items.
enum class Category : uint8_t {
    Lens,
    Hair,
    EyeLash,
    EyeShadow,
    Lips,
    Blusher,
    Eyebrow,
    Earring,
    Necklace,
};

inline constexpr int kCategoryCount = 9;
// Items 1 to 10 of every category, 1-5 on page 1 and 6-10 on page 2; lock marker k belongs to
// item k + 5: the counts every panel-item category shares.
using panel_items::kItemCount;
using panel_items::kMarkerCount;
using panel_items::kPageSize;

constexpr int index(Category c) {
    return static_cast<int>(c);
}

struct CategoryRow {
    Category category;
    const char* buttonImage;   // category button
    const char* panelPattern;  // panel item n: %d replaced by n
    float panelScale;          // times the design factors
    const char* usePattern;    // use sprite image of item n
    int wornAtStart;           // item the use sprite shows when the scene is built
    engine::Vec2 usePosition;  // design point
    const char* savedKey;      // boolean: items 6 to 10 free
    int32_t* unlockFlag;       // raised when a locked item is tapped
    const char* openSound;     // played when the category button opens the category
};

// Pulse of a tapped free panel item, as multiples of the mean design factor.
struct PulseRow {
    Category category;
    panel_items::Pulse pulse;
};

// Catalogue rows, indexed by Category.
extern const std::array<CategoryRow, kCategoryCount> kCatalogue;
// Pulse scales, indexed by Category.
extern const std::array<PulseRow, kCategoryCount> kPulses;
// Start y of panel items 1 to 10 in the parking column (design x kParkingX), indexed by Category.
extern const std::array<std::array<float, kItemCount>, kCategoryCount> kParkedItemY;
// Start y of lock markers 1 to 5 in the parking column, the same for every category.
extern const std::array<float, kMarkerCount> kParkedMarkerY;

inline constexpr float kParkingX = 1500;

// The orders in which the scene builds and walks its categories.
extern const std::array<Category, kCategoryCount> kUseSpriteOrder;
extern const std::array<Category, kCategoryCount> kCategoryButtonOrder;
extern const std::array<Category, kCategoryCount> kLockMarkerOrder;
extern const std::array<Category, kCategoryCount> kLockOpenOrder;

// Start positions of the category buttons (design points), indexed by Category.
extern const std::array<engine::Vec2, kCategoryCount> kCategoryButtonStart;

inline const CategoryRow& row(Category c) {
    return kCatalogue[static_cast<size_t>(index(c))];
}

}  // namespace makeup
