#pragma once
// The makeup activity: the princess with one use sprite per category, the down panel that shows
// one row of three category buttons at a time, the side panel that pages through the open
// category's ten items, the lock markers of items 6 to 10, the video button and the settings
// overlay. Nothing of its state is saved: every visit starts from the same look.
#include <array>
#include <optional>

#include "app/activity_screen.h"
#include "app/celebration.h"
#include "app/side_panel.h"
#include "makeup/makeup_catalogue.h"
#include "makeup/makeup_panel_items.h"
#include "makeup/makeup_panels.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class Makeup_screen_playarea : public ActivityScreen {
public:
    using Category = makeup::Category;

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // ---- reactions (the touch handler runs them for every target the touch hits) -------------
    // Row next / back button of the down panel.
    void row_next();
    void row_back();
    // A category button: opens the category (the caller tests that it is not open yet).
    void open_category(Category c);
    // Panel item n (1 to 10) of category c: put on when free, asks for a video when locked.
    void item_tapped(Category c, int n);
    // Every frame: the lock markers of every unlocked category leave the screen.
    void lock_open(float dt);
    // The celebration after a free item was put on.
    void finel_particle(float dt);

    // ---- state ---------------------------------------------------------------------------------
    int tool_row() const { return tool_row_; }
    int panel_page() const { return side_panel_->panel_page(); }
    bool isOpen(Category c) const { return side_panel_->isOpen(makeup::index(c)); }
    int selected_item(Category c) const { return selected_item_[slot(c)]; }

    // ---- nodes ---------------------------------------------------------------------------------
    engine::Sprite* useSprite(Category c) const { return use_[slot(c)]; }
    engine::Sprite* downPanel() const { return down_panel_; }
    engine::Sprite* rowNextButton() const { return row_next_; }
    engine::Sprite* rowBackButton() const { return row_back_; }
    engine::Sprite* categoryButton(Category c) const { return buttons_[slot(c)]; }
    engine::Sprite* sidePanel() const { return side_panel_->panel(); }
    engine::Sprite* nextArrow() const { return side_panel_->nextArrow(); }
    engine::Sprite* previousArrow() const { return side_panel_->previousArrow(); }
    // Item n (1 to 10) and lock marker k (1 to 5) of c; null out of range.
    engine::Sprite* panelItem(Category c, int n) const { return items_.item(c, n); }
    engine::Sprite* lockMarker(Category c, int k) const { return items_.marker(c, k); }
    engine::ParticleSystem* lastParticle() const { return celebration_->lastParticle(); }

private:
    static size_t slot(Category c) { return static_cast<size_t>(makeup::index(c)); }
    void applyRowChange(const makeup::RowChange& change);

    int tool_row_ = 0;
    std::array<int, makeup::kCategoryCount> selected_item_{};

    std::array<engine::Sprite*, makeup::kCategoryCount> use_{};
    engine::Sprite* down_panel_ = nullptr;
    engine::Sprite* row_next_ = nullptr;
    engine::Sprite* row_back_ = nullptr;
    std::array<engine::Sprite*, makeup::kCategoryCount> buttons_{};
    MakeupPanelItems items_;
    std::optional<SidePanel> side_panel_;
    std::optional<Celebration> celebration_;
};
