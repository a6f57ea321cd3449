/*
 * Builds a folding column of five buttons and carries out their presses; the two panel classes
 * differ only in their traits. All buttons start stacked on one home point, and the settings
 * button fans them out or folds them back. Every press goes through one handler, which first locks
 * the panel's menus for a moment and then acts on the button's tag. The tag is also the 1-based
 * index of the button and menu arrays. The sound switch is a global that outlives the panel, so
 * each new panel takes its picture and the volumes from it.
 */
#include "app/settings_panel.h"

#include <vector>

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/design_space.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/menu.h"

namespace {

constexpr const char* kTapSound = "tap_sound.mp3";
constexpr const char* kSoundOn = "Sound-On.png";
constexpr const char* kSoundOff = "Sound-Off.png";
constexpr double kPressLockSeconds = 1.0;  // presses are ignored this long after a press
constexpr double kGoToLevelSeconds = 0.5;  // the home button leaves after this
constexpr float kColumnStep = 120;         // design points between two buttons when open
constexpr double kFanBaseSeconds = 0.5;    // move time of list index 1
constexpr double kFanStepSeconds = 0.2;    // added per list index
constexpr float kMusicVolumeOn = 0.5f;
constexpr float kEffectsVolumeOn = 1.0f;

// Each step is a factor of the button scale and a time in seconds. At a button scale of 2 this
// pulse goes to 1.0, 2.4 and back to 2.0 in 0.8 s.
constexpr Pulse kRatePulse{{{0.5f, 0.3}, {1.2f, 0.3}, {1.0f, 0.2}}};
constexpr Pulse kNoPulse{};

// Direction 2 opens towards larger y: the five buttons end at design y 200, 320, 440, 560 and 680,
// all at x 700.
const PanelTraits kBabySettingPanel{
    .direction = 2,
    .homePoint = {700, 200},
    .fourthImage = "Rate-Us.png",
    .fourth = FourthButton::RateUs,
    .fourthPulse = kRatePulse,
    .soundPulse = kRatePulse,
    .shareExtraTap = true,
    .sharePulse = {{{0.5f, 0.2}, {1.0f, 0.2}}},
    .morePulse = kRatePulse,
};

// Direction 3 opens towards larger x: the buttons end at design x 60, 180, 300, 420 and 540, all
// at y 960.
const PanelTraits kSettingPlayarea{
    .direction = 3,
    .homePoint = {60, 960},
    .fourthImage = "Menu-Button.png",
    .fourth = FourthButton::ActivitySelection,
    .fourthPulse = {{{0.9f, 0.2}, {1.0f, 0.2}}},
    .soundPulse = kNoPulse,
    .shareExtraTap = false,
    .sharePulse = {{{0.5f, 0.2}, {1.0f, 0.2}}},
    .morePulse = {{{0.5f, 0.3}, {1.0f, 0.3}, {1.0f, 0.2}}},
};

// The buttons in the order they are created (so the settings button is drawn on top of the
// folded stack): list index and scale as a multiple of the button scale s.
struct ButtonRow {
    int index;
    float scale;
};
constexpr std::array<ButtonRow, SettingsPanel::kButtonCount> kCreationOrder{{
    {SettingsPanel::kFourth, 1.0f},
    {SettingsPanel::kSound, 1.0f},
    {SettingsPanel::kShare, 1.0f},
    {SettingsPanel::kMore, 1.0f},
    {SettingsPanel::kSettings, 1.2f},
}};

constexpr int kMenuZ = 100;

}  // namespace

Baby_setting_panel::Baby_setting_panel() : SettingsPanel(kBabySettingPanel) {}
Setting_Playarea::Setting_Playarea() : SettingsPanel(kSettingPlayarea) {}

SettingsPanel::SettingsPanel(const PanelTraits& panel) : panel_(panel) {}

// Unit step of the column in engine coordinates, where y grows upwards. A direction outside 1 to 4
// gives a zero step, and the buttons then stay on the home point.
engine::Vec2 SettingsPanel::directionStep() const {
    switch (panel_.direction) {
        case 1:
            return {0, -1};
        case 2:
            return {0, 1};
        case 3:
            return {1, 0};
        case 4:
            return {-1, 0};
        default:
            return {0, 0};
    }
}

bool SettingsPanel::init() {
    if (!Screen::init()) {
        return false;
    }
    // The button scale and the home point below depend on the values read here. commonOpening() is
    // not used, so the panel leaves anchor, keypad and input dispatch untouched.
    readWindowSize();
    const float s = buttonScale(factor_x, factor_y);
    const engine::Vec2 home(panel_.homePoint.x * W / gs::kDesignWidth,
                            panel_.homePoint.y * H / gs::kDesignHeight);
    for (const ButtonRow& row : kCreationOrder) {
        const char* image = nullptr;
        switch (row.index) {
            case kSettings:
                image = "Setting-Button.png";
                break;
            case kFourth:
                image = panel_.fourthImage;
                break;
            case kSound:
                image = gs::is_music_on ? kSoundOn : kSoundOff;
                break;
            case kShare:
                image = "main_Share-Button.png";
                break;
            default:
                image = "More.png";
                break;
        }
        const ButtonLayout layout{image, row.index, row.scale * s, row.scale * s, home, kMenuZ};
        ButtonMenu made =
            addButtonMenu(this, layout, [this](engine::MenuItem* item) { panel_clicked(item); });
        // List indices start at 1 and array slots at 0, so the creation order does not matter to
        // later lookups.
        buttons_[row.index - 1] = made.item;
        menus_[row.index - 1] = made.menu;
    }
    auto* audio = engine::Audio::getInstance();
    // Sound off means volume 0; the music is not paused here, which is why switching it on later
    // needs only the volumes.
    if (!gs::is_music_on) {
        audio->setEffectsVolume(0);
        audio->setBackgroundMusicVolume(0);
    } else {
        audio->setBackgroundMusicVolume(kMusicVolumeOn);
        audio->setEffectsVolume(kEffectsVolumeOn);
        audio->resumeBackgroundMusic();
    }
    return true;
}

