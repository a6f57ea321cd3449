// The animated layouts of the loading screen and the main menu, probed along their timelines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/sprite.h"
#include "screens/hello_world.h"
#include "screens/loading_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

// One look at one sprite of a layout table, some time after the screen was built.
struct Probe {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands. The rows use designated
    // initializers, which C++ accepts only in declaration order, so the order of these fields
    // matters.
    const char* name;
    // Handed to goTo to open the screen. sprites() can look into Loading_Screen and HelloWorld
    // alone, so a probe of another screen fails until a branch is added there.
    const char* screen;
    int row;    // index in the layout table
    double at;  // seconds after the build
    // From here down, a field left out of a row is not checked. An empty optional is not the same
    // as zero: scaleX = 0 in LoadingSignHidden is a real check, while a missing scaleX checks
    // nothing.
    std::optional<engine::Vec2> position{};
    std::optional<float> scaleX{}, scaleY{};
    std::optional<float> rotation{};
    const char* image = nullptr;
    std::optional<bool> visible{};
    std::optional<engine::Vec2> anchor{};
};

// Each row becomes a test of its own that opens its screen again. Rows between two ends pin the
// course of a move: WaterHalfwayToFirstSwell expects 1.15 and 1.25 at 0.4 s, the midpoint of a
// straight run from 1 and 1.2 to 1.3 on both axes. Two rows for one sprite, such as
// TitleWaitsAbove at 2 s and TitleDroppedIn at 4 s, fix both the wait and the end.
const Probe kProbes[] = {
    // Loading screen: rows 1 background ... 14 girl (0-based here).
    {.name = "BackgroundStill",
     .screen = "Loading_Screen",
     .row = 0,
     .at = 5,
     .position = engine::Vec2(384, 512),
     .scaleX = 1,
     .scaleY = 1},
    {.name = "CloudOneHalfway",
     .screen = "Loading_Screen",
     .row = 1,
     .at = 6,
     .position = engine::Vec2(400, 680),
     .visible = true},
    {.name = "CloudTwoHalfway",
     .screen = "Loading_Screen",
     .row = 2,
     .at = 6,
     .position = engine::Vec2(233, 830)},
    {.name = "TreeOneLeansLeft",
     .screen = "Loading_Screen",
     .row = 4,
     .at = 1,
     .rotation = -2,
     .anchor = engine::Vec2(0.5f, 0)},
    {.name = "TreeTwoLeansRight",
     .screen = "Loading_Screen",
     .row = 5,
     .at = 1,
     .rotation = 2,
     .anchor = engine::Vec2(0.5f, 0)},
    {.name = "TreeThreeBack", .screen = "Loading_Screen", .row = 6, .at = 2, .rotation = 2},
    {.name = "BirdAArrives",
     .screen = "Loading_Screen",
     .row = 7,
     .at = 5,
     .position = engine::Vec2(770, 940)},
    {.name = "BirdASecondLapStartsElsewhere",
     .screen = "Loading_Screen",
     .row = 7,
     .at = 5.2,
     .position = engine::Vec2(-190.4f, 655.8f),
     .visible = true},
    {.name = "BirdAFrames",
     .screen = "Loading_Screen",
     .row = 7,
     .at = 0.45,
     .image = "Bird-3.png"},
    {.name = "BirdCArrives",
     .screen = "Loading_Screen",
     .row = 9,
     .at = 6,
     .position = engine::Vec2(770, 840)},
    {.name = "TitleWaitsAbove",
     .screen = "Loading_Screen",
     .row = 10,
     .at = 2,
     .position = engine::Vec2(384, 1500)},
    {.name = "TitleDroppedIn",
     .screen = "Loading_Screen",
     .row = 10,
     .at = 4,
     .position = engine::Vec2(384, 800),
     .rotation = -5},
    {.name = "TitleSways",
     .screen = "Loading_Screen",
     .row = 10,
     .at = 1,
     .rotation = 5,
     .anchor = engine::Vec2(0.5f, 0.5f)},
    {.name = "LoadingSignHidden",
     .screen = "Loading_Screen",
     .row = 11,
     .at = 3,
     .scaleX = 0,
     .scaleY = 0},
    {.name = "LoadingSignHalfGrown",
     .screen = "Loading_Screen",
     .row = 11,
     .at = 4.5,
     .scaleX = 0.5f,
     .scaleY = 0.5f},
    {.name = "LoadingSignGrown",
     .screen = "Loading_Screen",
     .row = 11,
     .at = 6.1,
     .scaleX = 1,
     .scaleY = 1,
     .image = "Loading-1.png"},
    {.name = "LoadingSignFrames",
     .screen = "Loading_Screen",
     .row = 11,
     .at = 1.6,
     .image = "Loading-4.png"},
    {.name = "BoyWalkedIn",
     .screen = "Loading_Screen",
     .row = 12,
     .at = 2.2,
     .position = engine::Vec2(642.575f, 225.553f),
     .image = "boy5.png"},
    {.name = "GirlWaits",
     .screen = "Loading_Screen",
     .row = 13,
     .at = 2,
     .position = engine::Vec2(-200, 175.553f)},
    {.name = "GirlWalkedIn",
     .screen = "Loading_Screen",
     .row = 13,
     .at = 4.2,
     .position = engine::Vec2(135.415f, 210.553f),
     .image = "girl9.png"},
    // Main menu.
    {.name = "TitleTilts",
     .screen = "HelloWorld",
     .row = HelloWorld::kTitle,
     .at = 0.5,
     .position = engine::Vec2(362.036f, 915.338f),
     .rotation = -3},
    {.name = "PrincessStill",
     .screen = "HelloWorld",
     .row = HelloWorld::kPrincess,
     .at = 3,
     .position = engine::Vec2(361.037f, 398.187f)},
    {.name = "TailFirstFrame",
     .screen = "HelloWorld",
     .row = HelloWorld::kTail,
     .at = 0.1,
     .image = "tail-2.png"},
    {.name = "TailThirdFrame",
     .screen = "HelloWorld",
     .row = HelloWorld::kTail,
     .at = 1.1,
     .image = "tail-1.png"},
    // The first swell starts from x 1, y 1.2.
    {.name = "WaterHalfwayToFirstSwell",
     .screen = "HelloWorld",
     .row = HelloWorld::kWater,
     .at = 0.4,
     .scaleX = 1.15f,
     .scaleY = 1.25f},
    {.name = "WaterSwells",
     .screen = "HelloWorld",
     .row = HelloWorld::kWater,
     .at = 1.6,
     .scaleX = 1.4f,
     .scaleY = 1.4f},
    {.name = "PlayGrowing",
     .screen = "HelloWorld",
     .row = HelloWorld::kPlay,
     .at = 0.45,
     .scaleX = 0.9f,
     .scaleY = 0.9f,
     .image = "Play_Button_Anim_1.png"},
    {.name = "PlayFirstFrame",
     .screen = "HelloWorld",
     .row = HelloWorld::kPlay,
     .at = 0.6,
     .image = "Play_Button_Anim_2.png"},
    {.name = "PlayKeepsLastFrame",
     .screen = "HelloWorld",
     .row = HelloWorld::kPlay,
     .at = 6,
     .image = "Play_Button_Anim_5.png"},
    {.name = "VideoPulses",
     .screen = "HelloWorld",
     .row = HelloWorld::kVideo,
     .at = 1.4,
     .position = engine::Vec2(100, 200),
     .scaleX = 1.1f},
};

