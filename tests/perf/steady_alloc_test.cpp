// A steady-state frame allocates nothing: engine, game, the trace writer, the driver and the
// script runner, on the screens that idle and on those that keep making bubbles. The program's
// global allocator counts here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "player/driver.h"
#include "player/runner.h"
#include "player/scene_query.h"
#include "player/script.h"
#include "player/trace.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/files.h"

namespace {

// A driver on a fresh settings file that traces every event to a file, as a run does; `also` sees
// each event after the trace. Opened on a screen and past its opening animations.
class TracedDriver {
public:
    testing::AssertionResult open(const char* screen,
                                  std::function<void(const player::Event&)> also = {}) {
        std::string error;
        player::DriverOptions options;
        options.storePath = dir_.file("settings.txt");
        if (!driver.start(options, &error) || !trace_.open(dir_.file("trace.jsonl"), &error)) {
            return testing::AssertionFailure() << error;
        }
        also_ = std::move(also);
        driver.setEventListener([this](const player::Event& e) {
            trace_.write(e);
            if (also_) {
                also_(e);
            }
        });
        driver.launch();
        if (!driver.gotoScreen(screen)) {
            return testing::AssertionFailure() << "no screen " << screen;
        }
        driver.wait(20);  // past every opening animation and delayed start
        return testing::AssertionSuccess();
    }
    testing::AssertionResult close() {
        driver.setEventListener(nullptr);
        std::string error;
        if (!trace_.close(&error)) {
            return testing::AssertionFailure() << error;
        }
        return testing::AssertionSuccess();
    }

private:
    test_support::TempDir dir_;  // outlives the driver, which writes its settings when it ends

public:
    player::Driver driver;

private:
    player::TraceWriter trace_;
    std::function<void(const player::Event&)> also_;
};

TEST(SteadyFrame, AllocatesNothingOnAnIdleScreen) {
    // The activity selection and dress-up keep making bubbles: their case follows.
    const struct {
        const char* screen;
        bool banner;  // asks for the banner scale (and logs it) every frame
    } cases[] = {
        {"HelloWorld", true},
        {"spa_screen_playarea", true},
        {"Makeup_screen_playarea", true},
        {"Description_screen", false},
        {"LanguageSelection", true},
    };
    for (const auto& [screen, banner] : cases) {
        SCOPED_TRACE(screen);
        TracedDriver run;
        size_t events = 0;
        ASSERT_TRUE(run.open(screen, [&events](const player::Event&) { ++events; }));
        player::Driver& driver = run.driver;
        const size_t before = events;
        const counting_allocator::Since since;
        driver.frames(600);
        EXPECT_EQ(since.allocations(), 0u) << "allocations in 600 frames";
        if (banner) {
            EXPECT_GE(events - before, 3 * 600u) << "the frames' events were traced";
        }
        EXPECT_TRUE(run.close());
    }
}

TEST(SteadyFrame, AllocatesNothingWhileBubblesComeAndGo) {
    // A bubble every half second, each taking over the ring slot of one made 12 s before: three
    // simulated minutes make 360 of them.
    for (const char* screen : {"level_screen", "Dressup_playarea"}) {
        SCOPED_TRACE(screen);
        TracedDriver run;
        ASSERT_TRUE(run.open(screen));  // every ring slot in use by now
        player::Driver& driver = run.driver;
        const counting_allocator::Since since;
        driver.frames(3 * 60 * 60);
        EXPECT_EQ(since.allocations(), 0u)
            << "allocations in three minutes of frames (" << since.bytes() << " bytes)";
        EXPECT_TRUE(run.close());
    }
}

}  // namespace

