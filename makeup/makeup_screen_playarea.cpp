#include "makeup/makeup_screen_playarea.h"

namespace {

constexpr int kPanelZ = 5;

}  // namespace

bool Makeup_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();

    addBackground("Makeup_Bg.png");
    addCharacter("makeup_Character.png", {365, 523});
    addSettingsPanel(kPanelZ);

    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}
