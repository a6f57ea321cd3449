// What the tools do to the face: exact move counts of coats and washes, the loop-sound flag,
// the steam stage on a move every frame, the wipe's wait, the strip, the pimples, the tweezers
// and the cucumbers.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles.h"

#include "tests/spa/spa_fixture.h"

namespace {

using engine::Vec2;

class SpaMechanisms : public SpaFixture {};

// ---- coat and wash count contact moves ------------------------------------------------------

struct CountCase {
    const char* name;
    int stage;
    SpaNode layer;
    int moves;          // the move that ends the stage
    int opacityBefore;  // after one move fewer
};

class SpaMoveCounts : public SpaFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SpaMoveCounts, TheStageEndsOnItsExactMoveAndNotBefore) {
    const CountCase& c = GetParam();
    playUpTo(c.stage);
    bringIn(c.stage);
    const bool washing = c.stage == 2 || c.stage == 8 || c.stage == 11;
    if (washing) {
        wash(toolOf(c.stage), c.moves - 1);
        // Every drop has been touched and has grown, but the layer still shows: no end.
        for (int k = 0; k < kDropCount; ++k) {
            EXPECT_EQ(scale(nth(SpaNode::Drop1, k)), 1.0f) << "drop " << k + 1;
        }
    } else {
        coat(toolOf(c.stage), c.moves - 1);
    }
    EXPECT_EQ(opacity(c.layer), c.opacityBefore);
    EXPECT_FALSE(stageOver(c.stage));
    EXPECT_TRUE(inputOn());

    // A move without contact changes nothing.
    moveTo({700, 150});
    EXPECT_EQ(opacity(c.layer), c.opacityBefore);
    EXPECT_FALSE(stageOver(c.stage));

    moveTo(kOnFace);
    EXPECT_TRUE(stageOver(c.stage));
    EXPECT_EQ(opacity(c.layer), washing ? 0 : 255);
    EXPECT_FALSE(inputOn());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SpaMoveCounts,
    ::testing::Values(CountCase{"SoapCoat", 1, SpaNode::SoapFoam, 120, 238},
                      CountCase{"FirstWash", 2, SpaNode::SoapFoam, 103, 51},
                      CountCase{"FirstMaskCoat", 7, SpaNode::Mask1Layer, 120, 238},
                      CountCase{"SecondWash", 8, SpaNode::Mask1Layer, 103, 51},
                      CountCase{"SecondMaskCoat", 10, SpaNode::Mask2Layer, 120, 238},
                      CountCase{"ThirdWash", 11, SpaNode::Mask2Layer, 103, 51}),
    [](const ::testing::TestParamInfo<CountCase>& p) { return std::string(p.param.name); });

// ---- looping sounds ---------------------------------------------------------------------------

TEST_F(SpaMechanisms, CreamStartsOnTheFirstContactOnly) {
    bringIn(1);
    const size_t from = mark();
    hold(SpaNode::Soap);
    moveTo({700, 150});
    EXPECT_EQ(countEffect("Cream_playing.mp3", from), 0);
    EXPECT_EQ(spa()->loopSound(), LoopSound::Armed);
    moveTo(kOnFace);
    moveTo(kOnFace);
    const auto cream = eventsWith("effect", "file", "Cream_playing.mp3", from);
    ASSERT_EQ(cream.size(), 1u);
    EXPECT_TRUE(cream.front()->fields["loop"].get<bool>());
    EXPECT_EQ(spa()->loopSound(), LoopSound::Started);
    EXPECT_TRUE(node(SpaNode::ClosedEyes)->isVisible());
    lift();
    EXPECT_EQ(spa()->loopSound(), LoopSound::Armed);
    EXPECT_FALSE(node(SpaNode::ClosedEyes)->isVisible());
}

