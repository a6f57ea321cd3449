// The kill test: a child process plays the unlock paths of the real game (locked makeup and
// dress-up items and rewards, the rate gate, the language popup) on a settings file, a monkey
// heading for them, and is killed with SIGKILL at a random moment, again and again. After every
// kill the file loads with no damage, holds exactly what was flushed last or what was being
// flushed, and gives back no unlock; temporary files left by the kill are gone after the next
// load. Once everything is unlocked the store starts over as on a new device, so that unlock
// writes go on being killed. The run fails when no unlock of either activity survived, so the
// paths cannot drop out unnoticed. VELLUMIRE_KILLS sets the number of kills.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "dressup/dressup_catalogue.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "makeup/makeup_catalogue.h"
#include "player/monkey.h"
#include "soak_support.h"
#include "tests/support/files.h"

namespace soak {
using namespace player::monkey;
namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

using Snapshot = std::map<std::string, std::string>;  // key -> "int 2" / "bool true"

Snapshot snapshotOf(const SettingsStore::Values& values) {
    Snapshot s;
    for (const auto& [key, v] : values) {
        s[key] = v.type == SettingsStore::Value::Type::Bool
                     ? std::string(v.boolValue ? "bool true" : "bool false")
                     : "int " + std::to_string(v.intValue);
    }
    return s;
}

// One line per flush: "key=value;key=value;...\n" (keys of the game have no '=' or ';').
std::string lineOf(const Snapshot& s) {
    std::string line;
    for (const auto& [key, value] : s) {
        line += key + "=" + value + ";";
    }
    return line + "\n";
}

// The snapshots whose lines were written whole.
std::vector<std::string> wholeLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start + 1));
    }
    return lines;
}

bool isMakeupKey(const std::string& key) {
    return std::any_of(makeup::kCatalogue.begin(), makeup::kCatalogue.end(),
                       [&key](const makeup::CategoryRow& r) { return key == r.savedKey; });
}
bool isDressupKey(const std::string& key) {
    return std::any_of(dressup::kCatalogue.begin(), dressup::kCatalogue.end(),
                       [&key](const dressup::CategoryRow& r) { return key == r.savedKey; });
}

bool holds(const Snapshot& s, const std::string& key, const std::string& value) {
    const auto it = s.find(key);
    return it != s.end() && it->second == value;
}

// Whether the store holds every unlock the screen `home` leads to.
bool done(const Snapshot& s, const std::string& home) {
    if (home == "level_screen") {
        return holds(s, gs::kKeyChackLockLevel, "int 2");
    }
    if (home == "LanguageSelection") {
        return s.count(gs::kKeySetLanguage) != 0;
    }
    const bool makeup = home == "Makeup_screen_playarea";
    for (const gs::Unlock& u : gs::kUnlocks) {
        if ((makeup ? isMakeupKey(u.key) : isDressupKey(u.key)) && !holds(s, u.key, "bool true")) {
            return false;
        }
    }
    return true;
}

// Where the next child starts (and returns to when it leaves the unlock screens): a screen whose
// unlocks the store does not hold yet, mostly an activity, whose unlocks take the longest.
std::string nextHome(const Snapshot& s, std::mt19937& rng) {
    static constexpr const char* kHomes[] = {"Makeup_screen_playarea", "Dressup_playarea",
                                             "Makeup_screen_playarea", "Dressup_playarea",
                                             "level_screen",           "LanguageSelection"};
    std::vector<std::string> open;
    for (const char* home : kHomes) {
        if (!done(s, home)) {
            open.emplace_back(home);
        }
    }
    if (open.empty()) {
        open.assign(std::begin(kHomes), std::end(kHomes));
    }
    return open[rng() % open.size()];
}