namespace {

// A bubble's actions (a pulse and a rise, as the floating bubbles have) started on a node that
// ran them before: once trees of these sizes have been made, making and running them again
// allocates nothing.
TEST(SteadyFrame, AnActionTreeOfASizeMadeBeforeAllocatesNothing) {
    namespace act = engine::act;
    engine::Director::reset();
    auto scene = engine::Scene::create();
    engine::Node* node = scene->add(engine::Node::create());
    engine::Director* d = engine::Director::getInstance();
    d->runWithScene(std::move(scene));
    int landed = 0;
    const auto bubble = [&] {
        node->runAction(
            act::repeatForever(act::seq(act::scaleTo(0.5, 1.1f), act::scaleTo(0.5, 1.0f))));
        node->runAction(
            act::seq(act::moveTo(0.5, {10, 800}), act::callFunc([&landed] { ++landed; })));
    };
    bubble();
    for (int i = 0; i < 40; ++i) {
        d->step(1.0 / 60);
    }
    node->stopAllActions();
    d->step(1.0 / 60);
    const counting_allocator::Since since;
    for (int round = 0; round < 3; ++round) {
        bubble();
        for (int i = 0; i < 40; ++i) {
            d->step(1.0 / 60);
        }
        node->stopAllActions();
        d->step(1.0 / 60);
    }
    EXPECT_EQ(since.allocations(), 0u);
    EXPECT_EQ(landed, 4);

    // On a new node, only the node's list of actions is made.
    engine::Node* other = d->getRunningScene()->add(engine::Node::create());
    const counting_allocator::Since sinceOther;
    other->runAction(
        act::repeatForever(act::seq(act::scaleTo(0.5, 1.1f), act::scaleTo(0.5, 1.0f))));
    other->runAction(act::seq(act::moveTo(0.5, {10, 800}), act::callFunc([&landed] { ++landed; })));
    EXPECT_EQ(sinceOther.allocations(), 1u);
    engine::Director::reset();
}

}  // namespace

