// The stage chain around the mechanisms: the scene at creation, which taps bring a tool in,
// input pauses, two fingers, the back key and the app's background in mid-drag, and the end of
// the activity.
#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "app/settings_panel.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "player/scene_query.h"
#include "tests/spa/spa_fixture.h"

namespace {

using engine::Vec2;

class SpaStageChain : public SpaFixture {};

// Pins the starting state that the other tests build on: one armed stage, everything later Ahead,
// and each hidden node hidden in its own way, by scale, by visibility or by position.
TEST_F(SpaStageChain, AtCreationOnlyTheSoapIsArmedAndOnlyItsSecondButtonPulses) {
    EXPECT_EQ(spa()->armedStage(), 1);
    for (int stage = 2; stage <= 15; ++stage) {
        EXPECT_EQ(spa()->panelState(stage), PanelState::Ahead) << stage;
    }
    EXPECT_EQ(spa()->loopSound(), LoopSound::Armed);
    // One second, which is the pause that follows the soap: 60 frames in SpaPauses.
    EXPECT_EQ(spa()->pauseLength(), 1.0f);
    EXPECT_EQ(node(SpaNode::SoapButton2)->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node(SpaNode::SoapButton1)->getNumberOfRunningActions(), 0u);
    // Drops and eye slices exist but cannot be seen; only the mask probes are shown.
    for (int k = 0; k < kDropCount; ++k) {
        // The drops are hidden by scale, not by visibility, so a stage shows them by scaling them
        // to 1.
        EXPECT_EQ(scale(nth(SpaNode::Drop1, k)), 0.0f);
    }
    EXPECT_FALSE(node(SpaNode::EyeCucumber1)->isVisible());
    EXPECT_FALSE(node(SpaNode::EyeCucumber2)->isVisible());
    EXPECT_EQ(scale(SpaNode::Dirt), 0.0f);
    for (const SpaNode probe : {SpaNode::SoapProbe, SpaNode::Shower1Probe, SpaNode::RemoverProbe,
                                SpaNode::TweezersProbe}) {
        EXPECT_FALSE(node(probe)->isVisible());
    }
    EXPECT_TRUE(node(SpaNode::Mask1Probe)->isVisible());
    EXPECT_TRUE(node(SpaNode::Mask2Probe)->isVisible());
    // Every tool waits off the screen.
    for (const ToolRow& tool : toolTable()) {
        EXPECT_FALSE(node(tool.sprite)->getBoundingBox().intersectsRect({0, 0, 768, 1024}));
    }
    // The draw orders: face 0, settings 5, tool panel 100, tools 500, steam 501.
    EXPECT_EQ(spa()->settingsPanel()->getLocalZOrder(), 5);
    EXPECT_EQ(spa()->toolPanel()->getLocalZOrder(), 100);
    EXPECT_EQ(node(SpaNode::Shower1)->getLocalZOrder(), 500);
    EXPECT_EQ(node(SpaNode::Steam)->getLocalZOrder(), 501);
    EXPECT_EQ(node(SpaNode::Mask1Layer)->getLocalZOrder(), 0);
}

// Touches that must change nothing right after the scene opens.
struct IdleTouch {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    Vec2 at;
};

class SpaIdleTouches : public SpaFixture, public ::testing::WithParamInterface<IdleTouch> {};

// A tap can fail to arm a stage and still start a tool moving, so both the stage states and every
// tool's position are checked.
TEST_P(SpaIdleTouches, DoNothing) {
    tapAt(GetParam().at);
    // Gives a move wrongly started by the tap time to carry its tool onto the screen.
    d().wait(1.1);
    EXPECT_EQ(spa()->armedStage(), 1);
    for (int stage = 2; stage <= 15; ++stage) {
        EXPECT_EQ(spa()->panelState(stage), PanelState::Ahead);
    }
    for (const ToolRow& tool : toolTable()) {
        EXPECT_EQ(spa()->useState(tool.sprite), UseState::Idle);
        EXPECT_FALSE(node(tool.sprite)->getBoundingBox().intersectsRect({0, 0, 768, 1024}));
    }
}

// The points cover buttons of stages still ahead, the soap's pulsing second button, which does not
// react itself, the bare face, and the rest point while no tool is there.
INSTANTIATE_TEST_SUITE_P(Spa, SpaIdleTouches,
                         ::testing::Values(IdleTouch{"ShowerButton", {415.949f, 140}},
                                           IdleTouch{"TowelButton", {665.537f, 140}},
                                           IdleTouch{"PulsingSecondSoapButton", {140.4f, 105.599f}},
                                           IdleTouch{"Face", {380, 580}},
                                           IdleTouch{"RestPoint", {630, 512}}),
                         [](const ::testing::TestParamInfo<IdleTouch>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SpaStageChain, TappingTheToolButtonTwiceBringsTheToolInOnce) {
    tapNode(SpaNode::SoapButton1);
    EXPECT_EQ(spa()->panelState(1), PanelState::BroughtIn);
    // The first tap moves the pulsing button far below the screen.
    EXPECT_EQ(node(SpaNode::SoapButton2)->getPosition(), Vec2(150, -1000));
    // Only ten frames, so the second tap comes while the soap is still flying in.
    d().frames(10);
    tapNode(SpaNode::SoapButton1);
    d().wait(1.1);
    EXPECT_EQ(node(SpaNode::Soap)->getPosition(), Vec2(580, 512));
    // A second bring-in would show as a move still attached to the soap or as a wrong final place.
    EXPECT_EQ(node(SpaNode::Soap)->getNumberOfRunningActions(), 0u);
}

TEST_F(SpaStageChain, AfterTheFirstScrollPageZeroIsGoneAndPageOneTakesItsPlaces) {
    // Plays stages 1 to 3 and leaves stage 4 armed. The scroll comes at the end of stage 3.
    playUpTo(4);
    EXPECT_FLOAT_EQ(spa()->toolPanel()->getPositionX(), -768);
    for (const SpaNode button :
         {SpaNode::SoapButton1, SpaNode::Shower1Button, SpaNode::Towel1Button}) {
        // Even the right edge is left of the screen, so no part of the old page can be touched.
        EXPECT_LT(player::screenBox(*node(button)).maxX(), 0);
    }
    // Where the shower button was, the pimple remover button now is (stage 5, not armed yet).
    tapAt({415.949f, 140});
    EXPECT_EQ(spa()->panelState(5), PanelState::Ahead);
    // The counterpart to the ignored tap: the same panel does react where the armed stage's button
    // is.
    tapAt({145, 140.549f});
    EXPECT_EQ(spa()->panelState(4), PanelState::BroughtIn);
}

// With a banner scale known, the spa moves touch points down by 30 before its hit tests.
struct CorrectionCase {
    const char* name;
    // Written to gs::scale_view. 1.0 stands for no banner and turns the correction off.
    float bannerScale;
    bool picksUp;
};

class SpaTouchCorrection : public SpaFixture,
                           public ::testing::WithParamInterface<CorrectionCase> {};

// The touch is at y = 592 and the soap's box ends at 572. Uncorrected, it misses by 20; moved down
// by 30 it lands at 562, inside the box.
TEST_P(SpaTouchCorrection, DecidesWhetherATouchAboveTheSoapPicksItUp) {
    bringIn(1);
    // Set only once the soap is in, so bringing it in works with uncorrected touches in both
    // cases.
    gs::scale_view = GetParam().bannerScale;
    // The soap's box reaches 60 above its rest point (580, 512).
    holdAt({580, 512 + 60 + 20});
    EXPECT_EQ(spa()->useState(SpaNode::Soap) == UseState::Held, GetParam().picksUp);
}

INSTANTIATE_TEST_SUITE_P(Spa, SpaTouchCorrection,
                         ::testing::Values(CorrectionCase{"NoBanner", 1.0f, false},
                                           CorrectionCase{"Banner", 0.9f, true}),
                         [](const ::testing::TestParamInfo<CorrectionCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- input pauses ------------------------------------------------------------------------------

struct PauseCase {
    const char* name;
    int stage;
    // Counted at 60 frames a second: 60 for a pause of 1.0 and 48 for one of 0.8.
    int frames;  // frames after the goal until input is on again
};

class SpaPauses : public SpaFixture, public ::testing::WithParamInterface<PauseCase> {};

// Reaches the goal with the finger still down, then tries a lift, the back key and a tap on the
// next stage's button during the pause. None may leave a trace, and input must come back on the
// exact frame.
TEST_P(SpaPauses, TapsDragsAndTheBackKeyAreIgnoredUntilThePauseEnds) {
    const PauseCase& c = GetParam();
    playUpTo(c.stage);
    bringIn(c.stage);
    // Work the stage up to its ending move without lifting.
    switch (c.stage) {
        case 1:
            coat(SpaNode::Soap, 120);
            break;
        case 3:
            wipeAll(SpaNode::Towel1);
            break;
        default:
            // A new PauseCase for another stage needs its own recipe in this switch.
            FAIL() << "no recipe for stage " << c.stage;
    }
    ASSERT_TRUE(stageOver(c.stage));
    ASSERT_FALSE(inputOn());
    const size_t from = mark();
    // The finger lifted during the pause is not reported.
    lift();
    d().back();
    // The button of the following stage, which is already armed. Without the pause this tap would
    // bring its tool in.
    tapNode(c.stage == 1 ? SpaNode::Shower1Button : SpaNode::StripButton);
    // The lift, the back key and the tap above use up frames of the pause as well. Of 60 frames,
    // 55 run here and one more below, which leaves four for those calls.
    d().frames(c.frames - 5);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(d().sceneName(), "spa_screen_playarea");
    // Armed and not BroughtIn shows that the tap on the button was dropped.
    EXPECT_EQ(spa()->panelState(c.stage + 1), PanelState::Armed) << "a tap got through";
    // This sound marks the release of a tool whose stage is unfinished, so hearing it would mean
    // the lift was reported.
    EXPECT_EQ(countEffect("ohono.mp3", from), 0);
    EXPECT_EQ(countLog("You pressed back button", from), 0);
    d().frames(1);
    EXPECT_TRUE(inputOn());
}

INSTANTIATE_TEST_SUITE_P(Spa, SpaPauses,
                         ::testing::Values(PauseCase{"PauseLengthAfterTheSoap", 1, 60},
                                           PauseCase{"ShortAfterTheFirstTowel", 3, 48}),
                         [](const ::testing::TestParamInfo<PauseCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- fingers, back key, background -----------------------------------------------------------

TEST_F(SpaStageChain, TwoFingersBothDriveTheHeldToolAndTheFirstLiftedReleasesIt) {
    bringIn(1);
    hold(SpaNode::Soap, 0);
    // The second finger lands away from the soap and picks nothing up, yet its moves drive the
    // soap from here on.
    holdAt({700, 900}, 1);
    moveTo(kOnFace, 0);
    EXPECT_EQ(node(SpaNode::Soap)->getPosition(), kOnFace);
    moveTo({390, 590}, 1);
    EXPECT_EQ(node(SpaNode::Soap)->getPosition(), Vec2(390, 590));
    // Each move on the face adds 2 to the foam's opacity, whichever finger makes it: one move of
    // each finger gives 4.
    EXPECT_EQ(opacity(SpaNode::SoapFoam), 4);
    const size_t from = mark();
    // The finger that lifts is the one that did not pick the soap up. Any first lift releases the
    // tool.
    d().touchUp(1, {390, 590});
    d().frames(1);
    EXPECT_EQ(countEffect("ohono.mp3", from), 1);
    EXPECT_EQ(spa()->useState(SpaNode::Soap), UseState::Idle);
    // The other finger moves on without the soap.
    moveTo({300, 600}, 0);
    EXPECT_NE(node(SpaNode::Soap)->getPosition(), Vec2(300, 600));
    EXPECT_EQ(opacity(SpaNode::SoapFoam), 4);
    d().touchUp(0, {300, 600});
    d().frames(1);
    // Counted from the same mark as before, so a total of 1 means the second lift added no sound.
    EXPECT_EQ(countEffect("ohono.mp3", from), 1) << "nothing was held any more";
}

TEST_F(SpaStageChain, BackKeyInMidDragLeavesForTheActivitySelection) {
    bringIn(1);
    // Leaves the finger down on the face, so the back key arrives during the drag.
    coat(SpaNode::Soap, 10);
    d().back();
    d().frames(2);
    EXPECT_EQ(d().sceneName(), "level_screen");
    // The finger outlives the spa scene. Its late move and lift arrive when the next scene is
    // already running and must not disturb it.
    d().touchMove(0, {300, 300});
    d().touchUp(0, {300, 300});
    d().frames(1);
    EXPECT_EQ(d().sceneName(), "level_screen");
}

TEST_F(SpaStageChain, BackgroundAndForegroundInMidDragKeepTheDragGoing) {
    bringIn(1);
    coat(SpaNode::Soap, 10);
    d().background();
    d().foreground();
    moveTo(kOnFace);
    // Ten moves before the background and one after, at 2 each, make 22: no progress was lost and
    // the finger still holds the soap.
    EXPECT_EQ(opacity(SpaNode::SoapFoam), 22);
    const size_t from = mark();
    lift();
    EXPECT_EQ(countEffect("ohono.mp3", from), 1);
    EXPECT_EQ(spa()->useState(SpaNode::Soap), UseState::Idle);
}

// The platform cancels a touch (an incoming call, a system gesture): the tool must not stay
// held with no finger left to lift it.
TEST_F(SpaStageChain, ACancelledTouchReleasesTheHeldToolLikeALiftedFinger) {
    playUpTo(2);
    bringIn(2);
    hold(SpaNode::Shower1);
    // The last pass has i = 9, so the drag ends at kOnFace + (10, 0), which is where the probe is
    // expected further down.
    for (int i = 0; i < 10; ++i) {
        moveTo(kOnFace + Vec2(static_cast<float>(i % 2) * 10, 0));
    }
    const int washed = opacity(SpaNode::SoapFoam);
    // The foam was at 255 after stage 1, so a lower value proves that washing had begun before the
    // touch is cancelled.
    ASSERT_LT(washed, 255);
    const size_t from = mark();
    const Vec2 cancelledAt{400, 600};
    engine::Director* director = engine::Director::getInstance();
    // Sent straight to the dispatcher with the Cancelled phase. It takes UI coordinates, so the
    // scene point is converted first.
    director->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Cancelled, 0,
                                                  director->convertToUI(cancelledAt));
    d().frames(1);
    EXPECT_EQ(spa()->useState(SpaNode::Shower1), UseState::Idle);
    // Back to the state it has at creation, no longer that of a sound in use.
    EXPECT_EQ(spa()->loopSound(), LoopSound::Armed);
    EXPECT_EQ(countEffect("ohono.mp3", from), 1);
    // The logged point equals the scene point given above, so the cancel went through the release
    // code with its coordinates converted back properly.
    EXPECT_EQ(countLog("x= 400.000000  y = 600.000000", from), 1);
    EXPECT_FALSE(node(SpaNode::ClosedEyes)->isVisible());
    d().wait(1.1);
    EXPECT_EQ(node(SpaNode::Shower1)->getPosition(), Vec2(630, 512));
    // The probe stays at the last move of the drag. The point of the cancel, (400, 600), does not
    // move it.
    EXPECT_EQ(node(SpaNode::Shower1Probe)->getPosition(), kOnFace + Vec2(10, 0));
    EXPECT_GT(node(SpaNode::Spray1)->getPositionX(), 100000) << "the spray went out of sight";
    EXPECT_EQ(opacity(SpaNode::SoapFoam), washed) << "progress stays";
    // The cancelled touch is over: a later lift of that finger finds nothing held.
    const size_t after = mark();
    d().touchUp(0, cancelledAt);
    d().frames(1);
    EXPECT_EQ(countEffect("ohono.mp3", after), 0);
}

// On release the tool and its probe part: the mask flies back to its rest point while the probe
// stays, still visible, where the finger left it.
TEST_F(SpaStageChain, MaskProbeStaysVisibleAtTheReleasePoint) {
    playUpTo(7);
    bringIn(7);
    coat(SpaNode::Mask1, 5);
    moveTo({450, 640});
    lift();
    // Long enough for the mask's return to finish, as its position below shows.
    d().wait(0.6);
    EXPECT_TRUE(node(SpaNode::Mask1Probe)->isVisible());
    EXPECT_EQ(node(SpaNode::Mask1Probe)->getPosition(), Vec2(450, 640));
    EXPECT_EQ(node(SpaNode::Mask1)->getPosition(), Vec2(580, 512));
}

// Finishing a stage sends the tool away. A return move left over from an earlier release must not
// pull it back to its rest point afterwards.
TEST_F(SpaStageChain, AToolPutAwayWhileItsReturnRunsStaysWhereItWasPut) {
    playUpTo(2);
    bringIn(2);
    // Brings the wash so close to its goal that the three moves after the second pick-up complete
    // it.
    wash(SpaNode::Shower1, 100);
    moveTo({200, 800});
    lift();
    // Picked up again at once, while it flies back, and the wash finished within that second.
    hold(SpaNode::Shower1);
    for (int i = 0; i < 3; ++i) {
        moveTo(kOnFace);
    }
    ASSERT_TRUE(stageOver(2));
    // Outlasts the one-second return, so a move that was still running would have changed the
    // positions by now.
    d().wait(1.2);
    // Right of the 768 wide screen. The spray is put away together with the shower, the probe at a
    // place of its own.
    EXPECT_EQ(node(SpaNode::Shower1)->getPosition(), Vec2(1000, 512));
    EXPECT_EQ(node(SpaNode::Spray1)->getPosition(), Vec2(1000, 512));
    EXPECT_EQ(node(SpaNode::Shower1Probe)->getPosition(), Vec2(414.949f, 512));
}

TEST_F(SpaStageChain, OpeningTheSpaAgainStartsAtTheSoap) {
    // Stops after stage 2, which leaves the drops at scale 1. Finding Drop1 at 0 below therefore
    // shows that nothing was carried over.
    playUpTo(3);
    goTo("spa_screen_playarea");
    EXPECT_EQ(spa()->armedStage(), 1);
    EXPECT_EQ(opacity(SpaNode::SoapFoam), 0);
    EXPECT_EQ(scale(SpaNode::Drop1), 0.0f);
    EXPECT_TRUE(inputOn());
}

// ---- the end ------------------------------------------------------------------------------------

TEST_F(SpaStageChain, TheEndFoldsTheSettingsColumnWhenThePlayerLeftItOpen) {
    // Leaves the last stage armed but not played, so the column can be opened before the end.
    playUpTo(15);
    tapAt({60, 960});
    d().wait(1.5);
    // Without an open column the check after the end would prove nothing.
    ASSERT_TRUE(spa()->settingsPanel()->isOpen());
    bringIn(15);
    // Taken after the tool is in, so sounds from bringing it in are not counted.
    const size_t from = mark();
    work(15);
    // The end acts like one press of the settings button and toggles the column: it closes an open
    // one here and opens a closed one in the play-through test.
    EXPECT_FALSE(spa()->settingsPanel()->isOpen());
    // The sound of that single press, made by the end itself and not by a touch.
    EXPECT_EQ(countEffect("tap_sound.mp3", from), 1);
    // Afterwards touches find no tool and arm nothing.
    settle();
    // A former button place and the tools' rest point, the two spots where a touch could otherwise
    // start or hold something. With no stage armed, armedStage() stays 0.
    tapAt({665.537f, 140});
    tapAt({630, 512});
    EXPECT_EQ(spa()->armedStage(), 0);
    EXPECT_EQ(d().sceneName(), "spa_screen_playarea");
}

}  // namespace
