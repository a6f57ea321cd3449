#pragma once
// The dress-up activity: a standing princess who always wears one item of each of seven
// categories (dress, hair, earring, necklace, bracelet, prop, tail), drawn as use sprites over
// her; a column of category buttons that slide in from the left; the side panel that pages
// through the open category's ten items (items 6 to 10 locked until a rewarded video unlocks
// the category); the video button; the floating bubbles; and the settings overlay above it all.
// Choosing a free item swaps its use sprite's image and plays the celebration. Nothing of the
// scene's state is saved: every visit starts wearing item 1 of every category.
#include <array>
#include <optional>

#include "app/activity_screen.h"
#include "app/celebration.h"
#include "app/floating_bubbles.h"
#include "app/side_panel.h"
#include "dressup/dressup_catalogue.h"
#include "dressup/dressup_panel_items.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class Dressup_playarea : public ActivityScreen {
public:
    using Category = dressup::Category;
    static constexpr int kFaceSpriteCount = 6;

    bool init() override;

    // Asks the host for its more-games page.
    void moreapps(float dt);
    // Every 0.5 s: one more bubble.
    void tag_genarate(float dt);
    // Every frame: the lock markers of every unlocked category leave the screen.
    void lock_open(float dt);
    // The celebration at celebration_point (the argument is ignored).
    void finel_particle(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // ---- reactions (the touch handler runs them for every target the touch hits) -------------
    // A category button: opens the category (the caller tests that it is not open yet).
    void category_clicked(Category c);
    // Panel item n (1 to 10) of c: put on when free, asks for a video when locked.
    void item_tapped(Category c, int n);

    // ---- state ---------------------------------------------------------------------------------
    [[nodiscard]] bool isOpen(Category c) const { return panel_->isOpen(dressup::index(c)); }
    [[nodiscard]] int panel_page() const { return panel_->panel_page(); }
    // Window point, whole numbers, where the next celebration particle goes.
    [[nodiscard]] engine::Vec2 celebration_point() const;

    // ---- nodes ---------------------------------------------------------------------------------
    engine::Sprite* useSprite(Category c) const { return use_[slot(c)]; }
    engine::Sprite* categoryButton(Category c) const { return buttons_[slot(c)]; }
    const std::array<engine::Sprite*, kFaceSpriteCount>& faceSprites() const { return face_; }
    const SidePanel& sidePanel() const { return *panel_; }
    const DressupPanelItems& panelItems() const { return items_; }
    const Celebration& celebration() const { return *celebration_; }
    const FloatingBubbles& bubbles() const { return *bubbles_; }

private:
    static size_t slot(Category c) { return static_cast<size_t>(dressup::index(c)); }
    void addFaceSprites();
    void addUseSprites();
    void addCategoryButtons();

    std::array<engine::Sprite*, kFaceSpriteCount> face_{};
    std::array<engine::Sprite*, dressup::kCategoryCount> use_{};
    std::array<engine::Sprite*, dressup::kCategoryCount> buttons_{};
    DressupPanelItems items_;
    std::optional<SidePanel> panel_;
    std::optional<Celebration> celebration_;
    std::optional<FloatingBubbles> bubbles_;
    int celebration_x_ = 0, celebration_y_ = 0;
};
