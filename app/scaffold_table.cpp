// The scaffold table: which pieces of the common screen pattern each screen class has.
#include <array>
#include <cstring>

#include "app/game_log.h"
#include "app/screen.h"
#include "engine/log.h"

namespace {

using K = KeyboardOn;
using T = TouchWiring;
using B = BackAction;

// class, input on at build, keyboard, anchor (0.5, 1), touch, K, back, chain, D, T
constexpr std::array<ScaffoldRow, 11> kScaffold{{
    {"Loading_Screen", true, K::AtBuild, true, T::BeganOnlyClaims, 0, B::ExitDialog, true, 5, 1},
    {"HelloWorld", false, K::AfterOneSecond, true, T::Full, 40, B::ExitDialog, true, 0, 0.5},
    {"level_screen", false, K::AtBuild, true, T::Full, 40, B::MainMenu, true, 0, 0},
    {"Rate_Us_Popup_screen", true, K::AtBuild, true, T::BeganOnlyClaims, 0, B::MainMenu, true, 0,
     0},
    {"Description_screen", true, K::AtBuild, false, T::BeganOnlyClaims, 0, B::MainMenu, false, 0,
     0},
    {"LanguageSelection", true, K::No, true, T::None, 0, B::None, true, 0, 0},
    {"Setting_Playarea", false, K::No, false, T::None, 0, B::None, false, 0, 0},
    {"Baby_setting_panel", false, K::No, false, T::None, 0, B::None, false, 0, 0},
    {"spa_screen_playarea", true, K::AtBuild, true, T::Full, 30, B::ActivitySelection, true, 0, 0},
    {"Makeup_screen_playarea", false, K::AtBuild, true, T::Full, 40, B::ActivitySelection, true, 0,
     0},
    {"Dressup_playarea", false, K::AtBuild, true, T::Full, 40, B::ActivitySelection, true, 0, 0},
}};

// The row of a class the table does not know: no scaffold piece at all.
constexpr ScaffoldRow kUnknown{"", false, K::No, false, T::None, 0, B::None, false, 0, 0};

}  // namespace

const ScaffoldRow& scaffoldFor(const char* screenClass) {
    if (screenClass != nullptr) {
        for (const ScaffoldRow& row : kScaffold) {
            if (std::strcmp(row.screenClass, screenClass) == 0) {
                return row;
            }
        }
    }
    engine::logf(gs::kLogTag, "no scaffold for screen class %s",
                 screenClass != nullptr ? screenClass : "(null)");
    return kUnknown;
}
