// The spa played long and out of order: leaving while a tool is held, a tool grabbed again on its
// way back, and the tweezers worked over and over a plucked hair.
#include <gtest/gtest.h>

#include <string>

#include "app/settings_panel.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "tests/spa/spa_fixture.h"

namespace {

using engine::Vec2;

class SpaLongPlay : public SpaFixture {};

// ---- a held tool's loop sound ends with the visit -----------------------------------------------

struct LeaveCase {
    const char* name;
    int stage;
    const char* loop;
    bool byHomeButton;  // the settings column's home button with another finger, else back
};

class SpaLeavingWhileHeld : public SpaFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SpaLeavingWhileHeld, TheLoopStopsWhenTheSceneGoes) {
    const LeaveCase& c = GetParam();
    playUpTo(c.stage);
    bringIn(c.stage);
    // A drag and a release first: the flag is armed again whatever the stage before left it.
    hold(toolOf(c.stage));
    moveTo(kOnFace);
    lift();
    d().wait(1.1);
    const size_t from = mark();
    hold(toolOf(c.stage));
    moveTo(kOnFace);
    moveTo(kOnFace + Vec2(4, 0));
    ASSERT_EQ(countEffect(c.loop, from), 1) << "the loop plays";
    const size_t held = mark();
    if (c.byHomeButton) {
        Setting_Playarea* panel = spa()->settingsPanel();
        ASSERT_NE(panel, nullptr);
        d().tap(centreOf(*panel->buttonAt(SettingsPanel::kSettings)), 1);
        d().wait(1.0);
        d().tap(centreOf(*panel->buttonAt(SettingsPanel::kFourth)), 1);
        d().wait(0.6);
    } else {
        d().back();
        d().frames(2);
    }
    ASSERT_EQ(d().sceneName(), "level_screen");
    EXPECT_EQ(eventsOf("effects_stop", held).size(), 1u) << "the loop plays on after the spa";
    EXPECT_EQ(countEffect(c.loop, held), 0);
    lift();
}

INSTANTIATE_TEST_SUITE_P(
    Spa, SpaLeavingWhileHeld,
    ::testing::Values(LeaveCase{"CreamByBack", 1, "Cream_playing.mp3", false},
                      LeaveCase{"CreamByHomeButton", 1, "Cream_playing.mp3", true},
                      LeaveCase{"ShowerByBack", 2, "shower.mp3", false},
                      LeaveCase{"TowelByHomeButton", 3, "towel_playing.mp3", true}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

// ---- a tool grabbed again takes its parts along -------------------------------------------------

struct RegrabCase {
    const char* name;
    int stage;
    SpaNode part;  // what the tool carries: the spray or the steam
    Vec2 offset;   // where the part goes from the tool on a move
};

class SpaRegrab : public SpaFixture, public ::testing::WithParamInterface<RegrabCase> {};

TEST_P(SpaRegrab, PickingTheToolUpAgainStopsTheFlightsOfItsParts) {
    const RegrabCase& c = GetParam();
    playUpTo(c.stage);
    bringIn(c.stage);
    const SpaNode tool = toolOf(c.stage);
    hold(tool);
    moveTo({600, 300});
    lift();
    d().frames(2);  // the way back and the part's way out have begun
    hold(tool);
    const Vec2 finger{590, 320};
    moveTo(finger);
    for (int frame = 0; frame < 6; ++frame) {
        d().frames(1);
        const Vec2 toolAt = node(tool)->getPosition();
        const Vec2 partAt = node(c.part)->getPosition();
        EXPECT_NEAR(toolAt.x, finger.x, 1e-3) << "frame " << frame;
        EXPECT_NEAR(toolAt.y, finger.y, 1e-3) << "frame " << frame;
        EXPECT_NEAR(partAt.x, finger.x + c.offset.x, 1e-3) << "frame " << frame;
        EXPECT_NEAR(partAt.y, finger.y + c.offset.y, 1e-3) << "frame " << frame;
    }
    lift();
}

INSTANTIATE_TEST_SUITE_P(Spa, SpaRegrab,
                         ::testing::Values(RegrabCase{"ShowerSpray", 2, SpaNode::Spray1, {-50, 50}},
                                           RegrabCase{"Steam", 14, SpaNode::Steam, {0, 30}}),
                         [](const ::testing::TestParamInfo<RegrabCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- the tweezers keep one burst and one pinch --------------------------------------------------

TEST_F(SpaLongPlay, TweezersOverAPluckedHairKeepOneBurstAndOnePinch) {
    playUpTo(6);
    bringIn(6);
    const int before = static_cast<int>(spa()->getChildren().size());
    hold(SpaNode::Tweezers);
    for (int i = 0; i < 200; ++i) {
        moveTo(fingerForHair(0) + Vec2(static_cast<float>(i % 2), 0));
        ASSERT_FALSE(stageOver(6));
        ASSERT_LE(particlesOf(spa(), "eyebrow.plist"), 1) << "move " << i;
        ASSERT_EQ(node(SpaNode::Tweezers)->getNumberOfRunningActions(), 1u)
            << "move " << i << ": the pinch alone";
    }
    // The burst of the latest move, where the probe is now.
    const engine::Node* burst = spa()->lastEyebrowBurst();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), spa());
    EXPECT_EQ(burst->getPosition(), node(SpaNode::TweezersProbe)->getPosition());
    EXPECT_LE(static_cast<int>(spa()->getChildren().size()), before + 1);
    // The pinch still animates: after its wait it shows its frames.
    d().wait(0.4);
    EXPECT_EQ(spa()->sprite(SpaNode::Tweezers)->getImage().rfind("Twizzer_use ", 0), 0u);
    lift();
    EXPECT_EQ(node(SpaNode::Tweezers)->getNumberOfRunningActions(), 1u) << "only the way back";
}

}  // namespace
