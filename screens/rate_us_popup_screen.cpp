#include "screens/rate_us_popup_screen.h"

#include <array>

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/design_space.h"
#include "app/game_state.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kFontSize = 40;

struct LabelRow {
    const char* text;
    engine::Vec2 position;
};
constexpr std::array<LabelRow, 2> kLabels{{
    {"To Unlock This View", {384.998f, 605.857f}},
    {"Rate This Game", {384.998f, 550}},
}};

}  // namespace

bool Rate_Us_Popup_screen::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    const auto at = [this](engine::Vec2 design) {
        return engine::Vec2(design.x * factor_x, design.y * factor_y);
    };

    // A full-screen button: its menu takes every touch that misses the two buttons, so the
    // screen underneath does not react while the popup shows.
    const ButtonLayout backgroundLayout{
        "level_Background.png", kBackgroundTag, factor_x, factor_y, at({384, 512}), 0};
    ButtonMenu background = addButtonMenu(
        this, backgroundLayout, [this](engine::MenuItem* item) { Button_TouchMethod(item); });
    background_ = background.item;
    elements_.push_back(background.menu);

    auto frame = engine::Sprite::create("rate_popup.png");
    frame->setPosition(at({384, 512}));
    frame->setScale(factor_x, factor_y);
    elements_.push_back(add(std::move(frame), 0));

    for (const LabelRow& row : kLabels) {
        auto label = engine::Label::createWithTTF(row.text, kFont, kFontSize);
        label->setColor({255, 255, 255});
        label->setPosition(at(row.position));
        elements_.push_back(add(std::move(label), 0));
    }

    const ButtonLayout rateLayout{"rateus_button.png",      kRateTag,
                                  0.9f * factor_x,          0.9f * factor_y,
                                  at({293.144f, 391.198f}), 0};
    ButtonMenu rate =
        addButtonMenu(this, rateLayout, [this](engine::MenuItem* item) { rate_TouchMethod(item); });
    rate_ = rate.item;
    rate_->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.8, 0.85f), engine::act::scaleTo(0.8, 0.9f))));
    // Clearing moves the two buttons themselves; their menus stay where they are.
    elements_.push_back(rate_);

    const ButtonLayout closeLayout{"Setting_close.png",      kCloseTag,
                                   0.8f * factor_x,          0.8f * factor_y,
                                   at({481.836f, 391.198f}), 0};
    ButtonMenu close = addButtonMenu(this, closeLayout,
                                     [this](engine::MenuItem* item) { cancel_TouchMethod(item); });
    close_ = close.item;
    close.menu->setScale(factor_x, factor_y);
    elements_.push_back(close_);

    shown_ = true;
    startBannerChain();
    wireTouch();
    guardScreenBeneath();
    wireBackKey();
    return true;
}

void Rate_Us_Popup_screen::guardScreenBeneath() {
    // The background button covers only the popup's own box, and a banner shrinks both the popup
    // and the screen it lies on towards the top of the window, which leaves a strip at the
    // bottom uncovered. While the popup shows, this swallows every touch its buttons leave, so
    // nothing beneath reacts under any banner scale. Added after the scaffold's own listener,
    // which still sees the touch first.
    auto guard = engine::EventListenerTouchOneByOne::create();
    guard->setSwallowTouches(true);
    guard->onTouchBegan = [this](engine::Touch*, engine::Event*) { return shown_; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        std::move(guard), this);
}

void Rate_Us_Popup_screen::clear() {
    for (engine::Node* element : elements_) {
        element->setPosition(gs::kParkingPoint);
    }
    shown_ = false;
}

void Rate_Us_Popup_screen::rate_TouchMethod(engine::MenuItem*) {
    playScreenEffect("click.mp3");
    AdmobHelper::rateUs();
    gs::chack_lock = engine::SettingsStore::getInstance();
    gs::chack_lock->setIntegerForKey(gs::kKeyChackLockLevel, kUnlocked);
    gs::saveSettings(gs::chack_lock);
    gs::get_rateus_item = kUnlocked;
    clear();
}

void Rate_Us_Popup_screen::cancel_TouchMethod(engine::MenuItem*) {
    playScreenEffect("click.mp3");
    clear();
}

void Rate_Us_Popup_screen::Button_TouchMethod(engine::MenuItem*) {}
