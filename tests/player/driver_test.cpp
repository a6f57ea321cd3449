// The driver's history: a long run keeps nothing unless asked, and events are told as they
// happen with their fields in key order.
#include "player/driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/trace.h"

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

}  // namespace
}  // namespace player
