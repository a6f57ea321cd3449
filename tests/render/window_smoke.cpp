// Opens the real play window (under a virtual display in the test run), plays a few frames with
// a synthetic key press and a click, takes a shot with the S key and closes by itself. Exit
// status 0 when the window ran, the shot is a picture of the window's size and the recording
// names the shot; 1 otherwise.
#include <SDL.h>
#include <cairo.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "player/options.h"
#include "player/play_session.h"
#include "player/window.h"

// SDL opens a D-Bus connection (screen saver, input methods) that it never closes: that memory is
// the system library's, not the player's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    push(e);
}

void pushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
}

int fail(const std::string& why) {
    std::cerr << "window smoke test: " << why << "\n";
    return 1;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vellumire-window-smoke-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    player::Options options;
    options.outDir = (dir / "out").string();
    options.recordPath = (dir / "played.txt").string();
    options.scale = 0.25;
    options.exitAfterFrames = 20;

    player::PlayHooks hooks;
    hooks.afterFrame = [](player::PlaySession&, uint64_t frames) {
        if (frames == 5) {
            pushClick(96, 206);
        } else if (frames == 8) {
            pushKey(SDLK_s);
        }
    };
    const int status = player::runPlay(options, hooks);
    int result = 0;
    if (status != 0) {
        result = fail("runPlay returned " + std::to_string(status));
    } else {
        const std::string shot = (dir / "out" / "shot-001.png").string();
        cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
        if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
            result = fail("no readable shot " + shot);
        } else if (cairo_image_surface_get_width(png) != 192 ||
                   cairo_image_surface_get_height(png) != 256) {
            result = fail("the shot is not 192 x 256");
        }
        cairo_surface_destroy(png);
        std::ifstream in(options.recordPath);
        const std::string recording((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        for (const char* line :
             {"shot shot-001.png", "down 384.000 200.000", "up 384.000 200.000", "frames 12"}) {
            if (recording.find(line) == std::string::npos) {
                result = fail(std::string("the recording has no '") + line + "':\n" + recording);
            }
        }
    }
    fs::remove_all(dir);
    if (result == 0) {
        std::cout << "window smoke test: passed\n";
    }
    return result;
}