class TimelineTest : public ScreenFixture, public ::testing::WithParamInterface<Probe> {
protected:
    // Asks for the running screen as each known type in turn and takes the first that answers. The
    // result points into the live screen and is no copy, so it must not be kept once that screen
    // is gone.
    const std::vector<engine::Sprite*>* sprites() {
        if (auto* loading = screen<Loading_Screen>()) {
            return &loading->sprites();
        }
        if (auto* menu = screen<HelloWorld>()) {
            return &menu->sprites();
        }
        return nullptr;
    }
};

TEST_P(TimelineTest, SpriteIsWhereTheTimelineSays) {
    const Probe& p = GetParam();
    goTo(p.screen);
    // Time zero is the frame before the current one once goTo returns. With frame() at 10 and
    // framesIn(at) at 6, built is 9, the target is 15 and five more frames are run.
    const uint64_t built = d().frame() - 1;
    const int target = static_cast<int>(built) + framesIn(p.at);
    // A probe close to the build may already be reached; then no frame is run, and the count
    // passed to frames() stays positive.
    if (target > static_cast<int>(d().frame())) {
        d().frames(target - static_cast<int>(d().frame()));
    }
    const auto* all = sprites();
    ASSERT_NE(all, nullptr);
    // A negative row turns into a huge unsigned number and fails here too, before the list is
    // indexed.
    ASSERT_LT(static_cast<size_t>(p.row), all->size());
    const engine::Sprite& s = *(*all)[static_cast<size_t>(p.row)];
    if (p.position) {
        EXPECT_NEAR(s.getPositionX(), p.position->x, 0.01f);
        EXPECT_NEAR(s.getPositionY(), p.position->y, 0.01f);
    }
    if (p.scaleX) {
        EXPECT_NEAR(s.getScaleX(), *p.scaleX, 1e-4f);
    }
    if (p.scaleY) {
        EXPECT_NEAR(s.getScaleY(), *p.scaleY, 1e-4f);
    }
    if (p.rotation) {
        EXPECT_NEAR(s.getRotation(), *p.rotation, 1e-3f);
    }
    if (p.image != nullptr) {
        EXPECT_EQ(s.getImage(), p.image);
    }
    if (p.visible) {
        // The condition above asks whether the row sets the field; the star reads the expected
        // value, so an expected false is still compared.
        EXPECT_EQ(s.isVisible(), *p.visible);
    }
    if (p.anchor) {
        // Compared exactly: the anchors in the table are made of 0 and 0.5, which a float holds
        // without rounding.
        EXPECT_EQ(s.getAnchorPoint(), *p.anchor);
    }
}

// Gives names such as Probes/TimelineTest.SpriteIsWhereTheTimelineSays/TitleTilts. Without the
// lambda the tests would be numbered by position, and inserting a row would rename those after it.
INSTANTIATE_TEST_SUITE_P(Probes, TimelineTest, ::testing::ValuesIn(kProbes),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
