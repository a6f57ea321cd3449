#pragma once
// A fresh process for every test: engine and game globals back to their start, an in-process
// host, a settings file in a temporary folder, and a record of every log line, settings write,
// sound and input change.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_application.h"
#include "app/game_state.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "tests/support/files.h"

namespace app_test {

inline constexpr double kFrame = 1.0 / 60;

struct StoreOp {
    std::string op, key;
    int value = 0;
    std::thread::id thread;
    bool operator==(const StoreOp& o) const {
        return op == o.op && key == o.key && value == o.value;
    }
};

inline StoreOp intOp(const std::string& key, int v) {
    return {"int", key, v, {}};
}
inline StoreOp boolOp(const std::string& key, bool v) {
    return {"bool", key, v ? 1 : 0, {}};
}
inline StoreOp flushOp() {
    return {"flush", "", 0, {}};
}

inline void PrintTo(const StoreOp& s, std::ostream* os) {
    *os << s.op << "(" << s.key << "=" << s.value << ")";
}

struct LogLine {
    std::string tag, text;
    uint64_t frame = 0;
};

// Every engine report, as it happened. Store writes may come from any thread.
class Recorder : public engine::EngineObserver {
public:
    void onMusic(const std::string& file, bool loop) override {
        add("music " + file + (loop ? " loop" : " once"));
    }
    // The frame loop's state at the moment the music changes tells the order of the two steps.
    void onMusicPaused() override { add(std::string("music_pause") + loopState()); }
    void onMusicResumed() override { add(std::string("music_resume") + loopState()); }
    void onVolume(const std::string& channel, float value) override {
        add("volume " + channel + " " + std::to_string(value));
    }
    void onStore(const std::string& op, const std::string& key, int value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        store_.push_back({op, key, value, std::this_thread::get_id()});
    }
    void onInputEnabled(bool enabled) override { add(enabled ? "input on" : "input off"); }

    std::vector<StoreOp> store() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return store_;
    }
    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        store_.clear();
        events_.clear();
    }

private:
    static const char* loopState() {
        return engine::Director::getInstance()->isAnimating() ? " (loop running)"
                                                              : " (loop stopped)";
    }
    void add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
    }
    mutable std::mutex mutex_;
    std::vector<StoreOp> store_;
    std::vector<std::string> events_;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcess();
        engine::setObserver(&recorder);
        engine::setLogSink([this](std::string_view tag, std::string_view text) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logs_.push_back({std::string(tag), std::string(text),
                             engine::Director::getInstance()->getTotalFrames()});
        });
    }

    void TearDown() override {
        resetProcess();
        engine::setObserver(nullptr);
        engine::setLogSink(nullptr);
        engine::JavaBridge::install(nullptr);
    }

    // Engine services, game globals and the host back to the start of a process.
    void resetProcess() {
        reset_process();
        auto host = std::make_unique<engine::InProcessHost>();
        host_ = host.get();
        engine::JavaBridge::install(std::move(host));
    }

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

    std::vector<LogLine> logs() const {
        std::lock_guard<std::mutex> lock(logMutex_);
        return logs_;
    }
    std::vector<std::string> logTexts() const {
        std::vector<std::string> texts;
        for (const LogLine& l : logs()) {
            texts.push_back(l.text);
        }
        return texts;
    }
    size_t countLog(const std::string& text) const {
        const auto texts = logTexts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }
    void clearLogs() {
        std::lock_guard<std::mutex> lock(logMutex_);
        logs_.clear();
    }

    Recorder recorder;
    engine::InProcessHost* host_ = nullptr;

private:
    test_support::TempDir dir_;
    mutable std::mutex logMutex_;
    std::vector<LogLine> logs_;
};

}  // namespace app_test
