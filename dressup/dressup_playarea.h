#pragma once
// The dress-up activity. For now: the background, the princess, the floating bubbles, the
// more-games request and the settings overlay on the scaffold (back key to the activity
// selection, banner chain); the catalogue and panels grow here.
#include <optional>

#include "app/screen.h"
#include "dressup/floating_bubbles.h"

namespace engine {
class Sprite;
}
class Setting_Playarea;

class Dressup_playarea : public Screen {
public:
    Dressup_playarea() : Screen("Dressup_playarea") {}
    bool init() override;

    // Asks the host for its more-games page.
    void moreapps(float dt);
    // Every 0.5 s: one more bubble.
    void tag_genarate(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* background() const { return background_; }
    engine::Sprite* character() const { return character_; }
    Setting_Playarea* settingsPanel() const { return panel_; }
    const FloatingBubbles& bubbles() const { return *bubbles_; }

private:
    engine::Sprite* background_ = nullptr;
    engine::Sprite* character_ = nullptr;
    Setting_Playarea* panel_ = nullptr;
    std::optional<FloatingBubbles> bubbles_;
};
