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

namespace services_test {

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("vellumire-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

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
