// The monkey soak: a seeded random player over every area of the game (taps, drags, two fingers,
// back keys, background and foreground, rewards from another thread, banner answers and missing
// host methods) with the invariants checked every frame. A broken rule fails with the seed and a
// shrunk player script that reproduces it. VELLUMIRE_SOAK_SECONDS (simulated seconds per area)
// and VELLUMIRE_SOAK_SEED set the run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "player/monkey.h"
#include "soak_support.h"
#include "tests/support/files.h"

namespace soak {
using namespace player::monkey;
namespace {

namespace fs = std::filesystem;

constexpr double kSessionSeconds = 300;

// What a session that broke a rule reports: the area, the seed and the rule, then the shortest
// script whose replay (in `folder`) breaks it, or the whole session when its replay did not.
std::string failureReport(const Area& area, uint32_t seed, const std::string& failure,
                          const std::vector<std::string>& lines, const std::string& folder) {
    const std::string again = replay(lines, folder);
    const std::vector<std::string> shortest = again.empty() ? lines : shrink(lines, folder);
    return std::string("area ") + area.name + ", seed " + std::to_string(seed) + ": " + failure +
           "\n" +
           (again.empty() ? "(the replay did not break it; the whole session)\n"
                          : "a shortest script that breaks it:\n") +
           joinLines(shortest);
}

class MonkeySoak : public ::testing::TestWithParam<const char*> {};

TEST_P(MonkeySoak, EveryFrameKeepsTheRules) {
    const Area& area = areaNamed(GetParam());
    const double seconds = envNumber("VELLUMIRE_SOAK_SECONDS", 60);
    const auto base = static_cast<uint32_t>(envNumber("VELLUMIRE_SOAK_SEED", 1));
    test_support::TempDir dir;
    double soaked = 0;
    uint64_t frames = 0;
    size_t maxNodes = 0;
    int sessions = 0;
    int flagsSet = 0, unlocked = 0;  // over all sessions, at their ends
    uint32_t firstSeed = 0, lastSeed = 0;
    for (int i = 0; soaked < seconds; ++i) {
        const uint32_t seed =
            base * 100003u + static_cast<uint32_t>(i) * 7u + static_cast<uint32_t>(GetParam()[0]);
        firstSeed = i == 0 ? seed : firstSeed;
        lastSeed = seed;
        const std::string folder = dir / ("session-" + std::to_string(i));
        fs::create_directories(folder);
        std::vector<std::string> lines;
        std::string failure;
        double played = 0;
        {
            player::Driver driver;
            player::DriverOptions options;
            options.storePath = folder + "/settings.txt";
            options.rewardsRaceFrames = true;
            std::string error;
            ASSERT_TRUE(driver.start(options, &error)) << error;
            Invariants invariants;
            driver.setFrameHook([&] { invariants.check(driver); });
            Monkey monkey(seed, area, soakWeights(), unlockLures());
            lines = monkey.setUp(driver);
            const double limit = std::min(kSessionSeconds, seconds - soaked);
            while (driver.time() < limit && !invariants.broken()) {
                const std::vector<std::string> more = monkey.step(driver);
                lines.insert(lines.end(), more.begin(), more.end());
            }
            driver.joinHostThreads();
            driver.setFrameHook(nullptr);
            played = driver.time();
            frames += invariants.frames();
            maxNodes = std::max(maxNodes, invariants.maxNodes());
            failure = invariants.failure();
            for (const gs::Unlock& u : gs::kUnlocks) {
                flagsSet += *u.flag;
                unlocked += engine::SettingsStore::getInstance()->getBoolForKey(u.key) ? 1 : 0;
            }
        }
        ++sessions;
        soaked += played;
        if (!failure.empty()) {
            FAIL() << failureReport(area, seed, failure, lines, dir / "replay");
        }
        if (played <= 0) {
            FAIL() << "a session of seed " << seed << " did not advance the clock";
        }
    }
    std::printf(
        "[soak] %s: %.0f s simulated in %d sessions (seeds %u to %u), %llu frames, at "
        "most %zu nodes; %d unlock flags set, %d categories unlocked\n",
        area.name, soaked, sessions, firstSeed, lastSeed, static_cast<unsigned long long>(frames),
        maxNodes, flagsSet, unlocked);
    // A long soak of an activity plays its unlocks too.
    if (seconds >= 600 &&
        (area.name == std::string("makeup") || area.name == std::string("dressup"))) {
        EXPECT_GT(unlocked, 0) << "no category of " << area.name << " was unlocked";
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, MonkeySoak, ::testing::Values("front", "spa", "makeup", "dressup"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

// An activity for the whole run in long visits: no back key, no travel and no aim at the
// settings column (which leads home; a random tap can still get there), and every visit's node
// count must stay within the visit bound however long it lasts.
class LongVisit : public ::testing::TestWithParam<const char*> {};

TEST_P(LongVisit, TheSceneStaysWithinItsNodeBound) {
    const Area& area = areaNamed(GetParam());
    const double seconds = envNumber("VELLUMIRE_SOAK_SECONDS", 60);
    const auto seed = static_cast<uint32_t>(envNumber("VELLUMIRE_SOAK_SEED", 1)) * 100019u +
                      static_cast<uint32_t>(GetParam()[0]);
    test_support::TempDir dir;
    std::vector<std::string> lines;
    std::string failure;
    double played = 0, longest = 0;
    size_t growth = 0, maxNodes = 0;
    uint64_t frames = 0;
    {
        player::Driver driver;
        player::DriverOptions options;
        options.storePath = dir / "settings.txt";
        std::string error;
        ASSERT_TRUE(driver.start(options, &error)) << error;
        Invariants invariants;
        driver.setFrameHook([&] { invariants.check(driver); });
        Weights w = soakWeights();
        w.back = 0;
        w.travel = 0;
        Monkey monkey(seed, area, w, unlockLures());
        monkey.avoid = {"Setting-Button.png", "Menu-Button.png"};
        lines = monkey.setUp(driver);
        lines.push_back("goto " + area.screens.front());
        ASSERT_TRUE(driver.gotoScreen(area.screens.front()));
        while (driver.time() < seconds && !invariants.broken()) {
            const std::vector<std::string> more = monkey.step(driver);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        driver.joinHostThreads();
        driver.setFrameHook(nullptr);
        played = driver.time();
        failure = invariants.failure();
        longest = invariants.longestVisit();
        growth = invariants.maxGrowth();
        maxNodes = invariants.maxNodes();
        frames = invariants.frames();
    }
    if (!failure.empty()) {
        FAIL() << failureReport(area, seed, failure, lines, dir / "replay");
    }
    std::printf(
        "[soak] %s long visit: %.0f s simulated (seed %u), %llu frames, longest visit %.0f s, "
        "at most %zu nodes, at most %zu added in a visit (bound %zu)\n",
        area.name, played, seed, static_cast<unsigned long long>(frames), longest, maxNodes, growth,
        Limits{}.maxGrowth);
}

INSTANTIATE_TEST_SUITE_P(Activities, LongVisit, ::testing::Values("spa", "makeup", "dressup"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

TEST(Shrinker, AFailingSessionShrinksToTheCommandsThatBreakTheRule) {
    // A rule made up for the test: the settings file never holds chack_lock_level 2. The rate
    // popup's rate button breaks it; the commands around it do not matter.
    const auto rule = [](Invariants& inv) {
        inv.extra = [](player::Driver&) {
            return engine::SettingsStore::getInstance()->getIntegerForKey("chack_lock_level") == 2
                       ? std::string("rated")
                       : std::string();
        };
    };
    const std::vector<std::string> session = {
        "seed 5",
        "launch",
        "wait 2",
        "goto level_screen",
        "tap 100 100",
        "back",
        "goto level_screen",
        "wait 1",
        "tap 374.24 348.269",
        "wait 0.5",
        "drag 10 10 300 300 3",
        "tap 293.144 391.198",
        "wait 0.5",
        "reward",
        "wait 1",
    };
    test_support::TempDir dir;
    ASSERT_NE(replay(session, dir / "r", rule), "");
    const std::vector<std::string> shortest = shrink(session, dir / "r", rule);
    EXPECT_NE(replay(shortest, dir / "r", rule), "");
    EXPECT_LE(shortest.size(), 4u) << joinLines(shortest);
    EXPECT_NE(std::find(shortest.begin(), shortest.end(), "tap 293.144 391.198"), shortest.end())
        << joinLines(shortest);
}

}  // namespace
}  // namespace soak
