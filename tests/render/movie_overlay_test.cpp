// What a movie shows over the game: a caption per sound while it plays and a dot per finger,
// fading after it lifts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/movie_overlay.h"
#include "render_test_support.h"

namespace player {
namespace {

using render_test::pixel;
using render_test::pixelAtPoint;
using render_test::Rgb;

// One step of a story: at time `t`, an event (type "" for none), then the captions expected.
struct Step {
    double t;
    const char* type;
    // Empty for events that carry no file; it is still sent as a field.
    const char* file;
    bool loop;
    // The complete list expected right after the event, in display order. An extra caption or a
    // changed order fails the step.
    std::vector<std::string> captions;
};

// Runs one story on a single overlay, so each step builds on what the earlier ones left behind.
void play(const std::vector<Step>& steps) {
    MovieOverlay overlay;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.type) + " at " + std::to_string(s.t));
        // A step without a type only moves the clock: nothing is seen, and the captions are asked
        // for at the new time. This is how a caption is shown to expire by itself.
        if (*s.type != '\0') {
            const Field fields[] = {{"file", s.file}, {"loop", s.loop}};
            overlay.see({.t = s.t, .type = s.type, .fields = fields}, s.t);
        }
        std::vector<std::string> shown;
        for (const MovieOverlay::Caption& c : overlay.captions(s.t)) {
            shown.push_back(c.text);
        }
        EXPECT_EQ(shown, s.captions);
    }
}

