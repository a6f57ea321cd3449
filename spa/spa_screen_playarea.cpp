#include "spa/spa_screen_playarea.h"

#include "app/game_state.h"
#include "engine/sprite.h"
#include "screens/settings_panel.h"

namespace {

constexpr int kFaceZ = 0;
constexpr int kPanelZ = 5;  // over the face layers, under the tool panel and the tools

engine::Sprite* addFaceNode(Screen* screen, const char* image, engine::Vec2 design, float fx,
                            float fy) {
    auto sprite = engine::Sprite::create(image);
    sprite->setPosition(design.x * fx, design.y * fy);
    sprite->setScale(fx, fy);
    return screen->add(std::move(sprite), kFaceZ);
}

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
    background_ = addFaceNode(this, "spa_I Pad Size.png", {384, 512}, factor_x, factor_y);
    character_ = addFaceNode(this, "spa_character.png", {381.004f, 474.062f}, factor_x, factor_y);

    panel_ = add(create<Setting_Playarea>(), kPanelZ);
    gs::Setting_Playarea = panel_;

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
