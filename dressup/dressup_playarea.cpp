#include "dressup/dressup_playarea.h"

#include "app/admob_helper.h"
#include "app/game_log.h"
#include "engine/log.h"

namespace {

constexpr double kMoreGamesDelay = 1.0;
constexpr int kSceneZ = 10;   // the scene's normal layer, over the bubbles
constexpr int kPanelZ = 550;  // the settings overlay lies over everything

}  // namespace

bool Dressup_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    scheduleOnce(
        "moreapps", [this](float dt) { moreapps(dt); }, kMoreGamesDelay);

    engine::logf(gs::kLogTag, "Main Dressup");
    addBackground("Dressup_bg.png");

    engine::logf(gs::kLogTag, "D1");
    addCharacter("dress_Character.png", {408.959f, 685.715f}, kSceneZ);

    engine::logf(gs::kLogTag, "Main Setting_Playarea");
    addSettingsPanel(kPanelZ);

    startBannerChain();
    bubbles_.emplace(this, kDressupBubbles, factor_x, factor_y);
    schedule(
        "tag_genarate", [this](float dt) { tag_genarate(dt); }, kDressupBubbles.interval);

    wireTouch();
    wireBackKey();
    return true;
}

void Dressup_playarea::moreapps(float) {
    AdmobHelper::moreGames();
}

void Dressup_playarea::tag_genarate(float) {
    bubbles_->make();
}

bool Dressup_playarea::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // The bubbles are the first test of every touch.
    bubbles_->pop(correctedLocation(touch));
    return true;
}
