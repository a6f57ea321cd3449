/*
 * Tells a check whether a log line, a log pattern or a sound came since the last such check that
 * held. see() takes in each event and stamps watched texts and sounds with the number of the
 * current period; logSeen() compares the stamps and brings a pattern up to date against the kept
 * lines. logsChecked() raises the number, which makes every log stamp stale at once. What is
 * checked must be registered first, from the script or through watchFor(), which also accounts for
 * what came earlier.
 */
#include "player/run_watch.h"

#include <algorithm>

#include "player/node_property.h"
#include "player/selector.h"

namespace player {

Watch::Watch(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        if (c.kind == CommandKind::ExpectLog || c.kind == CommandKind::WaitLog) {
            if (c.pattern) {
                patterns_.emplace(c.name, Pattern{"*" + c.name + "*"});
            } else {
                // Periods start at 1, so 0 means not seen yet. A text the script checks twice
                // keeps its one entry.
                texts_.emplace(c.name, 0);
            }
        } else if (c.kind == CommandKind::ExpectSound) {
            sounds_.emplace(c.name, 0);
        }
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
            Pattern p{"*" + c.name + "*"};
            if (seenBefore([&p](const std::string& line) { return globMatch(p.glob, line); })) {
                p.seenIn = logPeriod_;
            }
            // The distinct lines kept so far in this period are among `earlier`, just looked at.
            p.scanned = lines_.size();
            p.scannedIn = logPeriod_;
            // A pattern already watched keeps its old entry, as emplace changes nothing for a key
            // that is there.
            patterns_.emplace(c.name, std::move(p));
        } else if (!texts_.contains(c.name)) {
            const bool seen = seenBefore([&c](const std::string& line) { return line == c.name; });
            texts_.emplace(c.name, seen ? logPeriod_ : 0);
        }
    } else if (c.kind == CommandKind::ExpectSound && !sounds_.contains(c.name)) {
        const bool seen = seenBefore([&c](const std::string& file) { return file == c.name; });
        sounds_.emplace(c.name, seen ? soundPeriod_ : 0);
    }
}

void Watch::see(const Event& e) {
    if (e.type == "log") {
        lastLog_ = e.text("text");
        anyLog_ = true;
        // The line moves to the newest place: a line seen before rotates there, a new one takes
        // the oldest slot (or a free one).
        const auto used = recentLogs_.begin() + static_cast<ptrdiff_t>(recentCount_);
        // With A, B, C kept, a second A gives B, C, A. Only the first recentCount_ slots are
        // searched, as those after them may hold texts of an earlier period.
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
            it->second = logPeriod_;
        }
        // Lines are kept for patterns alone, so none are stored while no pattern is watched; one
        // added later learns of them from `earlier`.
        if (patterns_.empty() || lineIndex_.count(lastLog_) != 0) {
            return;
        }
        if (linesBytes_ + lastLog_.size() <= kMaxLinesBytes) {
            const auto placed = lineIndex_.emplace(lastLog_, lines_.size()).first;
            // The pointer stays good while the table grows, since an unordered_map does not move
            // its keys when it rehashes.
            lines_.push_back(&placed->first);
            linesBytes_ += lastLog_.size();
            return;
        }
        // No room for the line: every pattern not held yet looks at it now. A pattern that has
        // not looked at the kept lines does so first, so its lines stay in order.
        for (auto& [text, p] : patterns_) {
            if (p.seenIn != logPeriod_ && (logSeen(text, true) || globMatch(p.glob, lastLog_))) {
                p.seenIn = logPeriod_;
            }
        }
    } else if (e.type == "effect" || e.type == "music") {
        lastSound_ = e.text("file");
        anySound_ = true;
        if (const auto it = sounds_.find(lastSound_); it != sounds_.end()) {
            it->second = soundPeriod_;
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

bool Watch::logSeen(const std::string& text, bool pattern) {
    if (!pattern) {
        const auto it = texts_.find(text);
        return it != texts_.end() && it->second == logPeriod_;
    }
    const auto it = patterns_.find(text);
    if (it == patterns_.end()) {
        return false;
    }
    Pattern& p = it->second;
    if (p.seenIn == logPeriod_) {
        return true;
    }
    // Lines looked at in this period are not matched again: with 3 of 5 done, the search goes on
    // at index 3. A position from an earlier period counts lines since cleared, so the search
    // starts at 0.
    size_t from = p.scannedIn == logPeriod_ ? p.scanned : 0;
    p.scannedIn = logPeriod_;
    for (; from < lines_.size(); ++from) {
        if (globMatch(p.glob, *lines_[from])) {
            p.seenIn = logPeriod_;
            p.scanned = from + 1;
            return true;
        }
    }
    p.scanned = from;
    return false;
}

void Watch::logsChecked() {
    ++logPeriod_;
    // A table grown large is let go of: clearing it would walk all its buckets at every check.
    if (lineIndex_.bucket_count() > 1024) {
        std::unordered_map<std::string, size_t>().swap(lineIndex_);
    } else {
        lineIndex_.clear();
    }
    // These point at the keys of lineIndex_, so both must be emptied together.
    lines_.clear();
    linesBytes_ = 0;
    // The old texts stay in their strings; this flag and the count keep them from being read.
    anyLog_ = false;
    recentCount_ = 0;
}

std::string Watch::lastLog() const {
    if (!anyLog_) {
        return "no log line since the last log check that held";
    }
    std::string out = "last log line " + inQuotes(lastLog_);
    if (recentCount_ > 1) {
        out += " (the other lines before it, newest first:";
        // The newest slot is lastLog_ itself and is left out. With three lines kept, i takes 1 and
        // then 0, and no comma follows the oldest.
        for (size_t i = recentCount_ - 1; i-- > 0;) {
            out += " " + inQuotes(recentLogs_[i]) + (i > 0 ? "," : "");
        }
        out += ")";
    }
    return out;
}

}  // namespace player
