#pragma once
// Helpers shared by the service tests: a fresh temporary folder, a log capture and an observer
// that records what the engine tells it.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/observer.h"
#include "tests/support/files.h"

namespace services_test {

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

inline bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

struct LogLine {
    std::string tag, text;
};

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](std::string_view tag, std::string_view text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({std::string(tag), std::string(text)});
        });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int count(const std::string& tag, const std::string& text) const {
        int n = 0;
        for (const LogLine& l : lines()) {
            n += l.tag == tag && l.text == text ? 1 : 0;
        }
        return n;
    }
    int countTag(const std::string& tag) const {
        int n = 0;
        for (const LogLine& l : lines()) {
            n += l.tag == tag ? 1 : 0;
        }
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Writes every observer call as one line of text, installed while it lives.
class RecordingObserver : public engine::EngineObserver {
public:
    RecordingObserver() { engine::setObserver(this); }
    ~RecordingObserver() override { engine::setObserver(nullptr); }
    RecordingObserver(const RecordingObserver&) = delete;
    RecordingObserver& operator=(const RecordingObserver&) = delete;

    void onEffect(const std::string& file, bool loop) override {
        add("effect " + file + (loop ? " loop" : " once"));
    }
    void onEffectsStopped() override { add("effects_stop"); }
    void onMusic(const std::string& file, bool loop) override {
        add("music " + file + (loop ? " loop" : " once"));
    }
    void onMusicPaused() override { add("music_pause"); }
    void onMusicResumed() override { add("music_resume"); }
    void onVolume(const std::string& channel, float value) override {
        std::ostringstream s;
        s << "volume " << channel << " " << value;
        add(s.str());
    }
    void onStore(const std::string& op, const std::string& key, int value) override {
        add("store " + op + " " + key + " " + std::to_string(value));
    }
    void onInputEnabled(bool enabled) override { add(enabled ? "input on" : "input off"); }

    std::vector<std::string> events;

private:
    void add(std::string e) { events.push_back(std::move(e)); }
};

}  // namespace services_test