// Plays the unlock paths until killed. A byte goes to `readyFd` once the store is open, before
// the launch (whose first run writes the reset keys). Before every flush the values about to be
// written go to `logFd` in one write; once the launch is over, a byte also goes to `progressFd`
// (which never blocks).
[[noreturn]] void playUntilKilled(const std::string& store, int logFd, int progressFd, int readyFd,
                                  uint32_t seed, const std::string& home) {
    player::Driver driver;
    player::DriverOptions options;
    options.storePath = store;
    std::string error;
    if (!driver.start(options, &error)) {
        ::_exit(3);
    }
    bool playing = false;
    driver.setEventListener([logFd, progressFd, &playing](const player::Event& e) {
        if (e.type == "store" && e.text("op") == "flush") {
            const std::string line = lineOf(snapshotOf(SettingsStore::getInstance()->values()));
            if (::write(logFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                ::_exit(4);
            }
            if (playing) {
                const char flushing = 1;
                (void)!::write(progressFd, &flushing, 1);
            }
        }
    });
    // Mostly heading for the unlocks, with random play in between, on its home screen.
    Weights w;
    w.lure = 40;
    w.tapNode = 8;
    w.tapPoint = 1;
    w.drag = 2;
    w.twoFingers = 1;
    w.back = 0;  // the back key leaves an activity: that is for the soak
    w.lifecycle = 1;
    w.reward = 8;
    w.rewardThread = 4;
    w.wait = 3;
    w.travel = 0;  // each child plays its home screen (and returns there)
    Area area = areaNamed("unlock");
    std::rotate(area.screens.begin(), std::find(area.screens.begin(), area.screens.end(), home),
                area.screens.end());
    Monkey monkey(seed, area, w, unlockLures());
    monkey.banners = {1};  // no banner: taps hit what they aim at
    const char ready = 1;
    (void)!::write(readyFd, &ready, 1);
    ::close(readyFd);
    monkey.setUp(driver);
    playing = true;
    for (;;) {
        monkey.step(driver);
    }
}

bool leftovers(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Reads bytes from `fd` until `count` have come or `seconds` have passed; how many came.
int awaitBytes(int fd, int count, double seconds) {
    int got = 0;
    char buf[64];
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t n =
            ::read(fd, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(count - got)));
        if (n <= 0) {
            break;
        }
        got += static_cast<int>(n);
    }
    return got;
}

// Every unlock key true, the rate gate passed and a language chosen: nothing is left to unlock.
bool everythingUnlocked(const Snapshot& s) {
    return done(s, "Makeup_screen_playarea") && done(s, "Dressup_playarea") &&
           done(s, "level_screen") && done(s, "LanguageSelection");
}