TEST_F(SpaMechanisms, FirstShowerDragAfterTheSoapIsSilentUntilOneRelease) {
    playUpTo(2);
    // The soap stage ended while its cream loop played: the flag is still spent.
    EXPECT_EQ(spa()->loopSound(), LoopSound::Started);
    bringIn(2);
    size_t from = mark();
    hold(SpaNode::Shower1);
    moveTo({700, 150});
    moveTo(kOnFace);
    EXPECT_EQ(countEffect("shower.mp3", from), 0);
    lift();
    EXPECT_EQ(countEffect("ohono.mp3", from), 1);
    EXPECT_EQ(spa()->loopSound(), LoopSound::Armed);

    d().wait(1.1);
    from = mark();
    hold(SpaNode::Shower1);
    // Even away from the face, the first move of the drag starts it, over the other sounds.
    moveTo({700, 150});
    moveTo(kOnFace);
    const auto shower = eventsWith("effect", "file", "shower.mp3", from);
    ASSERT_EQ(shower.size(), 1u);
    EXPECT_TRUE(shower.front()->fields["loop"].get<bool>());
    EXPECT_EQ(eventsOf("effects_stop", from).size(), 1u);
}

TEST_F(SpaMechanisms, ReleasingAnyToolPlaysOhonoAndSendsItBackKeepingProgress) {
    bringIn(1);
    coat(SpaNode::Soap, 30);
    // Dragged right off the screen, then released there.
    moveTo({-200, 1500});
    const size_t from = mark();
    lift();
    EXPECT_EQ(countEffect("ohono.mp3", from), 1);
    EXPECT_EQ(eventsOf("effects_stop", from).size(), 1u);
    d().wait(0.6);
    EXPECT_EQ(node(SpaNode::Soap)->getPosition(), Vec2(580, 512));
    EXPECT_EQ(opacity(SpaNode::SoapFoam), 60);
    // The next drag goes on from there.
    coat(SpaNode::Soap, 90);
    EXPECT_TRUE(stageOver(1));
}

// ---- steam
// ---------------------------------------------------------------------------------------

TEST_F(SpaMechanisms, SteamEndsOnTheFirstMoveTwoSecondsAfterTheFirstWithAMoveEveryFrame) {
    playUpTo(14);
    bringIn(14);
    const size_t from = mark();
    hold(SpaNode::Steamer);
    // Moves far from the face, one every frame: move i comes i frames after the first.
    for (int i = 0; i < 120; ++i) {
        moveTo({700 - static_cast<float>(i % 3), 200});
        ASSERT_FALSE(stageOver(14)) << "ended on move " << i;
    }
    EXPECT_EQ(scale(SpaNode::Drop5), 1.0f);
    EXPECT_EQ(scale(SpaNode::Drop6), 1.0f);  // full on the frame 2.0 s after the first move
    moveTo({700, 200});
    EXPECT_TRUE(stageOver(14));
    EXPECT_EQ(countEffect("steam_playing.mp3", from), 0) << "the loop-sound flag is still spent";
    // No pause: the last towel can be brought in at once.
    EXPECT_TRUE(inputOn());
    bringIn(15);
    EXPECT_EQ(spa()->panelState(15), PanelState::BroughtIn);
}

TEST_F(SpaMechanisms, SteamReleasedEarlyKeepsGrowingAndTheNextMoveEndsIt) {
    playUpTo(14);
    bringIn(14);
    hold(SpaNode::Steamer);
    moveTo({700, 200});
    lift();
    d().wait(2.0);
    EXPECT_FALSE(stageOver(14));
    EXPECT_EQ(scale(SpaNode::Drop6), 1.0f);
    EXPECT_EQ(scale(SpaNode::Drop7), 0.0f);
    const size_t from = mark();
    hold(SpaNode::Steamer);
    moveTo({650, 250});
    EXPECT_TRUE(stageOver(14));
    EXPECT_EQ(countEffect("steam_playing.mp3", from), 1) << "armed again by the release";
}

TEST_F(SpaMechanisms, AShowerGrowsADropAtScaleZeroOnlyWhenItsProbeCoversTheCentre) {
    playUpTo(2);
    bringIn(2);
    hold(SpaNode::Shower1);
    const Vec2 drop = node(SpaNode::Drop1)->getPosition();
    // The probe's box is 36 points wide: 19 to the side misses the centre.
    moveTo(drop + Vec2(19, 0));
    d().wait(0.3);
    EXPECT_EQ(scale(SpaNode::Drop1), 0.0f);
    moveTo(drop + Vec2(17, 0));
    d().wait(0.3);
    EXPECT_EQ(scale(SpaNode::Drop1), 1.0f);
    EXPECT_EQ(scale(SpaNode::Drop2), 0.0f);
}

