/*
 * Shows three activity pictures and carries a tap on one of them through to the next screen.
 * onTouchBegan stores the point and the choice in touch_point_ and chosen_, then schedules two
 * callbacks: particle, which reads both members, and the activity's replace method. The dress-up
 * picture is gated by gs::get_rateus_item, which lockopen keeps in step with the saved setting, so
 * an unlock made in the popup shows here without rebuilding the screen. init must create the
 * pictures, lock, video sprite, reference layer and bubbles before wireTouch, as the handlers use
 * them unchecked.
 */
#include "screens/level_screen.h"

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/design_space.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "app/sound_effect.h"
#include "app/sprite_layout.h"
#include "app/video_button.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "screens/rate_us_popup_screen.h"

namespace {

constexpr int kPictureZ = 100;
constexpr int kParticleZ = 5000;
constexpr int kPopupZ = 100;
constexpr unsigned char kLockedOpacity = 180;
constexpr double kParticleDelay = 0.1;

struct PictureRow {
    const char* image;
    engine::Vec2 base;  // x is taken times H / design width, y times H / design height
    unsigned char opacity;
    const char* particle;  // selection particle of the activity
    double replaceDelay;   // seconds from the tap to the activity
};

// Row order follows Activity, shifted by one because kNone takes 0: kMakeup is 2 and uses row 1.
// picture() and particle() both rely on that shift.
constexpr std::array<PictureRow, 3> kPictures{{
    {"Level-1.png", {140.039f, 770.562f}, 255, "ExplodingRing.plist", 1.0},
    {"Level-2.png", {440, 770}, 255, "dress.plist", 1.0},
    {"Level-3.png", {280.68f, 348.269f}, kLockedOpacity, "Complete_Star_Blue_Particle.plist", 3.0},
}};

}  // namespace

bool level_screen::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    engine::logf(gs::kLogTag, "1_level");

    engine::Audio::getInstance()->playBackgroundMusic("CoralynSound.mp3", true);
    AdmobHelper::showAdFullScreen();
    engine::logf(gs::kLogTag, "2_level");

    layout::addSprite(this, {.image = "level_Background.png", .position = {384, 512}}, factor_x,
                      factor_y);
    engine::logf(gs::kLogTag, "3_level");

    // Invisible, only used to convert touch points into this layer's own coordinates.
    auto reference = engine::LayerColor::create({0, 0, 0, 0}, 3072, 1024);
    reference->setPosition(0, 0);
    reference_ = add(std::move(reference), 500);
    engine::logf(gs::kLogTag, "4_level");

    for (size_t i = 0; i < kPictures.size(); ++i) {
        const PictureRow& row = kPictures[i];
        auto picture = engine::Sprite::create(row.image);
        picture->setPosition(row.base.x * H / gs::kDesignWidth, row.base.y * H / gs::kDesignHeight);
        picture->setScale(factor_x, factor_y);
        picture->setOpacity(row.opacity);
        // Each picture keeps its own pause of 1 to 5 s between its jumps.
        const double pause = static_cast<double>(engine::random32() % 5u) + 1;
        // The jump has no displacement, so after three hops of height 5 the picture is back on its
        // base point and never drifts. A random value of 7 gives 7 % 5 + 1 = 3 s of pause, and
        // with the 1 s jump a cycle of 4 s.
        picture->runAction(engine::act::repeatForever(
            engine::act::seq(engine::act::delay(pause), engine::act::jumpBy(1.0, {0, 0}, 5, 3))));
        pictures_[i] = add(std::move(picture), kPictureZ);
    }

    video_ =
        layout::addSprite(this, {.image = "video_ads_button.png", .position = {700.431f, 958.251f}},
                          factor_x, factor_y, kPictureZ);
    engine::logf(gs::kLogTag, "6_level");

    const float s = buttonScale(factor_x, factor_y);
    const ButtonLayout homeLayout{"Home-Button.png", 1, s, s, {65 * factor_x, 940 * factor_y},
                                  kPictureZ};
    home_ = addButtonMenu(this, homeLayout, [this](engine::MenuItem* item) {
                Home_clicked(item);
            }).item;
    home_->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.8, 0.9f), engine::act::scaleTo(0.8, 1.0f))));

    // Placed after the loop because it reads the dress-up picture's position. The lock is a sprite
    // of its own, so it does not hop with the picture.
    auto lock = engine::Sprite::create("Level_lock.png");
    lock->setPosition(picture(kDressup)->getPosition());
    lock->setScale(factor_x, factor_y);
    lock_ = add(std::move(lock), kPictureZ);
    engine::logf(gs::kLogTag, "8_level");

    schedule("lockopen", [this](float dt) { lockopen(dt); });
    // Handles a visit where the unlock is already known, so the picture is right before lockopen
    // first runs.
    if (gs::get_rateus_item == Rate_Us_Popup_screen::kUnlocked) {
        engine::logf(gs::kLogTag, "if(get_rateus_item==2)");
        unlockDressup();
    }

    // Filled before the timer and the touch handler that dereference this optional are set up.
    bubbles_.emplace(this, kActivitySelectionBubbles, factor_x, factor_y);
    schedule(
        "tag_genarate", [this](float dt) { tag_genarate(dt); }, kActivitySelectionBubbles.interval);
    startBannerChain();

    wireTouch();
    wireBackKey();
    return true;
}

