#pragma once
// A row of the screen table: a screen class's name, its scene factory and its scaffold (which
// pieces of the common screen pattern the class has), and the lookups over the table. The rows
// themselves belong to the game's composition (game/screen_table.cpp), which links every screen
// in; the screens and the kit reach one another only through these lookups, by class name.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

enum class KeyboardOn { No, AtBuild, AfterOneSecond };
enum class TouchWiring { None, BeganOnlyClaims, Full };
enum class BackAction { None, ExitDialog, MainMenu, ActivitySelection };

// The scaffold pieces of one screen class; a field left out is off.
struct Scaffold {
    bool inputOnAtBuild = false;
    KeyboardOn keyboard = KeyboardOn::No;
    bool anchorTopMiddle = false;
    TouchWiring touch = TouchWiring::None;
    float touchYCorrection = 0;  // K; 0 for none
    BackAction back = BackAction::None;
    bool bannerChain = false;
    double chainDelay = 0;  // D, seconds
    double scaleTime = 0;   // T, seconds
};

using SceneFactory = std::unique_ptr<engine::Scene> (*)();

struct ScreenRow {
    const char* name = "";
    SceneFactory make = nullptr;
    Scaffold scaffold{};
};

// The row of the class called `name`; a row with an empty name (and no scaffold piece) when the
// table has none.
const ScreenRow& screenRowNamed(const char* name);
// The row whose factory is `make`; the empty row when none is.
const ScreenRow& screenRowMadeBy(SceneFactory make);

// A new scene of the screen class `name` ("HelloWorld", "level_screen", ...), or null when no
// screen has that class. Overlay classes (settings panels, rate popup) come in a scene of their
// own.
std::unique_ptr<engine::Scene> makeSceneOf(const std::string& name);
// Every screen class makeSceneOf knows, in the table's order.
const std::vector<std::string>& screenClasses();
