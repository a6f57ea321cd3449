// The activity selection: its pictures, their particles and hand-over, and touches under a
// banner.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_state.h"
#include "engine/particles.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "screens/level_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

// Drives the activity selection frame by frame through the fixture's driver and compares what it
// shows, plays and logs with exact frame numbers. A typical test enters the screen, takes a mark
// in the event record, taps, and then counts only what was recorded after that mark. The
// parameterised test sends each row of the picture table down the same path; the others cover a
// repeated tap, a bubble in the way, a shrunk view and the log lines of the build.
class LevelScreenTest : public ScreenFixture {
protected:
    // Call it only while the activity selection is the running scene; the tests stop using it once
    // a tap's delay has replaced the scene.
    level_screen* level() { return screen<level_screen>(); }
};

struct PictureCase {
    const char* name;
    level_screen::Activity activity;
    const char* image;
    engine::Vec2 position;
    const char* particle;
    const char* next;
    // Seconds from the touch to the request for the next scene.
    double delay;
};

const PictureCase kPictureCases[] = {
    {"Spa",
     level_screen::kSpa,
     "Level-1.png",
     {186.719f, 770.562f},
     "ExplodingRing.plist",
     "spa_screen_playarea",
     1},
    {"Makeup",
     level_screen::kMakeup,
     "Level-2.png",
     {586.667f, 770},
     "dress.plist",
     "Makeup_screen_playarea",
     1},
    {"Dressup",
     level_screen::kDressup,
     "Level-3.png",
     {374.24f, 348.269f},
     "Complete_Star_Blue_Particle.plist",
     "Dressup_playarea",
     3},
};

class PictureTest : public LevelScreenTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, PictureSitsInPlaceJumpsInItsOwnRhythmAndLeadsToItsActivity) {
    const PictureCase& c = GetParam();
    d().launch();
    // Set between the launch and the entry, so the lock is already open when the screen is built
    // and when the picture is tapped.
    gs::chack_lock->setIntegerForKey("chack_lock_level", 2);  // the dress-up is unlocked
    goTo("level_screen");
    engine::Sprite* picture = level()->picture(c.activity);
    EXPECT_EQ(picture->getImage(), c.image);
    EXPECT_NEAR(picture->getPositionX(), c.position.x, 0.01f);
    EXPECT_NEAR(picture->getPositionY(), c.position.y, 0.01f);
    EXPECT_EQ(picture->getLocalZOrder(), 100);

    // Still for 1 to 5 s, then three hops of height 5 in 1 s, back where it was.
    const uint64_t built = d().frame() - 1;
    long firstMove = -1;  // frames after the build
    float highest = 0;
    // 6.5 s covers the longest pause of 5 s plus 1 s of hops, with half a second to spare.
    while (d().frame() < built + framesIn(6.5)) {
        d().frames(1);
        const float lift = picture->getPositionY() - c.position.y;
        EXPECT_NEAR(picture->getPositionX(), c.position.x, 0.01f);
        EXPECT_GE(lift, -0.01f);
        if (lift > 0.01f && firstMove < 0) {
            firstMove = static_cast<long>(d().frame() - built);
        }
        highest = std::max(highest, lift);
    }
    // The first hop starts on the first frame after the pause of a whole number of seconds.
    ASSERT_GT(firstMove, 0);
    // At 60 frames a second a pause of 3 s gives firstMove 181, and (181 - 1) % 60 is 0.
    EXPECT_EQ((firstMove - 1) % 60, 0) << firstMove;
    EXPECT_GE(firstMove, framesIn(1) + 1);
    EXPECT_LE(firstMove, framesIn(5) + 1);
    EXPECT_NEAR(highest, 5.0f, 0.1f);

