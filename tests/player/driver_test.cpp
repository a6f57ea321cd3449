// The driver's history: a long run keeps nothing unless asked, and events are told as they
// happen with their fields in key order. A headless run loads no window library.
#include "player/driver.h"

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
