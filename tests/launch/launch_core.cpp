// Launches the game as the host does and plays it headless for a while: the loading screen into
// the main menu, then every screen class for a few seconds with a tap in the middle, a trip to
// the background and back, and the settings file written and read again. Built with only the
// game core (engine, game, JNI side), so it also runs where the player's desktop libraries are
// not built (the libc++ build). Exits 0 when the game got through it all, 1 with a message when
// not.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "app/game_state.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "game/game_application.h"
#include "game/screen_table.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFramesToMainMenu = 11 * 60;
constexpr int kFramesPerScreen = 2 * 60;

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "launch_core: %s\n", what.c_str());
        ++failures;
    }
}

void play(int frames) {
    auto* director = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        director->step(kFrame);
    }
}

std::string runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->layerName() : "";
}

void tapMiddle() {
    auto* director = engine::Director::getInstance();
    const engine::Vec2 middle = director->convertToUI({384, 512});
    director->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, 0, middle);
    play(1);
    director->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Ended, 0, middle);
    play(1);
}

// A fresh folder for the settings file, removed again at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::error_code ec;
        path = std::filesystem::temp_directory_path(ec) /
               ("vellumire-launch-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path, ec);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace

int main() {
    // The game's log goes nowhere; only its amount is told at the end.
    size_t logLines = 0;
    engine::setLogSink([&logLines](std::string_view, std::string_view) { ++logLines; });
    TempFolder folder;
    const std::string store = (folder.path / "settings.txt").string();
    std::string error;
    check(engine::SettingsStore::getInstance()->open(store, &error),
          "cannot open the settings file: " + error);

    native_app_init(nullptr);
    engine::Application* app = engine::Application::getInstance();
    check(app != nullptr, "no application after the init hook");
    if (app == nullptr) {
        return 1;
    }
    app->initGLContextAttrs();
    check(app->applicationDidFinishLaunching(), "launch finished reported failure");
    check(runningScreen() == "Loading_Screen", "first screen is '" + runningScreen() + "'");
    play(kFramesToMainMenu);
    check(runningScreen() == "HelloWorld",
          "the loading screen led to '" + runningScreen() + "', not the main menu");

    for (const std::string& name : screenClasses()) {
        auto scene = makeSceneOf(name);
        check(scene != nullptr, "no scene for " + name);
        if (!scene) {
            continue;
        }
        engine::Director::getInstance()->runWithScene(std::move(scene));
        play(kFramesPerScreen);
        tapMiddle();
        play(kFramesPerScreen / 2);
    }

    app->applicationDidEnterBackground();
    play(30);
    app->applicationWillEnterForeground();
    play(30);

    auto* settings = engine::SettingsStore::getInstance();
    check(settings->flush(), "flushing the settings file failed");
    const int marker = settings->getIntegerForKey(gs::kKeyTemp, 0);
    check(marker == 1, "first-run marker is " + std::to_string(marker));
    const auto frames = engine::Director::getInstance()->getTotalFrames();

    reset_process();
    check(engine::SettingsStore::getInstance()->open(store, &error),
          "cannot reopen the settings file: " + error);
    check(engine::SettingsStore::getInstance()->getIntegerForKey(gs::kKeyTemp, 0) == 1,
          "the first-run marker did not survive a new launch");
    reset_process();

    if (failures != 0) {
        return 1;
    }
    std::printf("launch_core: %zu screens, %llu frames played, %zu log lines\n",
                screenClasses().size(), static_cast<unsigned long long>(frames), logLines);
    return 0;
}
