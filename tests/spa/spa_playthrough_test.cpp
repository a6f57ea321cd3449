// The whole spa from the first stage to the last, driven through the touch handlers with real
// drags: after every stage the sounds, the celebration, the input pause, the panel scroll and
// the face.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/settings_panel.h"
#include "engine/layer.h"
#include "tests/spa/spa_fixture.h"

namespace {

using engine::Vec2;

struct StageOutcome {
    int stage;
    const char* endSound;  // null: none
    bool celebration;
    double pause;  // 0: none
    bool scroll;
};

// The rows must stay in stage order, because the loop asserts that the armed stage equals the
// row's stage before it plays it. Four rows scroll (3, 6, 9 and 12), which is the total checked at
// the end. Stage 14 is the one row without a pause, so input must still be on right after its
// goal.
constexpr std::array<StageOutcome, 15> kOutcomes{{
    {1, "ohwow.mp3", true, 1.0, false},
    {2, "cool.mp3", true, 1.0, false},
    {3, "nice1.mp3", true, 0.8, true},
    {4, nullptr, true, 1.0, false},
    {5, "ohwow.mp3", true, 1.0, false},
    {6, "ohwow.mp3", false, 1.0, true},
    {7, "ohwow.mp3", true, 1.0, false},
    {8, "cool.mp3", true, 1.0, false},
    {9, "nice1.mp3", true, 0.8, true},
    {10, "ohwow.mp3", true, 1.0, false},
    {11, "cool.mp3", true, 1.0, false},
    {12, "nice1.mp3", true, 0.8, true},
    {13, nullptr, true, 0.8, false},
    {14, "ohwow.mp3", false, 0, false},
    {15, "nice1.mp3", true, 0.8, false},
}};

class SpaPlayThrough : public SpaFixture {
protected:
    // Compared with a running total, so the stars of earlier stages have to be still counted when
    // a later stage ends.
    int celebrations() const { return particlesOf(spa(), "attrection_star.plist"); }

    // first and last are one-based and inclusive, while nth takes an offset from Drop1: drops 7 to
    // 10 are offsets 6 to 9.
    void expectDrops(int first, int last, float s, int stage) {
        for (int k = first; k <= last; ++k) {
            EXPECT_EQ(scale(nth(SpaNode::Drop1, k - 1)), s) << "stage " << stage << " drop " << k;
        }
    }

