#pragma once
// A short text about the game over the main-menu background, with a button back to the main
// menu. Only the main menu's Desc_clicked leads here.
#include <array>

#include "app/screen.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemImage;
}  // namespace engine

class Description_screen : public Screen {
public:
    static constexpr int kLineCount = 9;

    bool init() override;

    // Plays the play sound and goes back to the main menu.
    void Home_clicked(engine::MenuItem* item);

    const std::array<engine::Label*, kLineCount>& lines() const { return lines_; }

private:
    std::array<engine::Label*, kLineCount> lines_{};
    engine::MenuItemImage* home_ = nullptr;
};
