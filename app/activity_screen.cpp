/*
 * Builds the nodes an activity screen shares with the others, one add method per node, and keeps a
 * plain pointer to each, so an accessor gives null until its add method has run. Positions come in
 * as design points and are mapped to the window with the screen's factors. A press on the video
 * button runs from the menu callback through VideoADS_clicked to pressVideoButton.
 */
#include "app/activity_screen.h"

#include "app/button_menu.h"
#include "app/design_space.h"
#include "app/game_state.h"
#include "app/settings_panel.h"
#include "app/sprite_layout.h"
#include "app/video_button.h"
#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kVideoImage = "video_ads_button.png";
constexpr int kVideoTag = 1;
constexpr double kVideoPulseSeconds = 0.8;

}  // namespace

ActivityScreen::~ActivityScreen() {
    // The global must not outlive the panel it points to.
    if (panel_ != nullptr && gs::Setting_Playarea == panel_) {
        // If another panel has been published since, the test above fails and that newer pointer
        // stays.
        gs::Setting_Playarea = nullptr;
    }
}

engine::Sprite* ActivityScreen::addBackground(const char* image, int z) {
    background_ = layout::addSprite(this, {.image = image, .position = gs::kDesignCentre}, factor_x,
                                    factor_y, z);
    return background_;
}

engine::Sprite* ActivityScreen::addCharacter(const char* image, engine::Vec2 position, int z) {
    character_ =
        layout::addSprite(this, {.image = image, .position = position}, factor_x, factor_y, z);
    return character_;
}

Setting_Playarea* ActivityScreen::addSettingsPanel(int z, PanelGlobal global) {
    panel_ = add(create<Setting_Playarea>(), z);
    if (global == PanelGlobal::Publish) {
        gs::Setting_Playarea = panel_;
    }
    return panel_;
}

engine::MenuItemImage* ActivityScreen::addVideoButton(engine::Vec2 position, int z) {
    const float s = buttonScale(factor_x, factor_y);
    // ButtonLayout wants a window point, so the position is scaled here: design x 384 at factor
    // 0.5 becomes 192.
    const ButtonLayout videoLayout{
        kVideoImage, kVideoTag, s, s, {position.x * factor_x, position.y * factor_y}, z};
    video_ = addButtonMenu(this, videoLayout, [this](engine::MenuItem* item) {
                 VideoADS_clicked(item);
             }).item;
    video_->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(kVideoPulseSeconds, 0.9f),
                         engine::act::scaleTo(kVideoPulseSeconds, 1.0f))));
    return video_;
}

void ActivityScreen::VideoADS_clicked(engine::MenuItem*) {
    pressVideoButton(*this);
}