// The caption time excludes its end: a click at 0 still shows 0.01 seconds before
// kEffectCaptionSeconds and is gone exactly at it. A looping effect ignores that limit and waits
// for effects_stop.
TEST(MovieOverlay, CaptionsShowWhileTheirSoundPlays) {
    using V = std::vector<std::string>;
    struct Story {
        const char* name;
        std::vector<Step> steps;
    };
    // Some steps check that nothing happens. A second music_resume must not add a second caption,
    // and a music_resume after a restart must bring nothing back, so a restart forgets the track
    // where a pause only hides it. In the crowded story the fourth effect pushes out 1.mp3, the
    // oldest sound, while the older music caption stays first.
    const Story stories[] = {
        {"an effect stays its caption time",
         {{0, "effect", "click.mp3", false, V{"sound click.mp3"}},
          {kEffectCaptionSeconds - 0.01, "", "", false, V{"sound click.mp3"}},
          {kEffectCaptionSeconds, "", "", false, V{}}}},
        {"a looping effect stays until the effects stop",
         {{0, "effect", "shower.mp3", true, V{"sound shower.mp3"}},
          {30, "", "", false, V{"sound shower.mp3"}},
          {31, "effects_stop", "", false, V{}}}},
        {"new music replaces the old; pause hides it, resume brings it back",
         {{0, "music", "a.mp3", true, V{"music a.mp3"}},
          {1, "music", "b.mp3", true, V{"music b.mp3"}},
          {2, "music_pause", "", false, V{}},
          {3, "music_resume", "", false, V{"music b.mp3"}},
          {4, "music_resume", "", false, V{"music b.mp3"}}}},
        {"only the newest captions show; the music keeps its place",
         {{0, "music", "m.mp3", true, V{"music m.mp3"}},
          {0, "effect", "1.mp3", false, V{"music m.mp3", "sound 1.mp3"}},
          {0, "effect", "2.mp3", false, V{"music m.mp3", "sound 1.mp3", "sound 2.mp3"}},
          {0, "effect", "3.mp3", false,
           V{"music m.mp3", "sound 1.mp3", "sound 2.mp3", "sound 3.mp3"}},
          {0, "effect", "4.mp3", false,
           V{"music m.mp3", "sound 2.mp3", "sound 3.mp3", "sound 4.mp3"}},
          {0, "effects_stop", "", false, V{"music m.mp3"}}}},
        {"a restart of the game silences everything",
         {{0, "music", "m.mp3", true, V{"music m.mp3"}},
          {0, "effect", "e.mp3", true, V{"music m.mp3", "sound e.mp3"}},
          {1, "restart", "", false, V{}},
          {2, "music_resume", "", false, V{}}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        play(story.steps);
    }
}

// Two fingers are held at once so that lifting one can be seen to leave the other alone. The time
// is passed to each dots call, so the same overlay can be asked about several moments.
TEST(MovieOverlay, DotsFollowTheFingersAndFadeAfterTheyLift) {
    MovieOverlay overlay;
    const auto see = [&overlay](const char* phase, int id, double x, double y, double now) {
        const Field fields[] = {{"id", id}, {"phase", phase}, {"x", x}, {"y", y}};
        overlay.see({.type = "touch", .fields = fields}, now);
    };
    see("began", 0, 100, 200, 0);
    see("began", 1, 600, 800, 0);
    see("moved", 0, 150, 250, 0.1);
    // The move of finger 0 must update its dot in place; a dot added per event would make three
    // here.
    ASSERT_EQ(overlay.dots(0.2).size(), 2u);
    EXPECT_EQ(overlay.dots(0.2)[0].x, 150);
    EXPECT_EQ(overlay.dots(0.2)[0].y, 250);
    EXPECT_TRUE(overlay.dots(0.2)[0].down);
    see("ended", 0, 160, 260, 1.0);
    // Halfway through the fade the lifted finger still has a dot, but it is no longer marked as
    // down.
    ASSERT_EQ(overlay.dots(1.0 + kTouchFadeSeconds / 2).size(), 2u);
    EXPECT_FALSE(overlay.dots(1.0 + kTouchFadeSeconds / 2)[0].down);
    // The lifted finger's dot is gone once faded; the other finger's stays while it is down.
    const double faded = 1.0 + kTouchFadeSeconds + 1e-9;
    ASSERT_EQ(overlay.dots(faded).size(), 1u);
    EXPECT_EQ(overlay.dots(faded)[0].id, 1);
    // Finger 1 went down at 0 and was not lifted, so its dot has no time limit.
    EXPECT_EQ(overlay.dots(100).size(), 1u);
}

// Draws the overlay on a black frame and judges it by its pixels. GoogleTest builds a new fixture
// for each test, so the overlay starts without captions or dots.
class OverlayPicture : public ::testing::Test {
protected:
    // At half scale the point (384, 512) lands on pixel (192, 256), the middle of the 384 x 512
    // surface.
    static constexpr double kScale = 0.5;
    void SetUp() override {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 384, 512);
        clear();
    }
    void TearDown() override { cairo_surface_destroy(surface_); }
    void clear() {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // The frame is blackened before each draw. Otherwise ink from an earlier moment would remain,
    // and the checks that a caption or dot has gone would fail.
    void draw(double now) {
        clear();
        // A context of its own keeps whatever state the overlay sets from reaching the next draw.
        cairo_t* cr = cairo_create(surface_);
        overlay_.draw(cr, kScale, now);
        cairo_destroy(cr);
    }
    // The brightest pixel of the bottom caption band.
    int brightestAtTheBottom() {
        int best = 0;
        for (int y = 512 - 40; y < 512; ++y) {
            for (int x = 0; x < 384; ++x) {
                // Green alone is enough to measure white text, and a band without any ink gives 0.
                best = std::max(best, pixel(surface_, x, y).g);
            }
        }
        return best;
    }
    cairo_surface_t* surface_ = nullptr;
    MovieOverlay overlay_;
};

TEST_F(OverlayPicture, TheCaptionIsWrittenAtTheBottomAndGoesWithItsSound) {
    const Field fields[] = {{"file", "click.mp3"}, {"loop", false}};
    overlay_.see({.type = "effect", .fields = fields}, 0);
    draw(0.5);
    EXPECT_GT(brightestAtTheBottom(), 200) << "no white text at the bottom";
    EXPECT_EQ(pixel(surface_, 192, 100), (Rgb{0, 0, 0})) << "the caption reaches up the frame";
    // The same limit as in the caption stories: at exactly this time nothing is drawn.
    draw(kEffectCaptionSeconds);
    EXPECT_EQ(brightestAtTheBottom(), 0);
}

TEST_F(OverlayPicture, TheDotIsWhereTheFingerIsAndFades) {
    const auto see = [this](const char* phase, double now) {
        const Field fields[] = {{"id", 0}, {"phase", phase}, {"x", 384.0}, {"y", 512.0}};
        overlay_.see({.type = "touch", .fields = fields}, now);
    };
    see("began", 0);
    draw(0);
    const Rgb down = pixelAtPoint(surface_, 384, 512, kScale);
    EXPECT_GT(down.g, 100) << down;
    // 80 points to the right is 40 pixels at this scale, so the dot must be smaller than that.
    EXPECT_EQ(pixelAtPoint(surface_, 384 + 80, 512, kScale), (Rgb{0, 0, 0}));
    see("ended", 1);
    draw(1 + kTouchFadeSeconds / 2);
    const Rgb fading = pixelAtPoint(surface_, 384, 512, kScale);
    // Both limits are needed to show a gradual fade: the dot must have lost more than 30 levels of
    // green by half time, yet still be visible above 20.
    EXPECT_LT(fading.g, down.g - 30) << fading;
    EXPECT_GT(fading.g, 20) << fading;
    draw(1 + kTouchFadeSeconds + 1e-9);
    EXPECT_EQ(pixelAtPoint(surface_, 384, 512, kScale), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace player
