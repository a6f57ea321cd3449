// Audio: the state it keeps and what it tells the observer; missing sounds are logged once
// and played on.
#include "engine/audio.h"

#include <cmath>

#include "engine/assets.h"
#include "test_support.h"

namespace {

using engine::Audio;
using services_test::LogCapture;
using services_test::RecordingObserver;

// Drives the audio singleton through its public calls and checks both the state it reports and the
// events it sends out. The state belongs to the process, so it is reset before and after each test
// and can't carry over into the next one. Tests that count or compare events create a
// RecordingObserver first, because requests made before it exists are not in its list. LogCapture
// is likewise set up before the sounds whose log lines it counts.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::reset();
        engine::AssetPack::reset();
    }
    void TearDown() override { Audio::reset(); }
    static Audio* audio() { return Audio::getInstance(); }
};

TEST_F(AudioTest, StartsSilentWithFullVolumes) {
    EXPECT_TRUE(audio()->currentMusic().empty());
    EXPECT_FALSE(audio()->isMusicPlaying());
    EXPECT_FALSE(audio()->isMusicPaused());
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
}

TEST_F(AudioTest, TellsTheObserverOfEveryRequestInOrder) {
    RecordingObserver seen;
    audio()->playBackgroundMusic("CoralynSound.mp3", true);
    audio()->setBackgroundMusicVolume(0.5f);
    // The effects volume is already 1 here, yet the request must still be reported: an event
    // follows from the call, not from a change of value.
    audio()->setEffectsVolume(1.0f);
    audio()->playEffect("click.mp3");
    audio()->playEffect("shower.mp3", true, 1.0f, 0.0f, 1.0f);
    audio()->stopAllEffects();
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->playBackgroundMusic("SeaSide (1).mp3", false);
    // The texts hold the name and once or loop, but not the three extra numbers given for
    // shower.mp3. Pausing looped music reports its loop as still running.
    const std::vector<std::string> expected = {
        "music CoralynSound.mp3 loop",
        "volume music 0.5",
        "volume effects 1",
        "effect click.mp3 once",
        "effect shower.mp3 loop",
        "effects_stop",
        "music_pause (loop running)",
        "music_resume (loop running)",
        "music SeaSide (1).mp3 once",
    };
    EXPECT_EQ(seen.events(), expected);
}

TEST_F(AudioTest, NewMusicReplacesTheCurrentOneAndPauseResumeTrackIt) {
    audio()->playBackgroundMusic("CoralynSound.mp3", true);
    EXPECT_EQ(audio()->currentMusic(), "CoralynSound.mp3");
    EXPECT_TRUE(audio()->isMusicLooping());
    EXPECT_TRUE(audio()->isMusicPlaying());
    audio()->pauseBackgroundMusic();
    EXPECT_TRUE(audio()->isMusicPaused());
    EXPECT_FALSE(audio()->isMusicPlaying());
    audio()->playBackgroundMusic("SeaSide (1).mp3", false);  // a new track plays at once
    EXPECT_EQ(audio()->currentMusic(), "SeaSide (1).mp3");
    EXPECT_FALSE(audio()->isMusicLooping());
    EXPECT_TRUE(audio()->isMusicPlaying());
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isMusicPlaying());
    // Stopping also forgets the track, so the name is empty afterwards.
    audio()->stopBackgroundMusic();
    EXPECT_TRUE(audio()->currentMusic().empty());
    EXPECT_FALSE(audio()->isMusicPlaying());
}

TEST_F(AudioTest, EffectIdsArePositiveAndDistinct) {
    // A set drops duplicates, so a size of 100 after 100 calls with the same file shows that no id
    // came back twice.
    std::set<unsigned> ids;
    for (int i = 0; i < 100; ++i) {
        const unsigned id = audio()->playEffect("click.mp3");
        EXPECT_GT(id, 0u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(AudioTest, VolumesStayBetweenZeroAndOne) {
    // Each row's result differs from the one before it (0.5, 0, 1, 0, 1, 0), so a request that was
    // ignored would show up as a stale value. NaN counts as silence.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f},  {0.0f, 0.0f}, {1.0f, 1.0f},
                                             {-0.2f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& [asked, kept] : cases) {
        RecordingObserver seen;
        audio()->setBackgroundMusicVolume(asked);
        audio()->setEffectsVolume(asked);
        EXPECT_EQ(audio()->getBackgroundMusicVolume(), kept) << asked;
        EXPECT_EQ(audio()->getEffectsVolume(), kept) << asked;
        ASSERT_EQ(seen.events().size(), 2u);
    }
}

TEST_F(AudioTest, MissingSoundIsLoggedOnceAndStillPlays) {
    LogCapture log;
    RecordingObserver seen;
    audio()->playEffect("nope.mp3");
    audio()->playEffect("nope.mp3");
    audio()->playBackgroundMusic("nope.mp3", true);
    audio()->playEffect("click.mp3");
    EXPECT_EQ(log.count("assets", "missing asset: nope.mp3"), 1);
    // Three requests for the missing file, two as an effect and one as music, share this one line,
    // and click.mp3 adds none.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(seen.events().size(), 4u);
    EXPECT_EQ(audio()->currentMusic(), "nope.mp3");
}

TEST_F(AudioTest, ResetGoesBackToTheStart) {
    // Moves the track, the pause and both volumes away from their defaults, so that the reset has
    // something to undo.
    audio()->playBackgroundMusic("CoralynSound.mp3", true);
    audio()->pauseBackgroundMusic();
    audio()->setBackgroundMusicVolume(0.0f);
    audio()->setEffectsVolume(0.0f);
    Audio::reset();
    EXPECT_TRUE(audio()->currentMusic().empty());
    EXPECT_FALSE(audio()->isMusicPaused());
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
}

}  // namespace