    // Expects a settled scene: the test calls it after settle(), when fades and moves have ended.
    // Later stages build on these results, such as the drops that stage 2 leaves at scale 1 and
    // stage 3 takes back to 0.
    void expectFaceAfter(int stage) {
        SCOPED_TRACE("face after stage " + std::to_string(stage));
        const bool eyesShut = node(SpaNode::ClosedEyes)->isVisible();
        EXPECT_FALSE(eyesShut);
        switch (stage) {
            case 1:
                EXPECT_EQ(opacity(SpaNode::SoapFoam), 255);
                expectDrops(1, 10, 0, stage);
                break;
            case 2:
                EXPECT_EQ(opacity(SpaNode::SoapFoam), 0);
                // The foam is hidden by its opacity alone and stays visible as a node, unlike the
                // mask layers, which are also switched off after stages 8 and 11.
                EXPECT_TRUE(node(SpaNode::SoapFoam)->isVisible());
                EXPECT_FALSE(node(SpaNode::Dirt)->isVisible());
                expectDrops(1, 10, 1, stage);
                break;
            case 3:
            case 9:
            case 12:
            case 15:
                expectDrops(1, 10, 0, stage);
                break;
            case 4:
                // The blackheads are put away by position: (2000, 2000) lies outside the 768 by
                // 1024 screen. The eye slices of stage 13 go to the same place.
                EXPECT_EQ(node(SpaNode::Blackheads)->getPosition(), Vec2(2000, 2000));
                break;
            case 5:
                for (int k = 0; k < kPimpleCount; ++k) {
                    EXPECT_EQ(scale(nth(SpaNode::Pimple1, k)), 0) << "pimple " << k + 1;
                }
                break;
            case 6:
                for (int k = 0; k < kHairCount; ++k) {
                    EXPECT_EQ(scale(nth(SpaNode::Hair1, k)), 0) << "hair " << k + 1;
                }
                EXPECT_NE(spa()->lastEyebrowBurst(), nullptr);
                break;
            case 7:
            case 10: {
                const SpaNode layer = stage == 7 ? SpaNode::Mask1Layer : SpaNode::Mask2Layer;
                EXPECT_EQ(opacity(layer), 255);
                break;
            }
            case 8:
            case 11: {
                const SpaNode layer = stage == 8 ? SpaNode::Mask1Layer : SpaNode::Mask2Layer;
                EXPECT_EQ(opacity(layer), 0);
                EXPECT_FALSE(node(layer)->isVisible());
                expectDrops(1, 10, 1, stage);
                break;
            }
            case 13:
                EXPECT_EQ(node(SpaNode::EyeCucumber1)->getPosition(), Vec2(2000, 2000));
                EXPECT_EQ(node(SpaNode::EyeCucumber2)->getPosition(), Vec2(2000, 2000));
                EXPECT_EQ(spa()->useState(SpaNode::Cucumber2), UseState::CucumberStageOver);
                break;
            case 14:
                // Only six of the ten drops come back here, so the other four must still be at 0
                // from stage 12.
                expectDrops(1, 6, 1, stage);
                expectDrops(7, 10, 0, stage);
                break;
            default:
                break;
        }
    }
};

TEST_F(SpaPlayThrough, EveryStageEndsWithItsSoundCelebrationPauseAndScroll) {
    int scrolls = 0;
    int celebrated = 0;
    for (const StageOutcome& o : kOutcomes) {
        SCOPED_TRACE("stage " + std::to_string(o.stage));
        ASSERT_EQ(spa()->armedStage(), o.stage);
        // Marked before the tool comes in, so the sound counts below cover the whole stage and
        // nothing from earlier ones.
        const size_t from = mark();
        bringIn(o.stage);
        const SpaNode tool = toolOf(o.stage);
        // A box test instead of an exact position, since the tools rest at different points: the
        // soap at (580, 512), the shower at (630, 512).
        ASSERT_TRUE(node(tool)->getBoundingBox().containsPoint({630, 512}))
            << "the tool is not at its rest point";
        work(o.stage);

        // Just after the goal.
        EXPECT_EQ(inputOn(), o.pause == 0);
        // Stage 13 works with two slices. Its tool is Cucumber1, but the end of the stage is read
        // from Cucumber2, which gets a state of its own instead of Finished.
        EXPECT_EQ(spa()->useState(tool == SpaNode::Cucumber1 ? SpaNode::Cucumber2 : tool),
                  o.stage == 13 ? UseState::CucumberStageOver : UseState::Finished);
        if (o.endSound != nullptr) {
            const auto sounds = eventsWith("effect", "file", o.endSound, from);
            // Must stop the test on failure, because front() below needs at least one entry.
            ASSERT_EQ(sounds.size(), 1u);
            const auto& events = d().events();
            // The found events are pointers into the event list itself, so the difference is an
            // index. This has to happen before settle() can add events and move the list.
            const size_t at = static_cast<size_t>(sounds.front() - events.data());
            // If the sound were the very first event, at - 1 would wrap to a huge index and at()
            // would throw instead of reading out of bounds.
            EXPECT_EQ(events.at(at - 1).type(), "effects_stop") << "end sound over other sounds";
        }
        celebrated += o.celebration ? 1 : 0;
        EXPECT_EQ(countEffect("Particle_sound.mp3", from), o.celebration ? 1 : 0);
        EXPECT_EQ(celebrations(), celebrated);

        settle();
        EXPECT_TRUE(inputOn());
        scrolls += o.scroll ? 1 : 0;
        // Checked after each stage, so a scroll in the wrong place fails too: the panel is at -768
        // from stage 3 on, at -1536 from stage 6 and at -3072 after stage 12.
        EXPECT_FLOAT_EQ(spa()->toolPanel()->getPositionX(), -768.0f * static_cast<float>(scrolls));
        // The tool has gone off the screen.
        EXPECT_FALSE(node(tool)->getBoundingBox().intersectsRect({0, 0, 768, 1024}));
        expectFaceAfter(o.stage);
        if (o.stage < 15) {
            EXPECT_EQ(spa()->armedStage(), o.stage + 1);
        }
    }
    EXPECT_EQ(scrolls, 4);
    EXPECT_EQ(spa()->armedStage(), 0);
    // The end opens the settings column, as a press of its settings button does.
    EXPECT_TRUE(spa()->settingsPanel()->isOpen());
    EXPECT_EQ(d().sceneName(), "spa_screen_playarea");
}

}  // namespace
