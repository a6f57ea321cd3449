/*
 * Shows a popup with a grid of language buttons and stores the choice. The button items share one
 * handler, which tells them apart by tag: a language's tag is its index, while the background and
 * the close button have tags of their own. Choosing a language updates the running state, saves
 * the setting and goes to the main menu. Closing only moves the screen out of view.
 */
#include "screens/language_selection.h"

#include <array>
#include <cstdio>

#include "app/button_menu.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr std::array<float, 3> kColumnsX{180, 380, 580};
constexpr std::array<float, 4> kRowsY{740, 570, 400, 235};
constexpr engine::Vec2 kOutOfSight{564654592.0f, 56456456.0f};
constexpr double kSlideSeconds = 1.0;
constexpr double kLanguagesHiddenSeconds = 1.0;
constexpr double kCloseShownAfter = 1.0;  // after its slide

}  // namespace

bool LanguageSelection::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    const float s = buttonScale(factor_x, factor_y);
    const auto handler = [this](engine::MenuItem* item) { Button_TouchMethod(item); };

    // Takes every touch that misses the other buttons.
    const ButtonLayout backgroundLayout{
        "black_bg_Tamsora.png", kBackgroundTag, factor_x, factor_y, {W / 2, H / 2}, 0};
    background_ = addButtonMenu(this, backgroundLayout, handler).item;

    // The frame slides in from 500 points left of the background's centre.
    const engine::Size bg = background_->getContentSize();
    // The frame becomes a child of the background, so its target is given in the background's own
    // coordinates, without the screen factors.
    const engine::Vec2 centre(bg.width / 2, bg.height / 2);
    auto frame = engine::Sprite::create("popup_Tamsora.png");
    frame->setPosition(centre.x - 500, centre.y);
    frame->runAction(engine::act::moveTo(kSlideSeconds, centre));
    frame_ = background_->add(std::move(frame));

    const ButtonLayout closeLayout{"PopUp_Close_Tamsora.png",         kCloseTag, s, s,
                                   {-670 * factor_x, 860 * factor_y}, 100};
    ButtonMenu close = addButtonMenu(this, closeLayout, handler);
    close_ = close.item;
    close_menu_ = close.menu;
    // With the anchor at the top centre, the pulse keeps the upper edge in place and moves the
    // lower one.
    close_->setAnchorPoint({0.5f, 1});
    close_->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(1, 0.9f), engine::act::scaleTo(1, 0.8f))));
    // Hidden during the 1 s slide and the 1 s wait after it, so the close button appears after 2
    // s.
    close_menu_->setVisible(false);
    close_menu_->runAction(
        engine::act::seq(engine::act::moveTo(kSlideSeconds, {670 * factor_x, 860 * factor_y}),
                         engine::act::delay(kCloseShownAfter), engine::act::show()));

    for (int i = 0; i < kLanguageCount; ++i) {
        char image[64];
        std::snprintf(image, sizeof image, "Language_%d_Tamsora.png", i + 1);
        // Fills the grid row by row: i = 4 gives column 1 and row 1, so x 380 and y 570, with
        // image number 5. There are 12 places, so kLanguageCount must not exceed 12 without more
        // rows.
        const engine::Vec2 place(kColumnsX[static_cast<size_t>(i % 3)] * factor_x,
                                 kRowsY[static_cast<size_t>(i / 3)] * factor_y);
        const ButtonLayout layout{image, i, 0.7f * s, 0.7f * s, place, 0};
        ButtonMenu language = addButtonMenu(this, layout, handler);
        language.item->setVisible(false);
        // Kept as an action separate from the pulse, which never ends and so could not be followed
        // by another step.
        language.item->runAction(
            engine::act::seq(engine::act::delay(kLanguagesHiddenSeconds), engine::act::show()));
        // Absolute scales: they replace the initial one.
        language.item->runAction(engine::act::repeatForever(
            engine::act::seq(engine::act::scaleTo(1, 0.7f), engine::act::scaleTo(1, 0.6f))));
        languages_[static_cast<size_t>(i)] = language.item;
        language_menus_[static_cast<size_t>(i)] = language.menu;
    }

    startBannerChain();
    return true;
}

void LanguageSelection::Button_TouchMethod(engine::MenuItem* item) {
    // A call without an item is ignored, as there is no tag to read.
    if (item == nullptr) {
        return;
    }
    const int tag = item->getTag();
    if (tag == kCloseTag) {
        playScreenEffect("click.mp3");
        // The screen is not removed; it and its children only move far outside the visible area.
        setPosition(kOutOfSight);
        return;
    }
    if (tag < 0 || tag >= kLanguageCount) {
        return;  // the background
    }
    gs::LanguageID = tag;
    engine::logf(gs::kLogTag, "lang_id%d", tag);
    gs::set_language = engine::SettingsStore::getInstance();
    // The saved number is one higher than the one used in memory: the first language has
    // LanguageID 0 but is stored as 1. Code reading the setting has to subtract 1.
    gs::set_language->setIntegerForKey(gs::kKeySetLanguage, tag + 1);
    gs::saveSettings(gs::set_language);
    goToMainMenu();
}