// ---- wipe
// ----------------------------------------------------------------------------------------

TEST_F(SpaMechanisms, WipeEndsOnTheFirstMoveAfterTheLastShrinkHasFinished) {
    playUpTo(3);
    bringIn(3);
    hold(SpaNode::Towel1);
    moveTo({350, 680});
    moveTo({470, 680});
    moveTo({470, 470});
    moveTo({300, 470});
    EXPECT_FALSE(stageOver(3)) << "ended in the move that touched the last drop";
    // The finger rests past the shrinks: the stage waits for a move.
    d().wait(0.6);
    for (int k = 0; k < kDropCount; ++k) {
        EXPECT_EQ(scale(nth(SpaNode::Drop1, k)), 0.0f) << "drop " << k + 1;
    }
    EXPECT_FALSE(stageOver(3));
    moveTo(kOffFace);
    EXPECT_TRUE(stageOver(3));
}

// ---- strip, pimples, tweezers
// --------------------------------------------------------------------

TEST_F(SpaMechanisms, StripSnapsOnAtFirstContactAndLiftsThemThreeSecondsLaterEvenWhenHeld) {
    playUpTo(4);
    bringIn(4);
    hold(SpaNode::Strip);
    const Vec2 blackheads = node(SpaNode::Blackheads)->getPosition();
    // Touching the blackheads with the strip's corner is enough.
    moveTo(blackheads + Vec2(100, 60));
    EXPECT_EQ(node(SpaNode::Strip)->getPosition(), blackheads);
    EXPECT_EQ(spa()->useState(SpaNode::Strip), UseState::Idle);
    moveTo({600, 300});
    EXPECT_EQ(node(SpaNode::Strip)->getPosition(), blackheads) << "the strip followed the finger";
    size_t from = mark();
    lift();
    EXPECT_EQ(countEffect("ohono.mp3", from), 0) << "a laid strip is not held";

    d().wait(1.5);
    holdAt(blackheads);
    EXPECT_EQ(spa()->useState(SpaNode::Strip), UseState::Held);
    moveTo({600, 300});
    from = mark();
    d().wait(1.5);  // 3 s after the first contact
    EXPECT_TRUE(stageOver(4));
    EXPECT_EQ(spa()->useState(SpaNode::Strip), UseState::Finished);
    EXPECT_EQ(node(SpaNode::Strip)->getPosition(), Vec2(1000, 512));
    EXPECT_EQ(node(SpaNode::Blackheads)->getPosition(), Vec2(2000, 2000));
    EXPECT_EQ(countEffect("Particle_sound.mp3", from), 1);
    EXPECT_TRUE(eventsOf("effects_stop", from).empty()) << "the strip's stage plays no sound";
}

TEST_F(SpaMechanisms, PimplesGoOneAMoveAndTheStageEndsOnceTheLastHasShrunk) {
    playUpTo(5);
    bringIn(5);
    hold(SpaNode::Remover);
    for (int k = 0; k < kPimpleCount; ++k) {
        const size_t from = mark();
        moveTo(fingerForPimple(k));
        EXPECT_EQ(eventsOf("effects_stop", from).size(), 1u) << "pimple " << k + 1;
        EXPECT_LT(scale(nth(SpaNode::Pimple1, k)), 1.0f) << "pimple " << k + 1;
        if (k + 1 < kPimpleCount) {
            EXPECT_EQ(scale(nth(SpaNode::Pimple1, k + 1)), 1.0f);
        }
    }
    EXPECT_FALSE(stageOver(5));
    d().wait(0.5);
    moveTo(kOffFace);
    EXPECT_FALSE(stageOver(5)) << "the last pimple is still shrinking";
    d().wait(0.5);
    moveTo(kOffFace);
    EXPECT_TRUE(stageOver(5));
}