    // The hand-over: sound, particle at the tap after 0.1 s, the activity after the delay.
    const size_t from = mark();
    const uint64_t down = d().frame();
    const engine::Vec2 p = centreOf(*picture);
    d().tap(p);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 1);
    EXPECT_EQ(level()->chosenActivity(), c.activity);
    // The tap has already used up some frames, so only the remainder of the 0.1 s is run, measured
    // from the touch and not from the release.
    d().frames(static_cast<int>(down + framesIn(0.1) - d().frame()));
    ASSERT_NE(level()->lastParticle(), nullptr);
    EXPECT_EQ(level()->lastParticle()->getDefinitionFile(), c.particle);
    EXPECT_EQ(level()->lastParticle()->getLocalZOrder(), 5000);
    // Lifted by then: the particle goes where the finger ended.
    EXPECT_NEAR(level()->lastParticle()->getPositionX(), p.x, 0.01f);
    EXPECT_NEAR(level()->lastParticle()->getPositionY(), p.y, 0.01f);
    d().wait(c.delay + 0.1);
    EXPECT_EQ(d().sceneName(), c.next);
    // A delay of 1 s gives down + 61 and the dress-up's 3 s gives down + 181; the extra frame is
    // the one on which the requested replacement runs.
    EXPECT_EQ(sceneFrame(c.next, from), static_cast<long>(down + framesIn(c.delay) + 1));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LevelScreenTest, ASecondTapDuringTheWaitStillReplacesTheSceneOnceAtTheFirstDeadline) {
    goTo("level_screen");
    const size_t from = mark();
    const uint64_t first = d().frame();
    tapImage("Level-1.png");
    d().wait(0.5);
    tapImage("Level-1.png");
    // By now the second tap's own 1 s has passed as well, so a second replacement would show up in
    // the count below.
    d().wait(1.5);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 2);
    EXPECT_EQ(eventsOf("scene", from).size(), 1u);
    EXPECT_EQ(sceneFrame("spa_screen_playarea", from), static_cast<long>(first + framesIn(1) + 1));
}

TEST_F(LevelScreenTest, ABubbleOverAPicturePopsAndTheTapSelectsThePicture) {
    goTo("level_screen");
    d().wait(1);
    const engine::Vec2 p = centreOf(*level()->picture(level_screen::kSpa));
    // Moved right before the tap, with no frame run in between, so the bubble is still over the
    // picture's centre when the touch begins.
    level()->bubbles().bubble(1)->setPosition(p);
    const size_t from = mark();
    d().tap(p);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 1);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 1);
    EXPECT_EQ(level()->chosenActivity(), level_screen::kSpa);
    d().wait(1.1);
    EXPECT_EQ(d().sceneName(), "spa_screen_playarea");
}

TEST_F(LevelScreenTest, UnderABannerTheShrunkPicturesStillTakeTheirTaps) {
    // The host's answer has to be in place before the screen is entered; the wait then gives the
    // new scale time to arrive.
    d().host().setAnswer("getScaleLevel", "()F", 0.9);
    goTo("level_screen");
    d().wait(1.2);
    // Asserted, not just expected: at full scale the tap below would prove nothing about a shrunk
    // screen.
    ASSERT_FLOAT_EQ(gs::scale_view, 0.9f);
    ASSERT_FLOAT_EQ(level()->getScaleY(), 0.9f);
    // The picture is drawn lower on the shrunk screen; its drawn centre selects it.
    const size_t from = mark();
    tapImage("Level-2.png");
    EXPECT_EQ(level()->chosenActivity(), level_screen::kMakeup);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 1);
}

TEST_F(LevelScreenTest, BuildWritesItsProgressLinesInOrder) {
    const size_t from = mark();
    goTo("level_screen");
    std::vector<std::string> progress;
    for (const std::string& text : d().logTexts(from)) {
        // Keeps only texts that end in the six characters of "_level" with something before them.
        // The whole list is compared, so a missing, repeated or swapped line fails.
        if (text.size() > 6 && text.substr(text.size() - 6) == "_level") {
            progress.push_back(text);
        }
    }
    EXPECT_EQ(progress, (std::vector<std::string>{"1_level", "2_level", "3_level", "4_level",
                                                  "6_level", "8_level"}));
}

}  // namespace