// Only sets fixed values, so lockopen can repeat it every frame. The lock is moved away rather
// than removed, which keeps lock_ valid for those repeats.
void level_screen::unlockDressup() {
    picture(kDressup)->setOpacity(255);
    lock_->setPosition(gs::kParkingPoint);
}

// The popup sets gs::chack_lock when the game is rated; until then the shared store is read. A
// missing key reads as 0, which is not kUnlocked, so the gate stays as it was.
void level_screen::lockopen(float) {
    engine::SettingsStore* store =
        gs::chack_lock != nullptr ? gs::chack_lock : engine::SettingsStore::getInstance();
    if (store->getIntegerForKey(gs::kKeyChackLockLevel, 0) == Rate_Us_Popup_screen::kUnlocked) {
        gs::get_rateus_item = Rate_Us_Popup_screen::kUnlocked;
        unlockDressup();
    }
}

void level_screen::tag_genarate(float) {
    bubbles_->make();
}

void level_screen::particle(float) {
    // Keeps kNone from indexing the table at -1.
    if (chosen_ < kSpa || chosen_ > kDressup) {
        return;
    }
    auto system = engine::ParticleSystem::create(kPictures[chosen_ - 1].particle);
    if (system == nullptr) {
        return;
    }
    system->setPosition(touch_point_.x * W / gs::kDesignWidth,
                        touch_point_.y * H / gs::kDesignHeight);
    system->setScale(factor_x, factor_y);
    // The screen keeps a pointer to it (one a visit): it stays whatever its definition says.
    system->setAutoRemoveOnFinish(false);
    last_particle_ = add(std::move(system), kParticleZ);
}

void level_screen::spa_replace(float) {
    goToScreen("spa_screen_playarea");
}

void level_screen::makeup_replace(float) {
    goToScreen("Makeup_screen_playarea");
}

void level_screen::dress_replace(float) {
    goToScreen("Dressup_playarea");
}

void level_screen::Home_clicked(engine::MenuItem*) {
    playScreenEffect("click.mp3");
    goToMainMenu();
}

bool level_screen::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touch_point_ = correctedLocation(touch);
    bubbles_->pop(touch_point_);

    tapVideoButton(*this, *video_, touch_point_);

    // Undoes this layer's own banner scaling for the picture tests.
    touch_point_ = reference_->convertToNodeSpace(touch_point_);

    const auto hit = [this](Activity which) {
        return picture(which)->getBoundingBox().containsPoint(touch_point_);
    };
    // Spa, for example, gets its particle at 0.1 s and its new screen at 1.0 s. The method pointer
    // is captured by value because the callback runs after this handler has returned.
    const auto select = [this](Activity which, const char* replaceKey, auto replace) {
        chosen_ = which;
        scheduleOnce(
            "particle", [this](float dt) { particle(dt); }, kParticleDelay);
        scheduleOnce(
            replaceKey, [this, replace](float dt) { (this->*replace)(dt); },
            kPictures[which - 1].replaceDelay);
    };
    if (hit(kSpa)) {
        playScreenEffect("level_viewtap.mp3");
        select(kSpa, "spa_replace", &level_screen::spa_replace);
    }
    if (hit(kMakeup)) {
        playScreenEffect("level_viewtap.mp3");
        select(kMakeup, "makeup_replace", &level_screen::makeup_replace);
    }
    // A locked tap opens the popup and schedules nothing, an unlocked one starts the activity, and
    // any other gate value only plays the sound and records the choice.
    if (hit(kDressup)) {
        chosen_ = kDressup;
        playScreenEffect("level_viewtap.mp3");
        if (gs::get_rateus_item == Rate_Us_Popup_screen::kLocked) {
            add(create<Rate_Us_Popup_screen>(), kPopupZ);
        } else if (gs::get_rateus_item == Rate_Us_Popup_screen::kUnlocked) {
            unlockDressup();
            lock_->stopAllActions();
            select(kDressup, "dress_replace", &level_screen::dress_replace);
        }
    }
    return true;
}

// Overwrites the point saved at touch-down, so a finger that moves within the 0.1 s particle delay
// also moves the place where the particle appears.
void level_screen::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    touch_point_ = touchLocation(touch);
    Screen::onTouchMoved(touch, event);
}

void level_screen::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    touch_point_ = touchLocation(touch);
    Screen::onTouchEnded(touch, event);
}