// Stops presses on this panel alone, unlike pauseInput(), which silences the whole dispatcher. The
// time argument is unused, so the press handler can call this directly with 0.
void SettingsPanel::panel_desable(float) {
    for (engine::Menu* menu : menus_) {
        menu->setEnabled(false);
    }
}

void SettingsPanel::panel_enable(float) {
    for (engine::Menu* menu : menus_) {
        menu->setEnabled(true);
    }
}

void SettingsPanel::goto_levelScreen(float) {
    goToActivitySelection();
}

void SettingsPanel::pulse(engine::MenuItemImage* button, const Pulse& steps) const {
    // The steps are multiples of the plain button scale, the resting scale of the four buttons
    // that pulse. The settings button rests at 1.2 times that and is not pulsed; ending a pulse at
    // 1.0 would shrink it.
    const float s = buttonScale(factor_x, factor_y);
    std::vector<engine::ActionPtr> actions;
    for (const PulseStep& step : steps) {
        // A factor of 0 marks the end of the steps, so a pulse may use fewer steps than it has
        // room for. If the first factor is 0, no action runs.
        if (step.factor == 0) {
            break;
        }
        actions.push_back(engine::act::scaleTo(step.seconds, step.factor * s));
    }
    if (!actions.empty()) {
        button->runAction(engine::act::sequence(std::move(actions)));
    }
}

void SettingsPanel::toggleColumn() {
    open_ = !open_;
    const float sign = open_ ? 1.0f : -1.0f;
    const engine::Vec2 dir = directionStep();
    // Index 1, the settings button, has offset 0 and stays put. Index 3 travels 240 design points
    // in 0.9 s, index 5 travels 480 in 1.3 s, so the column spreads out one button after another.
    for (int i = 1; i <= kButtonCount; ++i) {
        const float d = sign * kColumnStep * static_cast<float>(i - 1);
        const engine::Vec2 offset(dir.x * d * W / gs::kDesignWidth,
                                  dir.y * d * H / gs::kDesignHeight);
        const double seconds = kFanBaseSeconds + kFanStepSeconds * (i - 1);
        // The moves are relative: folding returns the menus home only because it uses the same
        // distances with the opposite sign. They act on the menus while pulses scale the items
        // inside, so the two do not disturb each other.
        menuAt(i)->runAction(engine::act::seq(
            engine::act::delay(0), engine::act::easeBackOut(engine::act::moveBy(seconds, offset))));
    }
}

void SettingsPanel::switchSound(engine::MenuItemImage* button) {
    auto* audio = engine::Audio::getInstance();
    if (gs::is_music_on) {
        gs::is_music_on = false;
        // Both pictures are changed, or the button would show the old state while it is held down.
        button->setNormalImage(kSoundOff);
        button->setSelectedImage(kSoundOff);
        audio->setEffectsVolume(0);
        audio->setBackgroundMusicVolume(0);
    } else {
        gs::is_music_on = true;
        button->setNormalImage(kSoundOn);
        button->setSelectedImage(kSoundOn);
        audio->setEffectsVolume(kEffectsVolumeOn);
        audio->setBackgroundMusicVolume(kMusicVolumeOn);
        // The handler's own tap sound was played while the volume was still 0, so it is repeated
        // after the volumes are raised.
        playScreenEffect(kTapSound);  // now audible
    }
}

void SettingsPanel::panel_clicked(engine::MenuItem* item) {
    if (item == nullptr) {
        return;
    }
    const int tag = item->getTag();
    // The lock comes before any action, so a second press cannot start the same work or fold a
    // column that has just begun to open. It applies to tags outside the list too, and the
    // one-shot lifts it.
    panel_desable(0);
    scheduleOnce(
        "panel_enable", [this](float dt) { panel_enable(dt); }, kPressLockSeconds);
    playScreenEffect(kTapSound);
    // This check has to stay ahead of buttonAt(), which takes the tag as a list index.
    if (tag < kSettings || tag > kMore) {
        return;
    }
    engine::MenuItemImage* button = buttonAt(tag);
    switch (tag) {
        case kSettings:
            toggleColumn();
            break;
        case kFourth:
            pulse(button, panel_.fourthPulse);
            if (panel_.fourth == FourthButton::RateUs) {
                engine::logf(gs::kLogTag, "RATE US");
                AdmobHelper::rateUs();
            } else {
                // The wait lets the button's pulse be seen: its two steps of 0.2 s end at 0.4 s,
                // before the screen changes at 0.5 s. The menus are still locked then, so no other
                // press comes in between.
                scheduleOnce(
                    "goto_levelScreen", [this](float dt) { goto_levelScreen(dt); },
                    kGoToLevelSeconds);
            }
            break;
        case kSound:
            pulse(button, panel_.soundPulse);
            switchSound(button);
            break;
        case kShare:
            if (panel_.shareExtraTap) {
                playScreenEffect(kTapSound);
            }
            pulse(button, panel_.sharePulse);
            AdmobHelper::shareApp();
            break;
        case kMore:
            pulse(button, panel_.morePulse);
            engine::logf(gs::kLogTag, "More_games");
            AdmobHelper::moreGames();
            break;
        default:
            break;
    }
}
