#pragma once
// The common frame of the three activities: background, character, the activities' settings
// panel and the video button, as building pieces the activity's own init() calls in the order
// it needs (between its own nodes and log lines). The back key and the banner chain are the
// scaffold's pieces (wireBackKey, startBannerChain) and follow the activity's screen-table row.
#include "app/screen.h"

namespace engine {
class MenuItem;
class MenuItemImage;
class Sprite;
}  // namespace engine
class Setting_Playarea;

class ActivityScreen : public Screen {
public:
    // Whether the settings panel also becomes the game's gs::Setting_Playarea.
    enum class PanelGlobal { Keep, Publish };

    using Screen::Screen;
    ~ActivityScreen() override;

    engine::Sprite* background() const { return background_; }
    engine::Sprite* character() const { return character_; }
    Setting_Playarea* settingsPanel() const { return panel_; }
    engine::MenuItemImage* videoButton() const { return video_; }

    // The video button's press: "click.mp3", a video ad from the host, an input pause.
    void VideoADS_clicked(engine::MenuItem* item);

protected:
    // The background at the design centre (384, 512), scaled by the design factors.
    engine::Sprite* addBackground(const char* image, int z = 0);
    // The character at a design point, scaled by the design factors.
    engine::Sprite* addCharacter(const char* image, engine::Vec2 position, int z = 0);
    // The activities' settings panel at draw order `z`. Published, it is gs::Setting_Playarea
    // until this screen goes.
    Setting_Playarea* addSettingsPanel(int z, PanelGlobal global = PanelGlobal::Keep);
    // The video button: a menu button showing "video_ads_button.png" (tag 1, scale the mean of
    // the design factors, pulsing forever to 0.9 and back to 1.0 over 0.8 s each) whose press
    // is VideoADS_clicked, in a menu of its own at design point `position`, added at `z`.
    engine::MenuItemImage* addVideoButton(engine::Vec2 position, int z);

private:
    engine::Sprite* background_ = nullptr;
    engine::Sprite* character_ = nullptr;
    Setting_Playarea* panel_ = nullptr;
    engine::MenuItemImage* video_ = nullptr;
};
