#pragma once
// The folding column of settings buttons laid over a running screen: settings (opens and folds
// the column), a fourth button that differs by panel, sound switch, share and more games.
// Baby_setting_panel (main menu) and Setting_Playarea (the activities) are one implementation,
// SettingsPanel, with their differences as data (PanelTraits).
#include <array>

#include "app/screen.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemImage;
}  // namespace engine

// One scale step of a button pulse: to `factor` times the button scale in `seconds`.
struct PulseStep {
    float factor = 0;
    double seconds = 0;
};
// Up to three steps; factor 0 ends the list (no steps: no pulse).
using Pulse = std::array<PulseStep, 3>;

enum class FourthButton { RateUs, ActivitySelection };

struct PanelTraits {
    int direction;           // 1 down, 2 up, 3 right, 4 left
    engine::Vec2 homePoint;  // design point where every menu starts
    const char* fourthImage;
    FourthButton fourth;
    Pulse fourthPulse;
    Pulse soundPulse;
    bool shareExtraTap;  // plays "tap_sound.mp3" once more on share
    Pulse sharePulse;
    Pulse morePulse;
};

class SettingsPanel : public Screen {
public:
    static constexpr int kButtonCount = 5;
    // Tags of the buttons; list index i (1 to 5) holds the button with tag i.
    enum Tag { kSettings = 1, kFourth = 2, kSound = 3, kShare = 4, kMore = 5 };

    explicit SettingsPanel(const PanelTraits& panel);
    bool init() override;

    // Press handler of all five buttons (a scene may also call it with the settings button).
    void panel_clicked(engine::MenuItem* item);
    void panel_desable(float dt);
    void panel_enable(float dt);
    // Replaces the running scene with a new activity selection, at once.
    void goto_levelScreen(float dt);

    bool isOpen() const { return open_; }
    // List index 1 to 5 (settings, fourth, sound, share, more).
    engine::Menu* menuAt(int index) const { return menus_.at(index - 1); }
    engine::MenuItemImage* buttonAt(int index) const { return buttons_.at(index - 1); }
    // Design offset of one step of the column in the panel's direction.
    engine::Vec2 directionStep() const;

private:
    void toggleColumn();
    void switchSound(engine::MenuItemImage* button);
    void pulse(engine::MenuItemImage* button, const Pulse& steps) const;

    const PanelTraits& panel_;
    bool open_ = false;
    std::array<engine::Menu*, kButtonCount> menus_{};
    std::array<engine::MenuItemImage*, kButtonCount> buttons_{};
};

// The main menu's panel: lower right, opens upwards, fourth button rates the game.
class Baby_setting_panel : public SettingsPanel {
public:
    Baby_setting_panel();
};

// The activities' panel: upper left, opens to the right, fourth button returns to the activity
// selection.
class Setting_Playarea : public SettingsPanel {
public:
    Setting_Playarea();
};
