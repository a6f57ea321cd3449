/*
 * Registers itself as the engine's log sink for as long as it lives and keeps a copy of each line
 * it is handed. One mutex guards the list; the searches work on a copy taken by lines(), so they
 * do not hold up threads that log.
 */
#pragma once
// The one log capture of the test suites: every engine log line while it lives, with the frame
// it was written in. Log lines may come from any thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"

namespace test_support {

struct LogLine {
    std::string tag, text;
    uint64_t frame = 0;
};

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](std::string_view tag, std::string_view text) {
            // Read before the lock is taken, so the mutex is held only while the line is stored.
            const uint64_t frame = engine::Director::getInstance()->getTotalFrames();
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({std::string(tag), std::string(text), frame});
        });
    }
    // The sink holds a pointer to this object, so it has to be taken out before the members go;
    // copying is barred for the same reason.
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const LogLine& l : lines()) {
            out.push_back(l.text);
        }
        return out;
    }
    // Every line as "tag: text".
    std::vector<std::string> tagged() const {
        std::vector<std::string> out;
        for (const LogLine& l : lines()) {
            out.push_back(l.tag + ": " + l.text);
        }
        return out;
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
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace test_support
