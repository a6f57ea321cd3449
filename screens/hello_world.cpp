/*
 * Builds the main menu from a table of sprite rows and turns taps on two of them into actions.
 * init queues two one-shot callbacks, starts the intro track and adds the sprites before it wires
 * touch, because the touch handler indexes sprites_ without a check. That handler finds the play
 * and video sprites by SpriteIndex, so the table's row order and the enum have to change together.
 */
#include "screens/hello_world.h"

#include <array>

#include "app/admob_helper.h"
#include "app/settings_panel.h"
#include "app/sound_effect.h"
#include "app/sprite_layout.h"
#include "app/video_button.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/sprite.h"

namespace {

using namespace layout;

constexpr double kMoreGamesDelay = 1.0;
constexpr double kIntroMusicSeconds = 20.0;  // then the looping theme takes over
constexpr int kPanelZ = 5;

// The tail starts on image 1 and its frame list is 2, 3, 1, so each round ends on the image it
// began with and the loop closes without a skip.
constexpr std::array<SpriteRow, 7> kLayout{{
    {.image = "main_bg.png", .position = {384, 512}},
    {.image = "Tittle.png",
     .position = {362.036f, 915.338f},
     .tracks = {forever(rotateTo(0.5, -3), rotateTo(0.5, 3))}},
    {.image = "Character-1.png", .position = {361.037f, 398.187f}},
    {.image = "tail-1.png",
     .position = {301.136f, 147.599f},
     .frames = {"tail-%d.png", {2, 3, 1}, 0.5, Repeat::Forever}},
    // The first pulse step replaces the initial 1.2 in y.
    {.image = "Water.png",
     .position = {382.003f, 238.441f},
     .scaleY = 1.2f,
     .tracks = {forever(scaleTo(0.8, 1.3f), scaleTo(0.8, 1.4f))}},
    // The play button grows from nothing, then steps through its frames and stays on the last.
    {.image = "Play_Button_Anim_1.png",
     .position = {384, 200},
     .scaleX = 0,
     .scaleY = 0,
     .tracks = {once(scaleTo(0.5, 1))},
     .frames = {"Play_Button_Anim_%d.png", {2, 3, 4, 5}, 0.5, Repeat::Once, 0.5}},
    {.image = "video_ads_button.png",
     .position = {100, 200},
     .tracks = {forever(scaleTo(0.7, 1), scaleTo(0.7, 1.1f))}},
}};

}  // namespace

bool HelloWorld::init() {
    if (!Screen::init()) {
        return false;
    }
    scheduleOnce(
        "moreapps", [this](float dt) { moreapps(dt); }, kMoreGamesDelay);
    engine::Audio::getInstance()->playBackgroundMusic("SeaSide (1).mp3", false);
    scheduleOnce(
        "Sound_method", [this](float dt) { Sound_method(dt); }, kIntroMusicSeconds);
    commonOpening();
    sprites_ = addSprites(this, kLayout, factor_x, factor_y);
    startBannerChain();
    panel_ = add(create<Baby_setting_panel>(), kPanelZ);
    wireTouch();
    wireBackKey();  // keypad handling comes on 1 s after the build
    return true;
}

void HelloWorld::moreapps(float) {
    AdmobHelper::moreGames();
}

void HelloWorld::Sound_method(float) {
    engine::Audio::getInstance()->playBackgroundMusic("CoralynSound.mp3", true);
}

void HelloWorld::Desc_clicked(engine::MenuItem*) {
    playScreenEffect("play_btn.mp3");
    goToScreen("Description_screen");
}

bool HelloWorld::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = correctedLocation(touch);
    // Tests the box at its present size: the button grows from scale 0 over 0.5 s, so an early tap
    // counts only on the part already grown.
    if (sprites_[kPlay]->getBoundingBox().containsPoint(p)) {
        playScreenEffect("play_btn.mp3");
        goToActivitySelection();
    }
    // Runs after a play hit too, because the branch above does not return.
    tapVideoButton(*this, *sprites_[kVideo], p);
    return true;
}
