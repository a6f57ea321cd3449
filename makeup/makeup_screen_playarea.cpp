#include "makeup/makeup_screen_playarea.h"

#include "engine/sprite.h"
#include "screens/settings_panel.h"

namespace {

constexpr int kPanelZ = 5;

}  // namespace

bool Makeup_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();

    auto background = engine::Sprite::create("Makeup_Bg.png");
    background->setPosition(384 * factor_x, 512 * factor_y);
    background->setScale(factor_x, factor_y);
    background_ = add(std::move(background), 0);

    auto character = engine::Sprite::create("makeup_Character.png");
    character->setPosition(365 * factor_x, 523 * factor_y);
    character->setScale(factor_x, factor_y);
    character_ = add(std::move(character), 0);

    panel_ = add(create<Setting_Playarea>(), kPanelZ);

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
