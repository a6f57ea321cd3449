#pragma once
// The main menu: title, the princess with her tail in the water, the play button (to the
// activity selection), the video button and the main-menu settings panel.
#include <vector>

#include "app/screen.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine
class Baby_setting_panel;

class HelloWorld : public Screen {
public:
    // Indices into sprites(), in the order of the layout table.
    enum SpriteIndex { kBackground, kTitle, kPrincess, kTail, kWater, kPlay, kVideo };

    bool init() override;

    // Asks the host for its more-games page.
    void moreapps(float dt);
    // Switches the music to the looping "CoralynSound.mp3".
    void Sound_method(float dt);
    // Plays the play sound and goes to the description screen (no button is bound to it).
    void Desc_clicked(engine::MenuItem* item);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    const std::vector<engine::Sprite*>& sprites() const { return sprites_; }
    Baby_setting_panel* settingsPanel() const { return panel_; }

private:
    std::vector<engine::Sprite*> sprites_;
    Baby_setting_panel* panel_ = nullptr;
};
