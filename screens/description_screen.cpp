/*
 * Builds a static page of white text lines over the menu background, with one pulsing button that
 * leads back to the main menu. All of it is set up in init, with touch and back-key handling wired
 * last.
 */
#include "screens/description_screen.h"

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/sound_effect.h"
#include "app/sprite_layout.h"
#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kLineX = 375.014f;

struct LineRow {
    const char* text;
    float y;
    float size;
};

// One short sentence part per line, each narrow enough for the screen at its size.
constexpr std::array<LineRow, Description_screen::kLineCount> kLines{{
    {"A magical beauty salon", 750, 45},
    {"for little stylists!", 680, 45},
    {"Pamper the princess", 610, 45},
    {"in a bubbly spa,", 540, 45},
    {"try on fresh makeup", 470, 45},
    {"from lips to lashes,", 400, 45},
    {"then dress her up in", 330, 44},
    {"accessories and costumes", 260, 45},
    {"fit for a royal ball!", 190, 45},
}};

}  // namespace

bool Description_screen::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    AdmobHelper::AppLovin_FullAd();

    layout::addSprite(this, {.image = "main_bg.png", .position = {384, 512}}, factor_x, factor_y);

    for (size_t i = 0; i < kLines.size(); ++i) {
        auto label = engine::Label::createWithTTF(kLines[i].text, kFont, kLines[i].size);
        label->setColor({255, 255, 255});
        label->setPosition(kLineX * factor_x, kLines[i].y * factor_y);
        // The label is moved into the screen, and lines_ keeps only a plain pointer to it.
        lines_[i] = add(std::move(label), 0);
    }

    const float s = buttonScale(factor_x, factor_y);
    const ButtonLayout homeLayout{
        "Description.png", 1, s, s, {75.506f * factor_x, 940.274f * factor_y}, 100};
    home_ = addButtonMenu(this, homeLayout, [this](engine::MenuItem* item) {
                Home_clicked(item);
            }).item;
    // One pulse takes 1.4 s. The targets are absolute, so the first step replaces the starting
    // scale `s`.
    home_->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.7, 1.0f), engine::act::scaleTo(0.7, 1.1f))));

    wireTouch();
    wireBackKey();
    return true;
}

void Description_screen::Home_clicked(engine::MenuItem*) {
    playScreenEffect("play_btn.mp3");
    goToMainMenu();
}