TEST_F(SpaMechanisms, TweezersPluckEveryHairUnderTheProbeWithABurstAndTheLastEndsTheStage) {
    playUpTo(6);
    bringIn(6);
    hold(SpaNode::Tweezers);
    moveTo(fingerForHair(0));
    EXPECT_EQ(scale(SpaNode::Hair1), 0.0f);
    ASSERT_NE(spa()->lastEyebrowBurst(), nullptr);
    d().frames(10);
    const double firstAge =
        dynamic_cast<engine::ParticleSystem*>(spa()->lastEyebrowBurst())->getElapsed();
    // Over the plucked hair's spot again: the burst starts again, sounds stopped again.
    const size_t from = mark();
    moveTo(fingerForHair(0));
    const auto* burst = dynamic_cast<engine::ParticleSystem*>(spa()->lastEyebrowBurst());
    ASSERT_NE(burst, nullptr);
    EXPECT_LT(burst->getElapsed(), firstAge) << "a new burst";
    EXPECT_EQ(eventsOf("effects_stop", from).size(), 1u);
    EXPECT_EQ(node(SpaNode::Tweezers)->getNumberOfRunningActions(), 1u) << "one pinch";
    // A release stops the pinch; only the way back runs.
    lift();
    EXPECT_EQ(node(SpaNode::Tweezers)->getNumberOfRunningActions(), 1u);
    d().wait(1.1);
    hold(SpaNode::Tweezers);
    for (int k = 1; k < kHairCount - 1; ++k) {
        moveTo(fingerForHair(k));
        EXPECT_FALSE(stageOver(6));
    }
    moveTo(fingerForHair(kHairCount - 1));
    EXPECT_TRUE(stageOver(6)) << "the last hair ends the stage in its own move";
    EXPECT_EQ(node(SpaNode::Tweezers)->getNumberOfRunningActions(), 0u);
}

// ---- cucumbers ----------------------------------------------------------------------------------

TEST_F(SpaMechanisms, CucumbersComeOnAnyTouchGoOnlyOnTheirOwnEyeAndComeOffAfterThreeSeconds) {
    playUpTo(13);
    // The first slice comes in on a touch far from the plate.
    tapAt({700, 900});
    EXPECT_EQ(spa()->panelState(13), PanelState::BroughtIn);
    EXPECT_FALSE(node(SpaNode::PlateCucumber1)->isVisible());
    d().wait(1.1);
    hold(SpaNode::Cucumber1);
    moveTo(node(SpaNode::EyeCucumber2)->getPosition());
    EXPECT_FALSE(node(SpaNode::EyeCucumber2)->isVisible()) << "slice 1 on eye 2";
    // Released before it is placed: the plate shows the first slice again.
    lift();
    EXPECT_TRUE(node(SpaNode::PlateCucumber1)->isVisible());
    d().wait(0.6);
    hold(SpaNode::Cucumber1);
    moveTo(node(SpaNode::EyeCucumber1)->getPosition());
    EXPECT_TRUE(node(SpaNode::EyeCucumber1)->isVisible());
    EXPECT_EQ(node(SpaNode::Cucumber1)->getPosition(), Vec2(1000, 512));
    EXPECT_EQ(spa()->panelState(13), PanelState::FirstCucumberPlaced);
    lift();

    tapAt({100, 300});
    EXPECT_EQ(spa()->panelState(13), PanelState::SecondCucumberBroughtIn);
    d().wait(1.1);
    hold(SpaNode::Cucumber2);
    moveTo(node(SpaNode::EyeCucumber1)->getPosition() + Vec2(0, -20));
    EXPECT_FALSE(node(SpaNode::EyeCucumber2)->isVisible()) << "slice 2 on eye 1";
    moveTo(node(SpaNode::EyeCucumber2)->getPosition());
    EXPECT_TRUE(node(SpaNode::EyeCucumber2)->isVisible());
    lift();
    EXPECT_FALSE(node(SpaNode::PlateCucumber2)->isVisible());
    // Both slices on the eyes, the eyes shut, until the wait is over.
    d().wait(2.9);
    EXPECT_TRUE(node(SpaNode::ClosedEyes)->isVisible());
    EXPECT_FALSE(stageOver(13));
    d().wait(0.1);
    EXPECT_TRUE(stageOver(13));
    EXPECT_FALSE(node(SpaNode::ClosedEyes)->isVisible());
}

}  // namespace
