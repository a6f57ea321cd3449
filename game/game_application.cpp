/*
 * Starts the game, pauses and resumes it with the host, and returns it to a fresh start for
 * another launch. The native hook hands the engine its design size and asset pack before creating
 * the single application. Launching then prepares the view, music and stored first-run markers,
 * and runs the first scene through the screen table. A reset destroys the application, resets the
 * engine services, and only then hands the settings over again, since the services have just lost
 * them.
 */
#include "game/game_application.h"

#include <memory>

#include "app/design_space.h"
#include "app/game_assets.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "app/screen.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings_store.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr const char* kViewName = "Vellumire";
constexpr const char* kMusic = "CoralynSound.mp3";
constexpr float kMusicVolume = 0.5f;
constexpr float kEffectsVolume = 1.0f;
constexpr const char* kFirstScene = "Loading_Screen";

// Holds the one application; empty until native_app_init fills it and again after destroy_app, so
// a later init can create a new one.
std::unique_ptr<GameApplication>& theApp() {
    static std::unique_ptr<GameApplication> app;
    return app;
}

// Writes `value` to the integer `key` and flushes.
void writeMarker(engine::SettingsStore* store, const char* key, int value) {
    store->setIntegerForKey(key, value);
    gs::saveSettings(store);
}

// What the engine gets from the game when the process starts: the design size and the
// placeholder pack.
void handOverGameSettings() {
    engine::Director::getInstance()->setDesignSize(gs::kDesignSize);
    gs::installGameAssets();
}

}  // namespace

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept, and one is created only when there is none.
    if (director->getOpenGLView() == nullptr) {
        director->setOpenGLView(engine::GLView::create(kViewName));
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    director->getOpenGLView()->setDesignResolutionSize(gs::kDesignWidth, gs::kDesignHeight,
                                                       engine::ResolutionPolicy::ExactFit);

    engine::Audio* audio = engine::Audio::getInstance();
    audio->playBackgroundMusic(kMusic, true);
    audio->setBackgroundMusicVolume(kMusicVolume);
    audio->setEffectsVolume(kEffectsVolume);

    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    gs::set_language = store;
    // An absent marker reads as 0, so this branch runs on the first launch and writes 1; later
    // launches read 1 and skip it.
    if (store->getIntegerForKey(gs::kKeyTemp2, 0) != 1) {
        gs::temp_lang = store;
        writeMarker(store, gs::kKeyTemp2, 1);
    }
    gs::chack_lock = store;
    // A second marker, tested independently of the first. Its branch also sets the listed keys to
    // false, so launches that find it at 1 keep whatever those keys hold by then.
    if (store->getIntegerForKey(gs::kKeyTemp, 0) != 1) {
        gs::temp = store;
        writeMarker(store, gs::kKeyTemp, 1);
        for (const char* key : gs::kFirstRunResetKeys) {
            store->setBoolForKey(key, false);
            gs::saveSettings(store);
        }
    }

    // makeSceneOf gives null for a name outside the table, so the pointer is tested before it is
    // moved into the director.
    if (auto scene = makeSceneOf(kFirstScene)) {
        director->runWithScene(std::move(scene));
    } else {
        engine::logf(gs::kLogTag, "cannot build the first scene %s", kFirstScene);
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::Audio::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::Audio::getInstance()->resumeBackgroundMusic();
}

void native_app_init(void*) {
    engine::logf(gs::kInitLogTag, "%s", "native_app_init");
    handOverGameSettings();
    std::unique_ptr<GameApplication>& app = theApp();
    // A repeated call keeps the existing application, though the settings above are handed over
    // each time.
    if (!app) {
        app = std::make_unique<GameApplication>();
    }
}

void destroy_app() {
    theApp().reset();
}

void reset_process() {
    destroy_app();
    engine::Director::reset();
    engine::Audio::reset();
    engine::SettingsStore::reset();
    engine::AssetPack::reset();
    handOverGameSettings();  // as the process had them from its start
    // The fixed seed gives each reset the same random starting point, so repeated runs are
    // comparable.
    engine::seedRandom(1);
    gs::resetGlobals();
}
