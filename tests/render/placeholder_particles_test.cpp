// Placeholder looks, the particle burst and the text guard, without any scene.
#include <cairo.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "player/render.h"
#include "player/render_font.h"
#include "player/render_particles.h"
#include "render_test_support.h"

namespace {

using render_test::near;
using render_test::pixel;
using render_test::Rgb;

// Draws a look into a 100 x 100 user space on a black 100 x 100 surface.
class PlaceholderDraw : public ::testing::Test {
protected:
    void SetUp() override { surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100); }
    void TearDown() override { cairo_surface_destroy(surface_); }
    // Black is painted first, so one test can draw several looks in turn without traces of the
    // last one, and translucent colours blend with a known background.
    void draw(const engine::PlaceholderLook& look, double alpha = 1) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        player::drawPlaceholder(cr, look, 100, 100, alpha);
        // A cairo context keeps its error once it has one, so a single check after drawing covers
        // all the calls before it.
        ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
    }
    // Pixels of the middle band that are much lighter than the fill: the label's ink.
    int inkPixels() {
        int n = 0;
        for (int y = 35; y < 65; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Works only for fills whose red is well below 150; otherwise the fill itself
                // would count as ink.
                n += pixel(surface_, x, y).r > 150 ? 1 : 0;
            }
        }
        return n;
    }
    cairo_surface_t* surface_ = nullptr;
};

// Two points near the corner are enough to tell the three shapes apart. The point (9, 9) is about
// 58 from the centre, outside even a circle of radius 50, and (4, 4) is farther out still, where a
// rounded corner has already been cut away.
TEST_F(PlaceholderDraw, ShapesFillWhatTheyShould) {
    struct Case {
        engine::PlaceholderShape shape;
        bool cornerFilled;      // (4, 4): inside a rectangle, outside a rounded corner or a circle
        bool nearCornerFilled;  // (9, 9): inside a rounded corner, outside a circle
    };
    const Case cases[] = {{engine::PlaceholderShape::Rect, true, true},
                          {engine::PlaceholderShape::RoundRect, false, true},
                          {engine::PlaceholderShape::Circle, false, false}};
    const Rgb fill{40, 90, 200};
    for (const Case& c : cases) {
        engine::PlaceholderLook look;
        look.color = {40, 90, 200, 255};
        look.shape = c.shape;
        draw(look);
        const int shape = static_cast<int>(c.shape);
        // The point (50, 80) lies inside all three shapes and below the band where a label's ink
        // is counted.
        EXPECT_TRUE(near(pixel(surface_, 50, 80), fill)) << shape << " " << pixel(surface_, 50, 80);
        EXPECT_EQ(near(pixel(surface_, 4, 4), fill), c.cornerFilled) << shape;
        EXPECT_EQ(near(pixel(surface_, 9, 9), fill), c.nearCornerFilled) << shape;
    }
}

// The two alphas give 128 / 255 * 0.5, about 0.25. Over black, that turns (200, 100, 0) into
// roughly (50, 25, 0).
TEST_F(PlaceholderDraw, AlphaOfTheLookAndOfTheNodeMultiply) {
    engine::PlaceholderLook look;
    look.color = {200, 100, 0, 128};
    draw(look, 0.5);
    EXPECT_TRUE(near(pixel(surface_, 50, 80), {50, 25, 0})) << pixel(surface_, 50, 80);
}

TEST_F(PlaceholderDraw, TheLabelIsWrittenOnlyWhenItFits) {
    engine::PlaceholderLook look;
    look.color = {20, 20, 120, 255};  // dark: light ink
    look.label = "btn";
    draw(look);
    EXPECT_GT(inkPixels(), 10);
    // A label that does not fit is left out whole: even a clipped or shortened one would leave ink
    // in the band.
    look.label = "a label far too long to be written across a hundred points";
    draw(look);
    EXPECT_EQ(inkPixels(), 0);
    look.label = "bad \xff utf-8";  // replaced, never a broken context
    // No check follows because draw itself asserts the context's status, which invalid UTF-8
    // passed to cairo would turn into an error.
    draw(look);
}

