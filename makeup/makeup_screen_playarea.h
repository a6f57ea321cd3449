#pragma once
// The makeup activity. For now: the background, the princess and the settings overlay on the
// scaffold (back key to the activity selection, banner chain); the panels grow here.
#include "app/screen.h"

namespace engine {
class Sprite;
}
class Setting_Playarea;

class Makeup_screen_playarea : public Screen {
public:
    Makeup_screen_playarea() : Screen("Makeup_screen_playarea") {}
    bool init() override;

    engine::Sprite* background() const { return background_; }
    engine::Sprite* character() const { return character_; }
    Setting_Playarea* settingsPanel() const { return panel_; }

private:
    engine::Sprite* background_ = nullptr;
    engine::Sprite* character_ = nullptr;
    Setting_Playarea* panel_ = nullptr;
};
