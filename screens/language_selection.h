#pragma once
// A popup with eleven language buttons: choosing one saves it and goes to the main menu; the
// close button moves the popup out of sight. No screen opens it in this build.
#include <array>
#include <memory>

#include "app/screen.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemImage;
class Scene;
class Sprite;
}  // namespace engine

class LanguageSelection : public Screen {
public:
    static constexpr int kLanguageCount = 11;
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kCloseTag = 420;

    // The scene factory.
    static std::unique_ptr<engine::Scene> scene() { return createScene<LanguageSelection>(); }
    bool init() override;

    // Press handler of every button of the popup, by the button's tag.
    void Button_TouchMethod(engine::MenuItem* item);

    engine::MenuItemImage* languageButton(int i) const { return languages_.at(i); }
    engine::Menu* languageMenu(int i) const { return language_menus_.at(i); }
    engine::MenuItemImage* closeButton() const { return close_; }
    engine::Menu* closeMenu() const { return close_menu_; }
    engine::MenuItemImage* backgroundButton() const { return background_; }
    engine::Sprite* frame() const { return frame_; }

private:
    engine::MenuItemImage* background_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::MenuItemImage* close_ = nullptr;
    engine::Menu* close_menu_ = nullptr;
    std::array<engine::MenuItemImage*, kLanguageCount> languages_{};
    std::array<engine::Menu*, kLanguageCount> language_menus_{};
};
