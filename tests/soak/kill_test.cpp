// The kill test: a child process plays the unlock paths of the real game (locked makeup and
// dress-up items and rewards, the rate gate, the language popup) on a settings file and is
// killed with SIGKILL at a random moment, again and again. After every kill the file loads with
// no damage, holds exactly what was flushed last or what was being flushed, and gives back no
// unlock; temporary files left by the kill are gone after the next load. VELLUMIRE_KILLS sets the
// number of kills.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "monkey.h"
#include "soak_support.h"
#include "tests/support/files.h"

namespace soak {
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

// Plays the unlock paths until killed. Before every flush the values about to be written go to
// `logFd` in one write.
[[noreturn]] void playUntilKilled(const std::string& store, int logFd, int readyFd, uint32_t seed) {
    player::Driver driver;
    player::DriverOptions options;
    options.storePath = store;
    std::string error;
    if (!driver.start(options, &error)) {
        ::_exit(3);
    }
    driver.setEventListener([logFd](const player::Event& e) {
        if (e.type == "store" && e.text("op") == "flush") {
            const std::string line = lineOf(snapshotOf(SettingsStore::getInstance()->values()));
            if (::write(logFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                ::_exit(4);
            }
        }
    });
    Weights w;
    w.tapNode = 50;
    w.tapPoint = 4;
    w.drag = 3;
    w.twoFingers = 1;
    w.lifecycle = 1;
    w.reward = 10;
    w.rewardThread = 5;
    w.wait = 2;
    w.travel = 8;
    Monkey monkey(seed, areaNamed("unlock"), w);
    monkey.setUp(driver);
    const char ready = 1;
    (void)!::write(readyFd, &ready, 1);
    ::close(readyFd);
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

TEST(KillTest, AKilledGameKeepsEveryFlushedValueAndEveryUnlock) {
    const int kills = static_cast<int>(envNumber("VELLUMIRE_KILLS", 40));
    const auto base = static_cast<uint32_t>(envNumber("VELLUMIRE_KILL_SEED", 1));
    test_support::TempDir dir;
    const std::string store = dir / "settings.txt";
    const std::string flushLog = dir / "flushes.log";
    std::mt19937 rng(base);
    std::uniform_int_distribution<int> delayUs(0, 150000);
    Snapshot previous;
    int midFlush = 0, leftoversSeen = 0, flushes = 0;
    std::set<std::string> everTrue;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1) + " (seed " +
                     std::to_string(base + round) + ")");
        const int logFd = ::open(flushLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        ASSERT_GE(logFd, 0);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            playUntilKilled(store, logFd, ready[1], base + static_cast<uint32_t>(round));
        }
        ::close(ready[1]);
        ::close(logFd);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started) {
            ::usleep(static_cast<useconds_t>(delayUs(rng)));
        }
        ::kill(pid, SIGKILL);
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
            if (value == "bool true" || value == "int 2") {
                everTrue.insert(key + " " + value);
            }
        }
        previous = now;
    }
    std::string reached;
    for (const std::string& k : everTrue) {
        reached += " " + k;
    }
    std::printf(
        "[kill] %d kills survived, %d flushes played, %d kills cut a flush short, %d "
        "left temporary files; reached:%s\n",
        kills, flushes, midFlush, leftoversSeen, reached.c_str());
    // The unlock paths were really played: rewards unlocked categories of both activities, the
    // rate gate was passed and a language was chosen.
    if (kills >= 40) {
        EXPECT_NE(reached.find("chack_lock_level int 2"), std::string::npos) << reached;
        EXPECT_NE(previous.count("set_language"), 0u);
    }
}

}  // namespace
}  // namespace soak