TEST(KillTest, AKilledGameKeepsEveryFlushedValueAndEveryUnlock) {
    const int kills = static_cast<int>(envNumber("VELLUMIRE_KILLS", 40));
    const auto base = static_cast<uint32_t>(envNumber("VELLUMIRE_KILL_SEED", 1));
    test_support::TempDir dir;
    const std::string store = dir / "settings.txt";
    const std::string flushLog =
        dir.path().parent_path() / (dir.path().filename().string() + ".log");
    std::mt19937 rng(base);
    // A quarter of the kills come early (the launch with its first-run writes, the first moves);
    // the others after one to three flushes of the play have started (an unlock, the rate gate,
    // a language), then after a random delay: mostly within the flush just started, otherwise
    // anywhere in the play that follows.
    std::uniform_int_distribution<int> earlyUs(0, 30000);
    std::uniform_int_distribution<int> flushesBefore(1, 3);
    std::uniform_int_distribution<int> shortDelayUs(0, 3000);
    std::uniform_int_distribution<int> longDelayUs(0, 60000);
    // The wait for those flushes ends as soon as they come; the bound only matters for a child
    // that is slow (a sanitizer build on a loaded machine) or has nothing left to play, and such a
    // child is killed wherever it is.
    constexpr double kMostSecondsForFlushes = 8;
    Snapshot previous;
    int midFlush = 0, leftoversSeen = 0, flushes = 0, devices = 1, waitedOut = 0;
    std::map<std::string, int> unlocked;  // key -> times it turned true in the file
    int makeupUnlocks = 0, dressupUnlocks = 0, rated = 0, languages = 0;
    // At least `kills` kills, and more (up to four times as many) until every path has been
    // kept once, so that a short run checks them all too.
    const auto everyPath = [&] {
        return makeupUnlocks > 0 && dressupUnlocks > 0 && rated > 0 && languages > 0;
    };
    int round = 0;
    for (; round < kills || (!everyPath() && round < 4 * kills); ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1) + " (seed " +
                     std::to_string(base + static_cast<uint32_t>(round)) + ")");
        const int logFd = ::open(flushLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        ASSERT_GE(logFd, 0);
        int ready[2], progress[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(progress), 0);
        ASSERT_EQ(::fcntl(progress[1], F_SETFL, O_NONBLOCK), 0);
        const std::string home = nextHome(previous, rng);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ::close(progress[0]);
            playUntilKilled(store, logFd, progress[1], ready[1],
                            base + static_cast<uint32_t>(round), home);
        }
        ::close(ready[1]);
        ::close(progress[1]);
        ::close(logFd);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started && rng() % 4 == 0) {
            ::usleep(static_cast<useconds_t>(earlyUs(rng)));
        } else if (started) {
            const int wanted = flushesBefore(rng);
            waitedOut += awaitBytes(progress[0], wanted, kMostSecondsForFlushes) < wanted ? 1 : 0;
            ::usleep(
                static_cast<useconds_t>(rng() % 2 == 0 ? shortDelayUs(rng) : longDelayUs(rng)));
        }
        ::kill(pid, SIGKILL);
        ::close(progress[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game stopped by itself, status " << status;

        const std::vector<std::string> flushed = wholeLines(test_support::readFile(flushLog));
        flushes += static_cast<int>(flushed.size());
        leftoversSeen += leftovers(dir.path().string()) ? 1 : 0;
        std::vector<std::string> damage;
        engine::setLogSink([&damage](std::string_view tag, std::string_view text) {
            if (tag == "settings") {
                damage.emplace_back(text);
            }
        });
        SettingsStore::reset();
        std::string error;
        const bool opened = SettingsStore::getInstance()->open(store, &error);
        engine::setLogSink(nullptr);
        ASSERT_TRUE(opened) << error;
        EXPECT_TRUE(damage.empty()) << damage.front();
        EXPECT_FALSE(leftovers(dir.path().string()));
        const Snapshot now = snapshotOf(SettingsStore::getInstance()->values());
        SettingsStore::reset();

        // The last flush that was started, or the one before it (cut short by the kill).
        const std::string line = lineOf(now);
        const std::string before =
            flushed.size() >= 2 ? flushed[flushed.size() - 2] : lineOf(previous);
        if (flushed.empty()) {
            EXPECT_EQ(now, previous);
        } else if (line != flushed.back()) {
            EXPECT_EQ(line, before) << "the last flush was " << flushed.back();
            ++midFlush;
        }
        for (const auto& [key, value] : previous) {
            ASSERT_EQ(now.count(key), 1u) << key << " is gone";
            if (value == "bool true" || (key == "chack_lock_level" && value == "int 2") ||
                ((key == "temp" || key == "temp2") && value == "int 1")) {
                EXPECT_EQ(now.at(key), value) << key << " was taken back";
            }
        }
        for (const auto& [key, value] : now) {
            const auto was = previous.find(key);
            if (was != previous.end() && was->second == value) {
                continue;
            }
            if (value == "bool true") {
                ++unlocked[key];
                makeupUnlocks += isMakeupKey(key) ? 1 : 0;
                dressupUnlocks += isDressupKey(key) ? 1 : 0;
            } else if (key == gs::kKeyChackLockLevel && value == "int 2") {
                ++rated;
            } else if (key == gs::kKeySetLanguage) {
                ++languages;
            }
        }
        previous = now;
        if (everythingUnlocked(now)) {
            // A new device: the unlocks are played again from a first run.
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(dir.path())) {
                files.push_back(e.path());
            }
            for (const fs::path& f : files) {
                fs::remove(f);
            }
            previous.clear();
            ++devices;
        }
    }
    fs::remove(flushLog);
    std::string reached;
    for (const auto& [key, times] : unlocked) {
        reached += " " + key + " " + std::to_string(times);
    }
    std::printf(
        "[kill] %d kills survived on %d stores, %d flushes played, %d kills cut a flush short, "
        "%d left temporary files, %d waited out; unlocks kept: %d makeup, %d dress-up, %d rate "
        "gate, %d language;%s\n",
        round, devices, flushes, midFlush, leftoversSeen, waitedOut, makeupUnlocks, dressupUnlocks,
        rated, languages, reached.c_str());
    // The unlock paths were really played and their writes survived the kills: rewards unlocked
    // categories of both activities, the rate gate was passed and a language was chosen.
    if (kills >= 10) {
        EXPECT_GT(makeupUnlocks, 0) << reached;
        EXPECT_GT(dressupUnlocks, 0) << reached;
        EXPECT_GT(rated, 0);
        EXPECT_GT(languages, 0);
    }
}

}  // namespace
}  // namespace soak
