#pragma once
// The side panel of the makeup and dress-up activities: the panel sprite and its two arrows, the
// open category and the page counter, and the moves that opening a category and the arrows make.
// What happens to the panel items on a page change or an opening differs by activity (dress-up
// scales them, makeup slides them), so the activity does that part behind PanelPages; the panel
// calls it at the exact moments the paging rules give.
//
// Paging rules: opening a category makes it the only open one, sets panel_page to 0, brings the
// panel in and shows the next arrow; the next arrow adds 1 to panel_page and the previous arrow
// takes 1 off, each sliding both arrows. panel_page has no bounds: the items change page only
// when the counter reaches exactly 1 (next) or exactly 0 (previous); for any other value only the
// arrows move. So a second tap on the next arrow before it has left changes no page, and single
// taps after it move the counter between 1 and 2 until a category is opened again.
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// Where the two arrows slide (design points).
struct ArrowPlaces {
    engine::Vec2 next;
    engine::Vec2 previous;
};

struct SidePanelLayout {
    // The panel: start point (off the screen), scale (times the design factors), place once a
    // category is open.
    engine::Vec2 panelStart;
    float panelScale = 1;
    engine::Vec2 panelOpen;
    // The arrows: start points (off the screen) and scale (times the design factors).
    engine::Vec2 nextStart;
    engine::Vec2 previousStart;
    float arrowScale = 1;
    // Where the previous arrow goes when a category opens (the next arrow's place then comes
    // with the category), and where both go after each arrow.
    engine::Vec2 previousOnOpen;
    ArrowPlaces onNext;
    ArrowPlaces onPrevious;
    double slideSeconds = 0;  // panel and arrows
    const char* nextSound = nullptr;
    const char* previousSound = nullptr;
    int z = 0;  // draw order of the panel and the arrows
};

// The activity's panel items. Categories are the activity's indices 0 to count - 1.
class PanelPages {
public:
    virtual ~PanelPages() = default;
    // `category` opens: its first page comes in.
    virtual void showFirstPage(int category) = 0;
    // `category` is not the one opening: its items and lock markers leave.
    virtual void hideCategory(int category, int opening) = 0;
    // panel_page reached exactly 1: the open category's second page comes in, the first leaves.
    virtual void pageForward(int category) = 0;
    // panel_page reached exactly 0: the first page comes back, the second leaves.
    virtual void pageBack(int category) = 0;
};

class SidePanel {
public:
    static constexpr const char* kPanelImage = "Side-Penal.png";
    static constexpr const char* kNextImage = "Next_Arrow.png";
    static constexpr const char* kPreviousImage = "Prew_Arrow.png";

    // Nothing is made yet; `layer` gets the three sprites in build(). `pages` must outlive
    // the panel.
    SidePanel(engine::Node* layer, const SidePanelLayout& layout, int categoryCount,
              PanelPages& pages, float factorX, float factorY);

    // The panel, then the next and the previous arrow, at their start points.
    void build();

    // Opens `category` (the caller tests that it is not open) with the next arrow going to
    // `nextArrowAt` (design point).
    void open(int category, engine::Vec2 nextArrowAt);
    void next();
    void previous();
    // The arrow tests of a touch, next arrow first, no early exit: each arrow whose box holds
    // `point` (layer coordinates) reacts. Returns how many did.
    int touchArrows(engine::Vec2 point);

    [[nodiscard]] bool isOpen(int category) const;
    // The open category; -1 before the first opening.
    [[nodiscard]] int openCategory() const;
    [[nodiscard]] int panel_page() const { return panel_page_; }
    // 1 for the open category, 0 for the others.
    const std::vector<int>& category_open() const { return category_open_; }

    engine::Sprite* panel() const { return panel_; }
    engine::Sprite* nextArrow() const { return next_; }
    engine::Sprite* previousArrow() const { return previous_; }

private:
    void slide(engine::Node* node, engine::Vec2 designPoint) const;
    void slideArrows(const ArrowPlaces& to) const;

    engine::Node* layer_;
    SidePanelLayout layout_;
    PanelPages& pages_;
    float factor_x_, factor_y_;
    std::vector<int> category_open_;
    int panel_page_ = 0;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* next_ = nullptr;
    engine::Sprite* previous_ = nullptr;
};