// A duration of 0 is a single burst, a positive one emits for that long, and -1 emits without end.
// The last particle of a timed system dies at duration plus life: 2 + 0.5 = 2.5, so 2.51 must be
// empty.
TEST(ParticleDots, EmissionAndLifeFollowTheDefinition) {
    struct Case {
        const char* what;
        double duration, life;
        int max;
        double at;
        bool anyAlive;
    };
    const Case cases[] = {
        {"a burst at its start", 0, 1, 30, 0.2, true},
        {"a burst after its life", 0, 1, 30, 1.01, false},
        {"timed emission while emitting", 2, 0.5, 40, 1.5, true},
        {"timed emission after the last life", 2, 0.5, 40, 2.51, false},
        {"emission for ever, much later", -1, 0.8, 25, 1000.3, true},
        {"no life", -1, 0, 25, 1, false},
        {"no particles", -1, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        engine::ParticleDefinition def;
        def.duration = c.duration;
        def.particleLife = c.life;
        def.maxParticles = c.max;
        const auto dots = player::particleDots(def, c.at, "test.plist");
        EXPECT_EQ(!dots.empty(), c.anyAlive) << c.what;
        // The maximum is a ceiling and not an exact count, since a system may have fewer particles
        // alive at a given moment.
        EXPECT_LE(dots.size(), static_cast<size_t>(std::max(c.max, 0))) << c.what;
        for (const auto& d : dots) {
            // The distance plus the radius is the outer edge of the dot, which particleReach must
            // cover; 1e-9 allows for rounding.
            EXPECT_LE(std::hypot(d.x, d.y) + d.radius, player::particleReach(def) + 1e-9) << c.what;
        }
    }
}

// The dots depend on the definition, the time and the name. Repeating all three gives identical
// positions, and changing only the name gives another pattern.
TEST(ParticleDots, TheSameSystemLooksTheSameAndDotsFade) {
    engine::ParticleDefinition def;
    def.duration = 0;
    def.particleLife = 1;
    def.maxParticles = 50;
    const auto a = player::particleDots(def, 0.5, "ring.plist");
    const auto b = player::particleDots(def, 0.5, "ring.plist");
    const auto other = player::particleDots(def, 0.5, "star.plist");
    // A burst with a life of 1 still has all its particles at 0.5, so the count is exactly the
    // maximum.
    ASSERT_EQ(a.size(), 50u);
    ASSERT_EQ(b.size(), a.size());
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        differs = differs || a[i].x != other[i].x;
    }
    EXPECT_TRUE(differs) << "two definitions give the same burst";
    // The default definition fades from alpha 255 to 0 over the life.
    const double early = player::particleDots(def, 0.1, "ring.plist")[0].a;
    const double late = player::particleDots(def, 0.9, "ring.plist")[0].a;
    // Alpha runs from 0 to 1 here. A straight fade would give 0.9 at a tenth of the life and 0.1
    // at nine tenths, so both limits leave some room.
    EXPECT_GT(early, 0.8);
    EXPECT_LT(late, 0.2);
}

TEST(ParticleDots, DefinitionsOutOfBoundsDrawLittleOrNothing) {
    engine::ParticleDefinition def;
    // The count is capped at kMaxParticleDots, so a huge maximum cannot make a frame arbitrarily
    // expensive.
    def.maxParticles = 100000000;
    EXPECT_LE(player::particleDots(def, 0.5, "x").size(),
              static_cast<size_t>(player::kMaxParticleDots));
    // A small, valid maximum again, so that the empty result below comes from the NaN speed alone.
    def.maxParticles = 10;
    def.speed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(player::particleDots(def, 0.5, "x").empty());
    // The speed is made finite again for the same reason: the next two results depend only on the
    // time, which is NaN and then before the start.
    def.speed = 100;
    EXPECT_TRUE(player::particleDots(def, std::nan(""), "x").empty());
    EXPECT_TRUE(player::particleDots(def, -1, "x").empty());
}

TEST(ValidUtf8, KeepsGoodTextAndReplacesBadBytes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x80"},
        {"a\xff"
         "b",
         "a?b"},
        {"cut \xe2\x82", "cut ??"},
        {"overlong \xc0\xaf", "overlong ??"},
        {"surrogate \xed\xa0\x80", "surrogate ???"},
        {"beyond \xf4\x90\x80\x80", "beyond ????"},
        {std::string("nul\0x", 5), "nul?x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player::validUtf8(c.in), c.out);
    }
}

}  // namespace
