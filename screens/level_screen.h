#pragma once
// The activity selection: three pictures (spa, makeup, dress-up behind the rate gate), rising
// bubbles, a home button and a video button.
#include <array>
#include <optional>

#include "app/floating_bubbles.h"
#include "app/screen.h"

namespace engine {
class LayerColor;
class MenuItem;
class MenuItemImage;
class ParticleSystem;
class Sprite;
}  // namespace engine

class level_screen : public Screen {
public:
    enum Activity { kNone = 0, kSpa = 1, kMakeup = 2, kDressup = 3 };

    bool init() override;

    // Every frame: applies the saved rate unlock.
    void lockopen(float dt);
    // Every 0.5 s: one more bubble.
    void tag_genarate(float dt);
    // The selection particle of the chosen activity at the touch point.
    void particle(float dt);
    void spa_replace(float dt);
    void makeup_replace(float dt);
    void dress_replace(float dt);
    void Home_clicked(engine::MenuItem* item);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Pictures in the order spa, makeup, dress-up.
    engine::Sprite* picture(Activity which) const { return pictures_.at(which - 1); }
    engine::Sprite* lockBadge() const { return lock_; }
    engine::ParticleSystem* lastParticle() const { return last_particle_; }
    const FloatingBubbles& bubbles() const { return *bubbles_; }
    int chosenActivity() const { return chosen_; }

private:
    void unlockDressup();

    engine::Vec2 touch_point_;
    std::array<engine::Sprite*, 3> pictures_{};
    engine::Sprite* video_ = nullptr;
    engine::MenuItemImage* home_ = nullptr;
    engine::Sprite* lock_ = nullptr;
    engine::LayerColor* reference_ = nullptr;
    engine::ParticleSystem* last_particle_ = nullptr;
    std::optional<FloatingBubbles> bubbles_;
    int chosen_ = kNone;
};
