// Every screen class by name, for the start-up, the back keys, the player's goto and tests.
// The overlays (settings panels, rate popup) come in a scene of their own, for designers.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "dressup/dressup_playarea.h"
#include "makeup/makeup_screen_playarea.h"
#include "screens/description_screen.h"
#include "screens/hello_world.h"
#include "screens/language_selection.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/rate_us_popup_screen.h"
#include "screens/settings_panel.h"
#include "spa/spa_screen_playarea.h"

namespace {

// Pairs a class name with a plain function pointer that takes no arguments, so a screen can be
// built from text without its type being known to the caller.
struct ScreenEntry {
    const char* name;
    std::unique_ptr<engine::Scene> (*make)();
};

// The size is written out, so a twelfth entry will not compile until it is raised, and a size
// larger than the list would leave entries with a null name that the lookup below cannot compare.
// LanguageSelection goes through its own scene function instead of the shared factory.
constexpr std::array<ScreenEntry, 11> kScreens{{
    {"Loading_Screen", &Screen::createScene<Loading_Screen>},
    {"HelloWorld", &Screen::createScene<HelloWorld>},
    {"level_screen", &Screen::createScene<level_screen>},
    {"Rate_Us_Popup_screen", &Screen::createScene<Rate_Us_Popup_screen>},
    {"Description_screen", &Screen::createScene<Description_screen>},
    {"LanguageSelection", &LanguageSelection::scene},
    {"Setting_Playarea", &Screen::createScene<Setting_Playarea>},
    {"Baby_setting_panel", &Screen::createScene<Baby_setting_panel>},
    {"spa_screen_playarea", &Screen::createScene<spa_screen_playarea>},
    {"Makeup_screen_playarea", &Screen::createScene<Makeup_screen_playarea>},
    {"Dressup_playarea", &Screen::createScene<Dressup_playarea>},
}};

}  // namespace

// Compares text, case included, and builds a new scene on each match. Null means the name is
// unknown.
std::unique_ptr<engine::Scene> makeSceneOf(const std::string& name) {
    for (const ScreenEntry& entry : kScreens) {
        if (name == entry.name) {
            return entry.make();
        }
    }
    return nullptr;
}

const std::vector<std::string>& screenClasses() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        all.reserve(std::size(kScreens));
        for (const ScreenEntry& entry : kScreens) {
            all.emplace_back(entry.name);
        }
        return all;
    }();
    return names;
}
