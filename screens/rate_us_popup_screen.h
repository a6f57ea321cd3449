#pragma once
// The popup the activity selection lays over itself when the locked dress-up picture is tapped:
// rating the game unlocks that activity for good; closing only clears the popup.
#include <vector>

#include "app/screen.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace engine

class Rate_Us_Popup_screen : public Screen {
public:
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kRateTag = 2000;
    static constexpr int kCloseTag = 3000;
    // The rate gate's values (gs::get_rateus_item and the saved "chack_lock_level").
    static constexpr int kLocked = 1;
    static constexpr int kUnlocked = 2;

    bool init() override;

    // Rates the game, saves the unlock and clears the popup.
    void rate_TouchMethod(engine::MenuItem* item);
    // Clears the popup; nothing is saved.
    void cancel_TouchMethod(engine::MenuItem* item);
    // The full-screen background's handler: takes the touch and does nothing. (Touches outside
    // the background while the popup shows end at the popup as well.)
    void Button_TouchMethod(engine::MenuItem* item);

    engine::MenuItemImage* rateButton() const { return rate_; }
    engine::MenuItemImage* closeButton() const { return close_; }
    engine::MenuItemImage* backgroundButton() const { return background_; }
    // Whether the popup still shows (no button pressed yet).
    bool isShown() const { return shown_; }
    // The elements that clearing moves away: the background menu, the frame, the two labels and
    // the rate and close buttons (inside their menus, which stay in place).
    const std::vector<engine::Node*>& elements() const { return elements_; }

private:
    void clear();
    // Keeps every touch from the screen beneath while the popup shows.
    void guardScreenBeneath();

    engine::MenuItemImage* background_ = nullptr;
    engine::MenuItemImage* rate_ = nullptr;
    engine::MenuItemImage* close_ = nullptr;
    std::vector<engine::Node*> elements_;
    bool shown_ = false;
};
