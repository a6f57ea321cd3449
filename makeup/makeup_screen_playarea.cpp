#include "makeup/makeup_screen_playarea.h"

#include "engine/sprite.h"
#include "screens/settings_panel.h"
#include "screens/sprite_layout.h"

namespace {

constexpr int kPanelZ = 5;

}  // namespace

bool Makeup_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();

    background_ = layout::addSprite(this, {.image = "Makeup_Bg.png", .position = {384, 512}},
                                    factor_x, factor_y);
    character_ = layout::addSprite(this, {.image = "makeup_Character.png", .position = {365, 523}},
                                   factor_x, factor_y);

    panel_ = add(create<Setting_Playarea>(), kPanelZ);

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
