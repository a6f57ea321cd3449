/*
 * Moves a panel and its two arrows in design coordinates and tells the activity, through
 * PanelPages, when its items must change. build() has to run before the panel is opened or its
 * arrows are used. open() resets the page counter that next() and previous() then step, and
 * touchArrows() turns a touch into those steps.
 */
#include "app/side_panel.h"

#include <cassert>

#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/sprite.h"

SidePanel::SidePanel(engine::Node* layer, const SidePanelLayout& layout, int categoryCount,
                     PanelPages& pages, float factorX, float factorY)
    : layer_(layer),
      layout_(layout),
      pages_(pages),
      factor_x_(factorX),
      factor_y_(factorY),
      category_open_(static_cast<size_t>(categoryCount > 0 ? categoryCount : 0), 0) {
    assert(categoryCount > 0);
}

void SidePanel::build() {
    const auto make = [this](const char* image, engine::Vec2 at, float scale) {
        engine::Sprite* s = layer_->add(engine::Sprite::create(image), layout_.z);
        s->setPosition(at.x * factor_x_, at.y * factor_y_);
        s->setScale(scale * factor_x_, scale * factor_y_);
        return s;
    };
    panel_ = make(kPanelImage, layout_.panelStart, layout_.panelScale);
    next_ = make(kNextImage, layout_.nextStart, layout_.arrowScale);
    previous_ = make(kPreviousImage, layout_.previousStart, layout_.arrowScale);
}

// Scales the point per axis: with factors 1.5 and 2, design point (100, 200) becomes (150, 400).
void SidePanel::slide(engine::Node* node, engine::Vec2 designPoint) const {
    node->runAction(engine::act::moveTo(layout_.slideSeconds,
                                        {designPoint.x * factor_x_, designPoint.y * factor_y_}));
}

void SidePanel::slideArrows(const ArrowPlaces& to) const {
    slide(next_, to.next);
    slide(previous_, to.previous);
}

void SidePanel::open(int category, engine::Vec2 nextArrowAt) {
    const int count = static_cast<int>(category_open_.size());
    if (category < 0 || category >= count || panel_ == nullptr) {
        assert(false && "open: no such category, or the panel is not built");
        return;
    }
    // The flags change before the activity is called, so isOpen() and openCategory() already give
    // the new category inside its callbacks. With three categories, opening 1 gives flags 0, 1, 0,
    // then showFirstPage(1), hideCategory(0, 1) and hideCategory(2, 1), whether or not those two
    // were open.
    for (int c = 0; c < count; ++c) {
        category_open_[static_cast<size_t>(c)] = c == category ? 1 : 0;
    }
    panel_page_ = 0;
    slide(panel_, layout_.panelOpen);
    slideArrows({.next = nextArrowAt, .previous = layout_.previousOnOpen});
    pages_.showFirstPage(category);
    for (int c = 0; c < count; ++c) {
        if (c != category) {
            pages_.hideCategory(c, category);
        }
    }
}

void SidePanel::next() {
    slideArrows(layout_.onNext);
    ++panel_page_;
    if (layout_.nextSound != nullptr) {
        playScreenEffect(layout_.nextSound);
    }
    const int c = openCategory();
    // The counter is tested after the step: 0 to 1 turns the page, 1 to 2 moves only the arrows.
    // Before the first opening there is no category, so no page call is made.
    if (panel_page_ == 1 && c >= 0) {
        pages_.pageForward(c);
    }
}

void SidePanel::previous() {
    slideArrows(layout_.onPrevious);
    --panel_page_;
    if (layout_.previousSound != nullptr) {
        playScreenEffect(layout_.previousSound);
    }
    const int c = openCategory();
    if (panel_page_ == 0 && c >= 0) {
        pages_.pageBack(c);
    }
}

// A point inside both boxes runs both steps and returns 2, leaving the counter where it was.
int SidePanel::touchArrows(engine::Vec2 point) {
    if (panel_ == nullptr) {
        return 0;
    }
    int hits = 0;
    if (next_->getBoundingBox().containsPoint(point)) {
        next();
        ++hits;
    }
    if (previous_->getBoundingBox().containsPoint(point)) {
        previous();
        ++hits;
    }
    return hits;
}

bool SidePanel::isOpen(int category) const {
    return category >= 0 && category < static_cast<int>(category_open_.size()) &&
           category_open_[static_cast<size_t>(category)] == 1;
}

// open() sets one flag and clears the rest, so the first one found is the only one.
int SidePanel::openCategory() const {
    for (size_t c = 0; c < category_open_.size(); ++c) {
        if (category_open_[c] == 1) {
            return static_cast<int>(c);
        }
    }
    return -1;
}