namespace {

TEST(SteadyFrame, AllocatesNothingWhileTouchesComeAndGo) {
    // Taps and drags on the background while the bubbles keep coming: once a few touches have
    // been delivered, delivering more allocates nothing. (Popping a bubble starts new actions,
    // so the touches keep beside the bubbles' paths.)
    const struct {
        const char* screen;
        engine::Vec2 background;  // hits no button, picture, panel or bubble
    } cases[] = {
        {"level_screen", {760, 500}},
        {"Dressup_playarea", {760, 500}},
        {"spa_screen_playarea", {760, 500}},
        {"Makeup_screen_playarea", {760, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const engine::Vec2 background = c.background;
        size_t touchesEnded = 0;  // the screen logs where each touch ended
        TracedDriver run;
        ASSERT_TRUE(run.open(c.screen, [&touchesEnded](const player::Event& e) {
            if (e.type == "log" && e.fields.size() == 2 &&
                e.fields[1].value.text.starts_with("x= ")) {
                ++touchesEnded;
            }
        }));
        player::Driver& driver = run.driver;
        const std::string scene = driver.sceneName();
        const auto touches = [&](int rounds) {
            for (int i = 0; i < rounds; ++i) {
                driver.tap(background);
                driver.frames(10);
                driver.drag(background, background + engine::Vec2{0, 300}, 12);
                driver.frames(10);
            }
        };
        touches(3);
        const counting_allocator::Since since;
        const size_t endedBefore = touchesEnded;
        touches(20);
        EXPECT_EQ(touchesEnded - endedBefore, 40u) << "every touch reached the screen";
        EXPECT_EQ(since.allocations(), 0u)
            << "allocations in 20 taps and 20 drags (" << since.bytes() << " bytes)";
        EXPECT_EQ(driver.sceneName(), scene) << "the touches stayed on the screen";
        EXPECT_TRUE(run.close());
    }
}

}  // namespace

namespace {

struct Counted {
    std::uint64_t allocations = 0, bytes = 0;  // from the command's start to the next one's
    std::uint64_t frameAllocations = 0;        // from the end of its first frame to its last
    std::uint64_t frames = 0;                  // frames after its first
    player::RunResult result;
};

// Runs `text` through the script runner into a fresh folder, counting the allocations while the
// command at `measured` (an index into the script's commands) runs.
Counted runCounting(const std::string& text, size_t measured, bool keepGoing = false) {
    const player::ParseResult parsed = player::parseScript(text, "steady.txt");
    EXPECT_TRUE(parsed.ok());
    test_support::TempDir dir;
    player::Options options;
    options.outDir = dir.path().string();
    options.keepGoing = keepGoing;
    Counted c;
    std::uint64_t allocations = 0, bytes = 0, firstFrame = 0;
    size_t running = ~size_t{0};
    bool framed = false;
    player::RunHooks hooks;
    hooks.progress = [&](size_t index, size_t, const player::ScriptCommand&) {
        running = index;
        if (index == measured) {
            allocations = counting_allocator::allocations.load();
            bytes = counting_allocator::bytes.load();
        } else if (index == measured + 1) {
            c.allocations = counting_allocator::allocations.load() - allocations;
            c.bytes = counting_allocator::bytes.load() - bytes;
        }
    };
    hooks.frame = [&](player::Driver&) {
        if (running != measured) {
            return;
        }
        const std::uint64_t now = counting_allocator::allocations.load();
        if (!framed) {
            framed = true;
            firstFrame = now;
        } else {
            c.frameAllocations = now - firstFrame;
            ++c.frames;
        }
    };
    c.result = player::runScript(parsed.script, options, hooks);
    return c;
}

TEST(SteadyFrame, AMinuteThroughTheScriptRunnerAllocatesNothing) {
    // The whole path of `vellumire run`: the trace writer, the run record, the checks' watch of
    // the log, the host answering from its table (1: the screens go on asking every frame).
    // Twenty-five seconds on the screen (past its openings, every bubble slot used) warm them; the
    // minute after is counted, from its command's start to the next command's.
    const struct {
        const char* screen;
        bool banner;  // logs the banner scale every frame
    } cases[] = {
        {"HelloWorld", true},
        {"level_screen", true},
        {"Dressup_playarea", true},
        {"spa_screen_playarea", true},
        {"Makeup_screen_playarea", true},
        {"LanguageSelection", true},
        {"Description_screen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::string check = c.banner ? "expect-log ~ \"Get Scale Height 1.0\"\n"
                                           : "expect-scene Description_screen\n";
        const Counted counted =
            runCounting(std::string("host getScaleLevel ()F answer 1\n"
                                    "launch\ngoto ") +
                            c.screen + "\nwait 20\nwait 5\nwait 60\n" + check + "frames 1\n",
                        5);
        EXPECT_EQ(counted.result.exitCode, 0) << counted.result.error;
        EXPECT_EQ(counted.result.expectsHeld, 1);
        EXPECT_EQ(counted.frames, 3599u);
        EXPECT_EQ(counted.allocations, 0u)
            << "allocations in a minute of frames (" << counted.bytes << " bytes)";
    }
}

TEST(SteadyFrame, AWaitAllocatesNothingPerFrame) {
    // Each wait asks on every frame for a minute for what does not come on dress-up (a screen
    // class longer than a short string), and so fails at its end, as it should.
    const struct {
        const char* what;
        const char* wait;
    } cases[] = {
        {"a log line (its pattern longer than a short string)",
         "wait-log ~ \"a line this screen never writes\" 60"},
        {"every node gone", "wait-for \"*\" gone 60"},
        {"another scene", "wait-scene level_screen 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Counted counted =
            runCounting(std::string("launch\ngoto Dressup_playarea\nwait 20\nwait 5\n") + c.wait +
                            "\nframes 1\n",
                        4, true);
        EXPECT_EQ(counted.result.exitCode, 1);
        EXPECT_EQ(counted.result.expectsFailed, 1);
        EXPECT_EQ(counted.frames, 3599u);
        EXPECT_EQ(counted.frameAllocations, 0u) << "allocations in a minute of waiting";
    }
}

TEST(SteadyFrame, TheTraceWriterReusesItsBuffer) {
    // Far more lines than the writer gathers before it hands them to the file, some long.
    test_support::TempDir dir;
    player::TraceWriter trace;
    std::string error;
    ASSERT_TRUE(trace.open(dir.file("trace.jsonl"), &error)) << error;
    const std::string shortText = "Get Scale Height 1.000000";
    const std::string longText(3000, 'x');
    const player::Field shortFields[] = {{"tag", player::FieldValue(std::string_view("cocos"))},
                                         {"text", player::FieldValue(shortText)}};
    const player::Field longFields[] = {{"tag", player::FieldValue(std::string_view("cocos"))},
                                        {"text", player::FieldValue(longText)}};
    constexpr int kFrames = 3000;
    size_t bytes = 0;
    const counting_allocator::Since since;
    for (int frame = 0; frame < kFrames; ++frame) {
        player::Event e;
        e.t = frame / 60.0;
        e.frame = static_cast<uint64_t>(frame);
        e.type = "log";
        e.fields = shortFields;
        bytes += trace.write(e).size() + 1;
        e.fields = longFields;
        bytes += trace.write(e).size() + 1;
    }
    EXPECT_EQ(since.allocations(), 0u);
    ASSERT_TRUE(trace.close(&error)) << error;
    EXPECT_GT(bytes, size_t{8} << 20);
    EXPECT_EQ(std::filesystem::file_size(dir.file("trace.jsonl")), bytes);
}

}  // namespace

namespace {

TEST(SteadyFrame, ASpriteShowingAnImageAgainAllocatesNothing) {
    // Names longer than a short string, as the game's frame animations swap them.
    player::Driver::resetProcess();
    const char* const images[] = {"Play_Button_Anim_1.png", "Play_Button_Anim_2.png"};
    auto sprite = engine::Sprite::create(images[0]);
    sprite->setTexture(images[1]);
    sprite->setTexture(images[0]);
    const counting_allocator::Since since;
    for (int i = 1; i <= 100; ++i) {
        sprite->setTexture(images[i % 2]);
        EXPECT_GT(engine::imageSize(images[i % 2]).width, 0.0f);
    }
    EXPECT_EQ(since.allocations(), 0u);
    EXPECT_EQ(sprite->getImage(), images[0]);
}

}  // namespace

namespace {

TEST(SteadyFrame, AllocatesNothingWhileTheSoapCoatsTheFace) {
    // The spa's first tool held on the face: every move and frame coats it a little more (and
    // logs so), far from the coat that ends the stage.
    size_t coats = 0;
    TracedDriver run;
    ASSERT_TRUE(run.open("spa_screen_playarea", [&coats](const player::Event& e) {
        if (e.type == "log" && e.fields.size() == 2 && e.fields[1].value.text == "intersects....") {
            ++coats;
        }
    }));
    player::Driver& driver = run.driver;
    const engine::Node* soap = player::findShowing(*driver.scene(), "Soap-button-1.png", 1);
    ASSERT_NE(soap, nullptr);
    driver.tap(player::boxCentre(*soap));
    driver.wait(1.1);  // the soap flies in
    const engine::Vec2 face{380, 580};
    driver.touchDown(0, {580, 512});
    const auto rub = [&](int moves) {
        for (int i = 0; i < moves; ++i) {
            driver.touchMove(0, face + engine::Vec2{static_cast<float>(i % 2) * 10, 0});
            driver.frames(1);
        }
    };
    rub(10);
    const counting_allocator::Since since;
    const size_t coatsBefore = coats;
    rub(60);
    EXPECT_EQ(since.allocations(), 0u) << "allocations in 60 moves (" << since.bytes() << " bytes)";
    EXPECT_EQ(coats - coatsBefore, 60u) << "every move coated the face";
    driver.touchUp(0, face);
    EXPECT_EQ(driver.sceneName(), "spa_screen_playarea");
    EXPECT_TRUE(run.close());
}

}  // namespace
