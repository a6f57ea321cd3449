// Every screen class of the game, for the start-up, the back keys, the player's goto and tests.
// The overlays (settings panels, rate popup) come in a scene of their own, for designers.
#include "game/screen_table.h"

#include <array>
#include <cstring>

#include "app/game_log.h"
#include "app/screen.h"
#include "app/settings_panel.h"
#include "dressup/dressup_playarea.h"
#include "engine/log.h"
#include "makeup/makeup_screen_playarea.h"
#include "screens/description_screen.h"
#include "screens/hello_world.h"
#include "screens/language_selection.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/rate_us_popup_screen.h"
#include "spa/spa_screen_playarea.h"

namespace {

// Names the createScene instantiation for T as a compile-time function pointer, so a table row can
// hold it. Each T has its own instantiation with its own address, which is what lets
// screenRowMadeBy recognise a class by its factory.
template <class T>
constexpr SceneFactory kFactory = &Screen::createScene<T>;

// The single list that every lookup below walks from the top, so names and factories must be
// unique: a second row with the same one would never be reached. The array size is deduced, so
// adding a row is enough for a screen to be found by name, by factory and in screenClasses(),
// whose order is the row order. Designated initialisers must follow the members' declaration
// order, and a member left out takes its default; Setting_Playarea and Baby_setting_panel thus
// have a wholly default scaffold.
constexpr std::array kScreens{
    ScreenRow{.name = "Loading_Screen",
              .make = kFactory<Loading_Screen>,
              .scaffold = {.inputOnAtBuild = true,
                           .keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::BeganOnlyClaims,
                           .back = BackAction::ExitDialog,
                           .bannerChain = true,
                           .chainDelay = 5,
                           .scaleTime = 1}},
    ScreenRow{.name = "HelloWorld",
              .make = kFactory<HelloWorld>,
              .scaffold = {.keyboard = KeyboardOn::AfterOneSecond,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::Full,
                           .touchYCorrection = 40,
                           .back = BackAction::ExitDialog,
                           .bannerChain = true,
                           .scaleTime = 0.5}},
    ScreenRow{.name = "level_screen",
              .make = kFactory<level_screen>,
              .scaffold = {.keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::Full,
                           .touchYCorrection = 40,
                           .back = BackAction::MainMenu,
                           .bannerChain = true}},
    ScreenRow{.name = "Rate_Us_Popup_screen",
              .make = kFactory<Rate_Us_Popup_screen>,
              .scaffold = {.inputOnAtBuild = true,
                           .keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::BeganOnlyClaims,
                           .back = BackAction::MainMenu,
                           .bannerChain = true}},
    ScreenRow{.name = "Description_screen",
              .make = kFactory<Description_screen>,
              .scaffold = {.inputOnAtBuild = true,
                           .keyboard = KeyboardOn::AtBuild,
                           .touch = TouchWiring::BeganOnlyClaims,
                           .back = BackAction::MainMenu}},
    ScreenRow{.name = "LanguageSelection",
              .make = kFactory<LanguageSelection>,
              .scaffold = {.inputOnAtBuild = true, .anchorTopMiddle = true, .bannerChain = true}},
    ScreenRow{.name = "Setting_Playarea", .make = kFactory<Setting_Playarea>},
    ScreenRow{.name = "Baby_setting_panel", .make = kFactory<Baby_setting_panel>},
    ScreenRow{.name = "spa_screen_playarea",
              .make = kFactory<spa_screen_playarea>,
              .scaffold = {.inputOnAtBuild = true,
                           .keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::Full,
                           .touchYCorrection = 30,
                           .back = BackAction::ActivitySelection,
                           .bannerChain = true}},
    ScreenRow{.name = "Makeup_screen_playarea",
              .make = kFactory<Makeup_screen_playarea>,
              .scaffold = {.keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::Full,
                           .touchYCorrection = 40,
                           .back = BackAction::ActivitySelection,
                           .bannerChain = true}},
    ScreenRow{.name = "Dressup_playarea",
              .make = kFactory<Dressup_playarea>,
              .scaffold = {.keyboard = KeyboardOn::AtBuild,
                           .anchorTopMiddle = true,
                           .touch = TouchWiring::Full,
                           .touchYCorrection = 40,
                           .back = BackAction::ActivitySelection,
                           .bannerChain = true}},
};

// The row of a class the table does not know: no scaffold piece at all.
constexpr ScreenRow kUnknown{};

}  // namespace

// Compares the characters, not the pointers, so any spelling-identical string matches. The result
// refers to static storage and stays valid after the call; an unknown or null name is logged and
// yields kUnknown, so a caller can read the scaffold without a check.
const ScreenRow& screenRowNamed(const char* name) {
    if (name != nullptr) {
        for (const ScreenRow& row : kScreens) {
            if (std::strcmp(row.name, name) == 0) {
                return row;
            }
        }
    }
    // A null name is replaced by text here, because passing a null pointer to %s is undefined in
    // printf-style formatting.
    engine::logf(gs::kLogTag, "no scaffold for screen class %s", name != nullptr ? name : "(null)");
    return kUnknown;
}

// Finds the row from the factory alone, for callers that hold no name. For example,
// kFactory<level_screen> fails against the first two rows and returns the third. A miss falls back
// to kUnknown as the lookup by name does.
const ScreenRow& screenRowMadeBy(SceneFactory make) {
    for (const ScreenRow& row : kScreens) {
        if (row.make == make) {
            return row;
        }
    }
    engine::logf(gs::kLogTag, "%s", "no scaffold for a screen class outside the screen table");
    return kUnknown;
}

// Builds a new scene on each call and passes its ownership to the caller. Unlike the row lookups
// it logs nothing on a miss but returns null, which the caller must test. The match is
// case-sensitive: "Loading_Screen" hits the first row, while "loading_screen" gives null.
std::unique_ptr<engine::Scene> makeSceneOf(const std::string& name) {
    for (const ScreenRow& row : kScreens) {
        if (name == row.name) {
            return row.make();
        }
    }
    return nullptr;
}

// The list is built by the lambda on the first call and shared by later ones; initialisation of a
// local static is thread-safe. Callers get a reference to it, not a copy of their own.
const std::vector<std::string>& screenClasses() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        // The row count is known, so the vector allocates its storage once rather than growing as
        // names are added.
        all.reserve(std::size(kScreens));
        for (const ScreenRow& row : kScreens) {
            all.emplace_back(row.name);
        }
        return all;
    }();
    return names;
}
