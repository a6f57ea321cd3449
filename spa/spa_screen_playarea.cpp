#include "spa/spa_screen_playarea.h"

#include "app/game_state.h"
#include "engine/sprite.h"
#include "screens/settings_panel.h"
#include "screens/sprite_layout.h"

namespace {

constexpr int kFaceZ = 0;
constexpr int kPanelZ = 5;  // over the face layers, under the tool panel and the tools

}  // namespace

spa_screen_playarea::~spa_screen_playarea() {
    // The global must not outlive the panel it points to.
    if (gs::Setting_Playarea == panel_) {
        gs::Setting_Playarea = nullptr;
    }
}

bool spa_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    background_ = layout::addSprite(this, {.image = "spa_I Pad Size.png", .position = {384, 512}},
                                    factor_x, factor_y, kFaceZ);
    character_ =
        layout::addSprite(this, {.image = "spa_character.png", .position = {381.004f, 474.062f}},
                          factor_x, factor_y, kFaceZ);

    panel_ = add(create<Setting_Playarea>(), kPanelZ);
    gs::Setting_Playarea = panel_;

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
