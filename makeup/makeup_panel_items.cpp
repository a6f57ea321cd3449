/*
 * Builds the panel's item and lock marker sprites for all categories, parks them, and moves them
 * as categories open, close and turn pages. buildItems has to run first, since it stores the
 * design factors buildMarkers uses and creates the mover without which the other steps do nothing.
 * The layer takes over the sprites, while the pointers kept here serve to find them again by
 * category and one-based number. Move targets are passed in design points, because the mover was
 * given the factors.
 */
#include "makeup/makeup_panel_items.h"

#include <cassert>

#include "engine/node.h"
#include "engine/sprite.h"
#include "makeup/makeup_panels.h"

using makeup::Category;

namespace {

size_t slot(Category c) {
    return static_cast<size_t>(makeup::index(c));
}

// Needs oneBased >= 1: a 0 would wrap to a huge index, which is why item() and marker() check
// their range first.
size_t at(int oneBased) {
    return static_cast<size_t>(oneBased - 1);
}

// The public methods take a plain int, so this runs before the cast to Category and before any
// table is indexed.
bool validCategory(int category) {
    return category >= 0 && category < makeup::kCategoryCount;
}

}  // namespace

void MakeupPanelItems::buildItems(engine::Node* layer, float factorX, float factorY, int itemZ) {
    factor_x_ = factorX;
    factor_y_ = factorY;
    moves_.emplace(factorX, factorY);
    for (const makeup::CategoryRow& row : makeup::kCatalogue) {
        for (int n = 1; n <= panel_items::kItemCount; ++n) {
            auto sprite = engine::Sprite::create(panel_items::itemImage(row.panelPattern, n));
            // Positions are scaled by hand here, unlike the moves below: with both factors 0.5,
            // eye shadow item 1 is parked at (750, 390).
            sprite->setPosition(makeup::kParkingX * factorX,
                                makeup::kParkedItemY[slot(row.category)][at(n)] * factorY);
            sprite->setScale(row.panelScale * factorX, row.panelScale * factorY);
            items_[slot(row.category)][at(n)] = layer->add(std::move(sprite), itemZ);
        }
    }
}

void MakeupPanelItems::buildMarkers(engine::Node* layer, int markerZ) {
    for (const Category c : makeup::kLockMarkerOrder) {
        for (int k = 1; k <= panel_items::kMarkerCount; ++k) {
            auto sprite = engine::Sprite::create(panel_items::kLockMarkerImage);
            sprite->setPosition(makeup::kParkingX * factor_x_,
                                makeup::kParkedMarkerY[at(k)] * factor_y_);
            sprite->setScale(factor_x_, factor_y_);
            markers_[slot(c)][at(k)] = layer->add(std::move(sprite), markerZ, k);
        }
    }
}

// Gives null for a number outside 1 to 10; the category itself is not checked, so callers must
// pass a valid one.
engine::Sprite* MakeupPanelItems::item(Category c, int n) const {
    if (n < 1 || n > panel_items::kItemCount) {
        return nullptr;
    }
    return items_[slot(c)][at(n)];
}

engine::Sprite* MakeupPanelItems::marker(Category c, int k) const {
    if (k < 1 || k > panel_items::kMarkerCount) {
        return nullptr;
    }
    return markers_[slot(c)][at(k)];
}

// Brings in items 1 to 5 only; items 6 to 10 and the markers stay where they were last put.
void MakeupPanelItems::showFirstPage(int category) {
    assert(validCategory(category) && moves_);
    // Repeats the assert's condition because asserts vanish in builds with NDEBUG, where a bad
    // call then moves nothing.
    if (!validCategory(category) || !moves_) {
        return;
    }
    const auto c = static_cast<Category>(category);
    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int n = 1; n <= panel_items::kPageSize; ++n) {
        moves_->slide(item(c, n), {makeup::kSlotX, slots.page1OnOpen[at(n)]},
                      makeup::kItemSlideSeconds);
    }
}

void MakeupPanelItems::hideCategory(int category, int opening) {
    assert(validCategory(category) && validCategory(opening) && moves_);
    if (!validCategory(category) || !validCategory(opening) || !moves_) {
        return;
    }
    const auto c = static_cast<Category>(category);
    // Where the items go, and whether they jump or slide, depends on the pair: the category being
    // opened comes first, the one being hidden second.
    const makeup::AwayRow& away = makeup::awayRow(static_cast<Category>(opening), c);
    // All ten items are sent away, so it does not matter which page was showing.
    for (int n = 1; n <= panel_items::kItemCount; ++n) {
        const engine::Vec2 to{makeup::kParkingX, away.y[at(n)]};
        if (away.motion == makeup::Motion::Jump) {
            moves_->jump(item(c, n), to);
        } else {
            moves_->slide(item(c, n), to, makeup::kItemSlideSeconds);
        }
    }
    for (engine::Sprite* m : markers(c)) {
        moves_->jump(m, makeup::kMarkerAwayOnOpen);
    }
}

// Does not check which page is showing. For k = 2, item 7 and marker 2 slide to the second page 2
// slot while item 2 leaves for the parking column.
void MakeupPanelItems::pageForward(int category) {
    assert(validCategory(category) && moves_);
    if (!validCategory(category) || !moves_) {
        return;
    }
    const auto c = static_cast<Category>(category);
    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int k = 1; k <= panel_items::kPageSize; ++k) {
        const engine::Vec2 slotPoint{makeup::kSlotX, slots.page2[at(k)]};
        moves_->slide(item(c, k + panel_items::kPageSize), slotPoint, makeup::kItemSlideSeconds);
        // Same target and duration as the item above, so the marker ends on the item it locks.
        moves_->slide(marker(c, k), slotPoint, makeup::kItemSlideSeconds);
        moves_->slide(item(c, k), {makeup::kParkingX, slots.forwardLeaveY[at(k)]},
                      makeup::kItemSlideSeconds);
    }
}

void MakeupPanelItems::pageBack(int category) {
    assert(validCategory(category) && moves_);
    if (!validCategory(category) || !moves_) {
        return;
    }
    const auto c = static_cast<Category>(category);
    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int k = 1; k <= panel_items::kPageSize; ++k) {
        moves_->slide(item(c, k + panel_items::kPageSize),
                      {slots.backLeaveX, slots.backLeaveY[at(k)]}, makeup::kItemSlideSeconds);
        // Keeps the marker's page 2 height, so from its slot it leaves sideways only.
        moves_->slide(marker(c, k), {makeup::kMarkerBackLeaveX, slots.page2[at(k)]},
                      makeup::kItemSlideSeconds);
        // Returning uses its own table of heights, separate from the one used when the category
        // opens.
        moves_->slide(item(c, k), {makeup::kSlotX, slots.page1OnBack[at(k)]},
                      makeup::kItemSlideSeconds);
    }
}
