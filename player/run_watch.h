#pragma once
// What a run's checks look back at: the log lines and sounds since the last check of them that
// held, and the host calls.
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "player/event.h"
#include "player/script.h"

namespace player {

// What the checks look back at, kept small: for each log text, log pattern and sound file the
// script checks, whether it came since the last check of it that held; the last log line and
// sound; how often each host method was called.
class Watch {
public:
    explicit Watch(const Script& script);
    void see(const Event& e);

    // Whether the log text, log pattern or sound that `c` (expect-log, wait-log or
    // expect-sound) checks is watched; other commands need nothing.
    [[nodiscard]] bool watches(const ScriptCommand& c) const;
    // Starts watching for it, as a session that is given its commands one at a time learns
    // them: `earlier` are the log lines (or sound files) since the last check of them that held,
    // and count as seen.
    void watchFor(const ScriptCommand& c, std::span<const std::string> earlier);

    // A log line since the last log check that held: exactly `text`, or holding the glob `text`
    // anywhere when `pattern`.
    bool logSeen(const std::string& text, bool pattern) const {
        if (pattern) {
            const auto it = patterns_.find(text);
            return it != patterns_.end() && it->second.seen;
        }
        const auto it = texts_.find(text);
        return it != texts_.end() && it->second;
    }
    // A log check held: every log check looks only at lines after this one.
    void logsChecked() {
        for (auto& [text, seen] : texts_) {
            seen = false;
        }
        for (auto& [pattern, p] : patterns_) {
            p.seen = false;
        }
        anyLog_ = false;
        recentCount_ = 0;
    }
    // The last log line, for a failed check's message.
    std::string lastLog() const;

    bool soundSeen(const std::string& file) const {
        const auto it = sounds_.find(file);
        return it != sounds_.end() && it->second;
    }
    void soundsChecked() {
        for (auto& [file, seen] : sounds_) {
            seen = false;
        }
        anySound_ = false;
    }
    std::string lastSound() const {
        return anySound_ ? "last sound " + lastSound_
                         : "no sound since the last sound check that held";
    }

    // When the game's input switch last changed: frame and time (0 before any change).
    uint64_t inputChangedFrame() const { return inputFrame_; }
    double inputChangedTime() const { return inputT_; }

    int hostCalls(const std::string& method) const {
        const auto it = hostCalls_.find(method);
        return it == hostCalls_.end() ? 0 : it->second;
    }
    const std::string& lastHost() const { return lastHost_; }

private:
    // A pattern the script looks for and the glob that finds it anywhere in a line, made once:
    // every log line is matched against it.
    struct Pattern {
        std::string glob;
        bool seen = false;
    };
    std::map<std::string, bool, std::less<>> texts_, sounds_;
    std::map<std::string, Pattern, std::less<>> patterns_;
    std::map<std::string, int, std::less<>> hostCalls_;
    std::string lastLog_, lastSound_, lastHost_;
    // The last few distinct log lines, oldest first: a line said on every frame takes one place.
    // Fixed slots whose texts are assigned over, so a steady frame allocates nothing.
    std::array<std::string, 5> recentLogs_;
    size_t recentCount_ = 0;
    uint64_t inputFrame_ = 0;
    double inputT_ = 0;
    bool anyLog_ = false, anySound_ = false;
};

}  // namespace player
