// Every image, sound and particle definition the screens load is one the asset pack knows: a
// name the manifest lacks shows up as a "missing asset" log line.
#include <gtest/gtest.h>

#include <string>

#include "app/screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

class AssetsInUseTest : public ScreenFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(AssetsInUseTest, EveryNameTheScreenLoadsIsKnown) {
    const size_t from = mark();
    goTo(GetParam());
    // Long enough for every timer of the screen (and for the loading screen's hand-over).
    d().wait(25);
    for (const std::string& text : d().logTexts(from)) {
        EXPECT_NE(text.rfind("missing asset", 0), 0u) << text;
        EXPECT_NE(text.rfind("not a particle definition", 0), 0u) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AssetsInUseTest, ::testing::ValuesIn(screenClasses()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
