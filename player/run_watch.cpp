#include "player/run_watch.h"

#include <algorithm>

#include "player/node_property.h"
#include "player/selector.h"

namespace player {

Watch::Watch(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        watchFor(c, {});
    }
}

bool Watch::watches(const ScriptCommand& c) const {
    if (c.kind == CommandKind::ExpectLog || c.kind == CommandKind::WaitLog) {
        return c.pattern ? patterns_.contains(c.name) : texts_.contains(c.name);
    }
    return c.kind != CommandKind::ExpectSound || sounds_.contains(c.name);
}

void Watch::watchFor(const ScriptCommand& c, std::span<const std::string> earlier) {
    const auto seenBefore = [&earlier](const auto& holds) {
        return std::any_of(earlier.begin(), earlier.end(), holds);
    };
    if (c.kind == CommandKind::ExpectLog || c.kind == CommandKind::WaitLog) {
        if (c.pattern) {
            std::string glob = "*" + c.name + "*";
            const bool seen =
                seenBefore([&glob](const std::string& line) { return globMatch(glob, line); });
            patterns_.emplace(c.name, Pattern{std::move(glob), seen});
        } else {
            texts_.emplace(c.name,
                           seenBefore([&c](const std::string& line) { return line == c.name; }));
        }
    } else if (c.kind == CommandKind::ExpectSound) {
        sounds_.emplace(c.name,
                        seenBefore([&c](const std::string& file) { return file == c.name; }));
    }
}

void Watch::see(const Event& e) {
    if (e.type == "log") {
        lastLog_ = e.text("text");
        anyLog_ = true;
        // The line moves to the newest place: a line seen before rotates there, a new one takes
        // the oldest slot (or a free one).
        const auto used = recentLogs_.begin() + static_cast<ptrdiff_t>(recentCount_);
        const auto again = std::find(recentLogs_.begin(), used, lastLog_);
        if (again != used) {
            std::rotate(again, again + 1, used);
        } else if (recentCount_ == recentLogs_.size()) {
            std::rotate(recentLogs_.begin(), recentLogs_.begin() + 1, recentLogs_.end());
            recentLogs_.back() = lastLog_;
        } else {
            recentLogs_[recentCount_++] = lastLog_;
        }
        if (const auto it = texts_.find(lastLog_); it != texts_.end()) {
            it->second = true;
        }
        for (auto& [pattern, p] : patterns_) {
            p.seen = p.seen || globMatch(p.glob, lastLog_);
        }
    } else if (e.type == "effect" || e.type == "music") {
        lastSound_ = e.text("file");
        anySound_ = true;
        if (const auto it = sounds_.find(lastSound_); it != sounds_.end()) {
            it->second = true;
        }
    } else if (e.type == "input") {
        inputFrame_ = e.frame;
        inputT_ = e.t;
    } else if (e.type == "host") {
        lastHost_ = e.text("method");
        const auto it = hostCalls_.find(lastHost_);
        if (it != hostCalls_.end()) {
            ++it->second;
        } else {
            hostCalls_.emplace(lastHost_, 1);
        }
    }
}

std::string Watch::lastLog() const {
    if (!anyLog_) {
        return "no log line since the last log check that held";
    }
    std::string out = "last log line " + inQuotes(lastLog_);
    if (recentCount_ > 1) {
        out += " (the other lines before it, newest first:";
        for (size_t i = recentCount_ - 1; i-- > 0;) {
            out += " " + inQuotes(recentLogs_[i]) + (i > 0 ? "," : "");
        }
        out += ")";
    }
    return out;
}

}  // namespace player
