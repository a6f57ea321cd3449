// The driver's history: a long run keeps nothing unless asked, and events are told as they
// happen with their fields in key order. A headless run loads no window library.
#include "player/driver.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/runner.h"
#include "player/script.h"
#include "player/trace.h"
#include "temp_dir.h"

namespace player {
namespace {

TEST(Driver, KeepsNoHistoryUnlessAskedAndTellsEveryEvent) {
    Driver driver;
    std::string error;
    ASSERT_TRUE(driver.start({}, &error)) << error;
    size_t told = 0;
    std::vector<std::string> touches;
    driver.setEventListener([&](const Event& e) {
        ++told;
        if (e.type == "touch") {
            touches.push_back(traceLine(e));
        }
    });
    driver.frames(600);  // the banner's scale is asked for and logged every frame by now
    driver.tap({100.5f, 200.25f});
    EXPECT_GT(told, 600u);
    EXPECT_EQ(driver.eventCount(), told);
    EXPECT_TRUE(driver.events().empty());
    EXPECT_TRUE(driver.host().calls().empty());
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(
        touches[0],
        R"({"t":10.0,"frame":600,"type":"touch","id":0,"phase":"began","x":100.5,"y":200.25})");

    const size_t before = driver.eventCount();
    driver.keepHistory(true);
    driver.frames(1);
    ASSERT_FALSE(driver.events().empty());
    EXPECT_EQ(driver.events().size(), driver.eventCount() - before);
    EXPECT_EQ(driver.eventCount(), told);
    EXPECT_FALSE(driver.host().calls().empty());
    EXPECT_FALSE(driver.logTexts().empty());
}

size_t mappingCount() {
    std::ifstream maps("/proc/self/maps");
    size_t n = 0;
    for (std::string line; std::getline(maps, line);) {
        ++n;
    }
    return n;
}

// Thousands of callbacks from other threads with no frame between them: only a bounded number of
// threads (each one's stack a mapping of the process) is ever kept, and none of the callbacks is
// lost: the next frames do the work of every one.
TEST(Driver, CallbackThreadsWithoutAFrameBetweenThemAreBounded) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer maps memory of its own for every thread it has seen";
#endif
    Driver driver;
    std::string error;
    ASSERT_TRUE(driver.start({}, &error)) << error;
    size_t rewarded = 0;
    driver.setEventListener([&](const Event& e) {
        rewarded +=
            e.type == "log" && e.text("text").find("callRewardedVideo") != std::string::npos;
    });
    driver.frames(1);
    constexpr size_t kCallbacks = 3000;
    const size_t before = mappingCount();
    size_t most = before;
    for (size_t i = 0; i < kCallbacks; ++i) {
        driver.reward(true);
        if (i % 100 == 99) {
            most = std::max(most, mappingCount());
        }
    }
    EXPECT_LT(most - before, 4 * Driver::kMaxHostThreads) << "of " << kCallbacks << " threads";
    driver.frames(2);
    EXPECT_EQ(rewarded, kCallbacks);
}

TEST(HeadlessRun, MapsNoWindowLibrary) {
    const ParseResult parsed = parseScript("launch\nwait 1\n", "headless.txt");
    ASSERT_TRUE(parsed.ok());
    player_test::TempDir dir;
    Options options;
    options.outDir = dir.path().string();
    ASSERT_EQ(runScript(parsed.script, options).exitCode, 0);
    std::ifstream maps("/proc/self/maps");
    if (!maps) {
        GTEST_SKIP() << "no /proc/self/maps here";
    }
    const std::string text((std::istreambuf_iterator<char>(maps)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("libSDL2"), std::string::npos) << "SDL2 is loaded by a headless run";
}

}  // namespace
}  // namespace player
