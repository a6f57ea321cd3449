#pragma once
// A fresh process for every test (the player driver's process reset: engine and game globals
// back to their start, an in-process host), a settings file in a temporary folder, and a record
// of every log line, settings write, sound and input change.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "game/game_application.h"
#include "player/driver.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_observer.h"

namespace app_test {

inline constexpr double kFrame = 1.0 / 60;

using test_support::boolOp;
using test_support::flushOp;
using test_support::intOp;
using test_support::LogLine;
using test_support::StoreOp;
// Every engine report, as it happened (store writes may come from any thread).
using Recorder = test_support::RecordingObserver;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcess();
        log_.clear();
        recorder.clear();
    }

    void TearDown() override {
        resetProcess();
        engine::JavaBridge::install(nullptr);
    }

    // Engine services, game globals and the host back to the start of a process, as the
    // player's driver does it.
    void resetProcess() { host_ = player::Driver::resetProcess(); }

    std::string storePath() const { return dir_.file("settings.txt"); }

    void openStore() {
        std::string error;
        ASSERT_TRUE(engine::SettingsStore::getInstance()->open(storePath(), &error)) << error;
    }

    // What the host glue does: the init hook, the surface attributes, launch finished.
    void launch() {
        native_app_init(nullptr);
        engine::Application* app = engine::Application::getInstance();
        ASSERT_NE(app, nullptr);
        app->initGLContextAttrs();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }

    // A new process on the same settings file.
    void relaunch() {
        resetProcess();
        recorder.clear();
        openStore();
        launch();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Director::getInstance()->step(kFrame);
        }
    }

    std::vector<LogLine> logs() const { return log_.lines(); }
    std::vector<std::string> logTexts() const { return log_.texts(); }
    size_t countLog(const std::string& text) const {
        const auto texts = logTexts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }
    void clearLogs() { log_.clear(); }

    Recorder recorder;
    engine::InProcessHost* host_ = nullptr;

private:
    test_support::TempDir dir_;
    test_support::LogCapture log_;
};

}  // namespace app_test
