#pragma once
// What a run's checks look back at: the log lines and sounds since the last check of them that
// held, and the host calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/event.h"
#include "player/script.h"

namespace player {

// What the checks look back at, kept small: for each log text and sound file the script checks,
// whether it came since the last check of it that held; the distinct log lines since the last log
// check that held, for the log patterns; the last log line and sound; how often each host method
// was called.
//
// Every cost is linear in what happens, however many distinct texts and patterns a script checks:
// a check that holds starts a new period (a counter, nothing is cleared text by text), and a log
// pattern is matched only when a check asks for it, against the distinct lines it has not seen
// yet. Past kMaxLinesBytes of distinct lines in one period, further new lines are matched against
// the patterns at once instead of being kept.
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
    bool logSeen(const std::string& text, bool pattern);
    // A log check held: every log check looks only at lines after this one.
    void logsChecked();
    // The last log line, for a failed check's message.
    std::string lastLog() const;

    bool soundSeen(const std::string& file) const {
        const auto it = sounds_.find(file);
        return it != sounds_.end() && it->second == soundPeriod_;
    }
    void soundsChecked() {
        ++soundPeriod_;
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

    static constexpr size_t kMaxLinesBytes = size_t{4} << 20;

private:
    // A pattern the script looks for and the glob that finds it anywhere in a line, made once.
    struct Pattern {
        std::string glob;
        uint64_t seenIn = 0;   // the period in which a line held it
        uint64_t scanned = 0;  // lines_[0, scanned) of period scannedIn looked at
        uint64_t scannedIn = 0;
    };
    // Texts and sounds map to the period in which they last came.
    std::map<std::string, uint64_t, std::less<>> texts_, sounds_;
    std::map<std::string, Pattern, std::less<>> patterns_;
    std::map<std::string, int, std::less<>> hostCalls_;
    // The distinct log lines of this period, in the order they first came.
    std::unordered_map<std::string, size_t> lineIndex_;
    std::vector<const std::string*> lines_;
    size_t linesBytes_ = 0;
    uint64_t logPeriod_ = 1, soundPeriod_ = 1;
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
