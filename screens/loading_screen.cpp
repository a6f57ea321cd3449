/*
 * Shows an animated splash described entirely by a table and leaves for the main menu when a fixed
 * time is over. init hands the rows to addSprites, which returns the sprites kept in sprites_, and
 * then starts a one-shot timer that ends in Replace_scene. Changing the picture means editing
 * rows, not code.
 */
#include "screens/loading_screen.h"

#include <array>

#include "app/sprite_layout.h"
#include "engine/sprite.h"

namespace {

using namespace layout;

// Long enough for the entrances: the slowest, the loading sign, waits 3 s and grows for 3 s, so it
// is complete at about 6 s. A cloud needs 12 s to cross, so its jump back is not reached in this
// time.
constexpr double kShowSeconds = 10.0;  // then the main menu replaces the splash

// Shared by the three bird rows so that they flap with the same pictures, Bird-1.png to
// Bird-5.png.
constexpr Frames birdFrames() {
    return {"Bird-%d.png", {1, 2, 3, 4, 5}, 0.2, Repeat::Forever};
}

constexpr std::array<SpriteRow, 14> kLayout{{
    {.image = "Loading_Background.png", .position = {384, 512}},
    {.image = "Cloud-1.png",
     .position = {1000, 680},
     .tracks = {forever(moveTo(12, -200, 680), hide(), moveTo(0.1, 1000, 680), show())}},
    {.image = "Cloud-2.png",
     .position = {-384, 830},
     .tracks = {forever(moveTo(12, 850, 830), hide(), moveTo(0.1, -384, 830), show())}},
    {.image = "Cloud-3.png",
     .position = {1000, 950},
     .tracks = {forever(moveTo(12, -200, 950), hide(), moveTo(0.1, 1000, 950), show())}},
    {.image = "Tree-1.png",
     .position = {252.216f, 108.499f},
     .anchor = {0.5f, 0},
     .tracks = {forever(rotateTo(1, -2), rotateTo(1, 2))}},
    {.image = "Tree-2.png",
     .position = {396.978f, 135.454f},
     .anchor = {0.5f, 0},
     .tracks = {forever(rotateTo(1, 2), rotateTo(1, -2))}},
    {.image = "Tree-3.png",
     .position = {528.762f, 133.458f},
     .anchor = {0.5f, 0},
     .tracks = {forever(rotateTo(1, -2), rotateTo(1, 2))}},
    // Each bird's return move ends left of the screen but not where it started.
    {.image = "Bird-1.png",
     .position = {-30, 650.772f},
     .tracks = {forever(moveTo(5, 770, 940), hide(), moveTo(0.1, -210, 650), show())},
     .frames = birdFrames()},
    {.image = "Bird-1.png",
     .position = {-120, 700.772f},
     .tracks = {forever(moveTo(5.5, 770, 740), hide(), moveTo(0.1, -30, 650), show())},
     .frames = birdFrames()},
    {.image = "Bird-1.png",
     .position = {-210, 500.772f},
     .tracks = {forever(moveTo(6, 770, 840), hide(), moveTo(0.1, -120, 650), show())},
     .frames = birdFrames()},
    // The studio title drops in from above the screen and sways.
    {.image = "Brightnook_Title.png",
     .position = {384, 1500},
     .tracks = {once(wait(2), moveTo(2, 384, 800)), forever(rotateTo(1, 5), rotateTo(1, -5))}},
    // The loading sign grows from nothing.
    {.image = "Loading-1.png",
     .position = {384, 480},
     .scaleX = 0,
     .scaleY = 0,
     .tracks = {once(wait(3), scaleTo(3, 1))},
     .frames = {"Loading-%d.png", {1, 2, 3, 4}, 0.5, Repeat::Forever}},
    {.image = "boy1.png",
     .position = {800, 175.553f},
     .tracks = {once(moveTo(2, 642.575f, 225.553f))},
     .frames = {"boy%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.5, Repeat::Forever}},
    {.image = "girl1.png",
     .position = {-200, 175.553f},
     .tracks = {once(wait(2), moveTo(2, 135.415f, 210.553f))},
     .frames = {"girl%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.5, Repeat::Forever}},
}};

}  // namespace

bool Loading_Screen::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    sprites_ = addSprites(this, kLayout, factor_x, factor_y);
    startBannerChain();  // 5 s on this screen
    // Time alone ends the splash; no loading progress is awaited. A new entrance in the table that
    // lasts longer than kShowSeconds would be cut off.
    scheduleOnce(
        "Replace_scene", [this](float dt) { Replace_scene(dt); }, kShowSeconds);
    wireTouch();
    wireBackKey();
    return true;
}

// The elapsed time is ignored, so a direct call leaves at once, without the wait.
void Loading_Screen::Replace_scene(float) {
    goToMainMenu();
}
