#include "spa/spa_screen_playarea.h"

namespace {

constexpr int kFaceZ = 0;
constexpr int kPanelZ = 5;  // over the face layers, under the tool panel and the tools

}  // namespace

bool spa_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    addBackground("spa_I Pad Size.png", kFaceZ);
    addCharacter("spa_character.png", {381.004f, 474.062f}, kFaceZ);
    addSettingsPanel(kPanelZ, PanelGlobal::Publish);

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
