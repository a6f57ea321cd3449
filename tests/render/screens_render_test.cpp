// Pictures of the game's own screens: what they show, that screens differ, that the same
// script draws the same bytes, and that the demo tour visits every screen with its expects.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "player/driver.h"
#include "player/render.h"
#include "player/runner.h"
#include "player/scene_query.h"
#include "player/script.h"
#include "player/tour_runner.h"
#include "render_test_support.h"

namespace {

using render_test::near;
using render_test::Rgb;
using render_test::TempDir;

// A failed creation is recorded with the renderer's own message and the null is still returned,
// because a fatal ASSERT cannot be used in a function that returns a value.
std::unique_ptr<player::Renderer> renderer(double scale) {
    std::string error;
    auto r = player::Renderer::create(scale, &error);
    EXPECT_NE(r, nullptr) << error;
    return r;
}

// Whether any node drawn besides `self` (its box on the screen) covers the point, with a margin.
bool coveredByOthers(const engine::Node& root, const engine::Node* self, engine::Vec2 p) {
    bool covered = false;
    player::forEachInDrawOrder(root, [&](const engine::Node& n, int) {
        // Hidden nodes and nodes of these grouping kinds do not count as cover. A scene or layer
        // with a box as large as the screen would otherwise leave no free point at all.
        if (&n == self || !player::isShown(n) || n.kind() == engine::NodeKind::Scene ||
            n.kind() == engine::NodeKind::Layer || n.kind() == engine::NodeKind::Menu ||
            n.kind() == engine::NodeKind::Node) {
            return;
        }
        const engine::Rect box = player::screenBox(n);
        const float m = 8;
        // Particles are drawn away from the node that emits them, so its box is widened by 400
        // points on each side besides the margin of 8. A point 405 points left of a particle
        // node's box still counts as covered, while for a sprite 9 points is already clear.
        const float reach = n.kind() == engine::NodeKind::Particles ? 400 : 0;
        if (p.x >= box.minX() - m - reach && p.x <= box.maxX() + m + reach &&
            p.y >= box.minY() - m - reach && p.y <= box.maxY() + m + reach) {
            covered = true;
        }
    });
    return covered;
}

TEST(ScreenPictures, TheLoadingBackgroundShowsItsPlaceholderColour) {
    player::Driver driver;
    driver.launch();
    ASSERT_EQ(driver.sceneName(), "Loading_Screen");
    const engine::Node* bg = player::findShowing(*driver.scene(), "Loading_Background.png", 1);
    ASSERT_NE(bg, nullptr);
    const engine::AssetInfo* info =
        engine::AssetPack::getInstance()->peek("Loading_Background.png");
    ASSERT_NE(info, nullptr);
    // The expected pixel is the placeholder's colour laid over black, so each channel is scaled by
    // the alpha in integer arithmetic: a channel of 200 at alpha 128 becomes 200 * 128 / 255 =
    // 100.
    const engine::Color4B c = info->look.color;
    const Rgb expected{c.r * c.a / 255, c.g * c.a / 255, c.b * c.a / 255};

    // A point of the background no other node covers, away from its edge and its label.
    const engine::Rect box = player::screenBox(*bg);
    // The point is searched for, not fixed, so the test survives changes to the layout of the
    // loading screen. The grid starts at (20, 20) in steps of 16 points, and the tests of `free`
    // in both loop conditions end the search at the first hit.
    std::optional<engine::Vec2> free;
    for (float y = 20; y < 1004 && !free; y += 16) {
        for (float x = 20; x < 748 && !free; x += 16) {
            const engine::Vec2 p(x, y);
            // The middle 320 x 80 points of the box are left out, since a pixel of the label's
            // text would not have the background's colour.
            const bool inLabel = std::abs(p.x - (box.minX() + box.size.width / 2)) < 160 &&
                                 std::abs(p.y - (box.minY() + box.size.height / 2)) < 40;
            if (box.containsPoint(p) && !inLabel && !coveredByOthers(*driver.scene(), bg, p)) {
                free = p;
            }
        }
    }
    // This has to stop the test, because `free` is dereferenced below.
    ASSERT_TRUE(free.has_value()) << "every point of the background is covered";
    auto r = renderer(0.5);
    r->draw(driver.view());
    const Rgb got = render_test::pixelAtPoint(r->surface(), free->x, free->y, 0.5);
    EXPECT_TRUE(near(got, expected))
        << "at " << free->x << ", " << free->y << ": " << got << " instead of " << expected;
}

// The player hands the renderer the game's banner scale with the scene.
TEST(ScreenPictures, UnderTheHostsBannerTheStripShowsBelowTheShrunkScreen) {
    player::Driver driver;
    // The answer is in place before the screen is opened, so a request for the scale while the
    // screen is built or during the wait gets 0.9.
    driver.host().setAnswer("getScaleLevel", "()F", 0.9);
    ASSERT_TRUE(driver.gotoScreen("level_screen"));
    driver.wait(1.2);
    // The expected value is the float 0.9f widened to double, about 0.89999998. The double 0.9 is
    // too far from it for EXPECT_DOUBLE_EQ, which allows a difference of only 4 units in the last
    // place.
    EXPECT_DOUBLE_EQ(driver.view().bannerScale, 0.9f);
    auto r = renderer(0.5);
    r->draw(driver.view());
    // The sample is in the middle of the 768-point width and 20 points up. Equal channels mean
    // grey, and the lower bound of 100 rules out black, which also has equal channels.
    const Rgb strip = render_test::pixelAtPoint(r->surface(), 384, 20, 0.5);
    EXPECT_TRUE(strip.r > 100 && strip.r == strip.g && strip.g == strip.b) << strip;
}

TEST(ScreenPictures, DifferentScreensGiveDifferentPictures) {
    const char* screens[] = {"HelloWorld", "level_screen", "Description_screen"};
    std::vector<std::string> frames;
    player::Driver driver;
    // One renderer serves all the screens, so the frames have the same size and stride and can be
    // compared byte by byte.
    auto r = renderer(0.25);
    for (const char* screen : screens) {
        ASSERT_TRUE(driver.gotoScreen(screen)) << screen;
        driver.wait(1);
        ASSERT_EQ(driver.sceneName(), screen);
        r->draw(driver.view());
        // The pixels are copied into a string because the next draw goes to the same surface.
        const unsigned char* data = cairo_image_surface_get_data(r->surface());
        frames.emplace_back(reinterpret_cast<const char*>(data),
                            cairo_image_surface_get_stride(r->surface()) * r->height());
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        for (size_t j = i + 1; j < frames.size(); ++j) {
            size_t differ = 0;
            // A pixel is four bytes and counts once however many of its channels changed.
            for (size_t k = 0; k + 4 <= frames[i].size(); k += 4) {
                differ += frames[i].compare(k, 4, frames[j], k, 4) != 0 ? 1 : 0;
            }
            // More than a tenth of the pixels must differ, so a small change such as one button is
            // not enough. At scale 0.25 a frame is 192 x 256, or 49152 pixels, and at least 4916
            // of them have to differ.
            EXPECT_GT(differ, frames[i].size() / 4 / 10) << screens[i] << " vs " << screens[j];
        }
    }
}

TEST(ScreenPictures, TheSameScriptGivesTheSameBytes) {
    // Clouds, birds and a growing sign; the main menu; bubbles and an activity's particle.
    const char* text =
        "wait 3.5\nshot loading.png\nwait 8\nshot menu.png\ntap 384 200\nwait 2.2\n"
        "tap 186.719 770.562\nwait 0.4\nshot choice.png\n";
    const player::ParseResult parsed = player::parseScript(text, "same.txt");
    // The message is evaluated only when the assertion fails, so `errors.front()` is not reached
    // after a successful parse.
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
    TempDir dir;
    std::vector<std::vector<std::string>> runs;
    // Each run gets its own directory, so the second cannot overwrite the first or be compared
    // with its files.
    for (const char* out : {"a", "b"}) {
        player::Options options;
        options.outDir = dir.file(out);
        const player::RunResult result = player::runScript(parsed.script, options);
        ASSERT_EQ(result.exitCode, 0) << result.error;
        ASSERT_EQ(result.shots.size(), 3u);
        std::vector<std::string> bytes;
        for (const auto& shot : result.shots) {
            bytes.push_back(render_test::readFile((dir.path() / out / shot.file).string()));
            // Without this check, shots that came out empty in both runs would pass as equal.
            EXPECT_FALSE(bytes.back().empty()) << shot.file;
        }
        runs.push_back(bytes);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Equal runs alone would also be satisfied by a renderer that draws one constant picture, so
    // the loading screen and the menu must differ.
    EXPECT_NE(runs[0][0], runs[0][1]);
}

TEST(DemoTour, VisitsEveryScreenAndEveryExpectHolds) {
    const std::string_view tour = player::demoTourText();
    ASSERT_FALSE(tour.empty()) << "the demo tour is not built in";
    const player::ParseResult parsed = player::parseScript(tour, "demo_tour.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
    TempDir dir;
    player::Options options;
    options.outDir = dir.path().string();
    std::ostringstream messages;
    player::RunHooks hooks;
    hooks.messages = &messages;
    // The checks on the bubble and the rate button below read `result.events`, so the run has to
    // keep its events.
    hooks.keepEvents = true;
    const player::RunResult result = player::runScript(parsed.script, options, hooks);
    EXPECT_EQ(result.exitCode, 0) << result.error << messages.str();
    EXPECT_GT(result.expectsHeld, 5);
    // The set drops repeated visits, which makes its size comparable with the number of scenes
    // that have a shot.
    const std::set<std::string> seen(result.scenes.begin(), result.scenes.end());
    for (const char* screen : {"Loading_Screen", "HelloWorld", "level_screen",
                               "spa_screen_playarea", "Makeup_screen_playarea", "Dressup_playarea",
                               "Description_screen", "LanguageSelection"}) {
        EXPECT_TRUE(seen.count(screen)) << screen << " is not visited";
    }
    std::set<std::string> shotScenes;
    for (const auto& shot : result.shots) {
        shotScenes.insert(shot.scene);
        cairo_surface_t* png = render_test::loadPng(dir.file(shot.file));
        ASSERT_NE(png, nullptr) << shot.file;
        // The options leave the scale at its default, and a width of 384 is half of the 768-point
        // screen.
        EXPECT_EQ(cairo_image_surface_get_width(png), 384);
        cairo_surface_destroy(png);
    }
    EXPECT_EQ(shotScenes.size(), seen.size()) << "a screen without a shot";
    // Popping a bubble chooses no activity: between the shots before and after the pop no
    // picture of the activity selection is tapped.
    const auto shotNamed = [&](const std::string& file) {
        // A shot's event count serves as an index into `result.events`: the events from one shot's
        // count up to the next shot's count happened between the two. An unknown file gives 0, so
        // a missing second shot fails the ASSERT_LT below.
        const auto it = std::find_if(result.shots.begin(), result.shots.end(),
                                     [&](const auto& s) { return s.file == file; });
        return it == result.shots.end() ? size_t{0} : it->eventCount;
    };
    const size_t before = shotNamed("05-activity-selection.png");
    const size_t after = shotNamed("06-bubble-popped.png");
    ASSERT_LT(before, after);
    // Keeps the loop below inside the event list.
    ASSERT_LE(after, result.events.size());
    bool popped = false;
    for (size_t i = before; i < after; ++i) {
        const auto& e = result.events[i];
        // A chosen activity is recognised by its tap sound. `value` returns the empty default for
        // an event without a "file" field, so such an event does not throw.
        EXPECT_FALSE(e.type() == "effect" && e.fields.value("file", "") == "level_viewtap.mp3")
            << "the bubble tap chose an activity";
        popped = popped || (e.type() == "effect" && e.fields.value("file", "") == "Bubble_pop.mp3");
    }
    EXPECT_TRUE(popped);
    // The rate gate was opened through its popup.
    const auto logs = [&] {
        // The whole run is searched here, not just the stretch around the bubble, for writes to
        // this store key.
        std::vector<std::string> texts;
        for (const auto& e : result.events) {
            if (e.type() == "store" && e.fields.value("key", "") == "chack_lock_level") {
                texts.push_back(e.fields.dump());
            }
        }
        return texts;
    }();
    EXPECT_FALSE(logs.empty()) << "the rate button was never pressed";
}

}  // namespace
