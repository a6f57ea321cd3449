// The engine's frame on the busiest real screens, as a player meets them: the activity selection
// with its floating bubbles, dress-up while a page of the side panel changes, and the spa while a
// finger drags the soap over the face. Each repetition builds the screen in a fresh game process
// (not timed) and then times the director's step alone, frame by frame, so that the figure is
// what the engine costs the game per frame (the touches and the driver's bookkeeping are not in
// it). The running actions and pending timers are counted at every timed frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "player/driver.h"
#include "player/scene_query.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fresh game process on the screen; null (with the benchmark skipped) when it cannot start.
std::unique_ptr<player::Driver> startOn(benchmark::State& state, const std::string& screen) {
    engine::setLogSink([](std::string_view, std::string_view) {});
    auto driver = std::make_unique<player::Driver>();
    std::string error;
    if (!driver->start({}, &error)) {
        state.SkipWithError(("the driver did not start: " + error).c_str());
        return nullptr;
    }
    driver->launch();
    if (!screen.empty() && !driver->gotoScreen(screen)) {
        state.SkipWithError(("no screen " + screen).c_str());
        return nullptr;
    }
    return driver;
}

// The centre of the n-th shown node with `image`; false when there is none on the screen.
bool centreOf(const player::Driver& d, const std::string& image, engine::Vec2* at, int n = 1) {
    const engine::Node* node = player::findShowing(*d.scene(), image, n);
    if (node == nullptr) {
        return false;
    }
    *at = player::boxCentre(*node);
    return true;
}

// Timed director steps, with the running actions and pending timers summed over their frames.
struct Timed {
    double seconds = 0;
    double frames = 0;
    double actions = 0;
    double timers = 0;
    Timed& operator+=(const Timed& o) {
        seconds += o.seconds;
        frames += o.frames;
        actions += o.actions;
        timers += o.timers;
        return *this;
    }
};
// Times `frames` director steps, each after `before(frame)` (not timed), into `total`.
void timeFrames(int frames, Timed& total, const std::function<void(int)>& before) {
    engine::Director* director = engine::Director::getInstance();
    const auto count = [&] {
        total.actions += static_cast<double>(director->getActionManager()->size());
        total.timers += static_cast<double>(director->getScheduler()->size());
        total.frames += 1;
    };
    if (!before) {
        // Nothing between the frames: one clock reading around all of them.
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < frames; ++i) {
            count();
            director->step(player::kFrameSeconds);
        }
        total.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return;
    }
    for (int i = 0; i < frames; ++i) {
        before(i);
        count();
        const Clock::time_point t0 = Clock::now();
        director->step(player::kFrameSeconds);
        total.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
}

void report(benchmark::State& state, const Timed& all) {
    if (all.frames == 0) {
        return;
    }
    state.counters["frames"] = all.frames;
    state.counters["ns_per_frame"] = all.seconds * 1e9 / all.frames;
    state.counters["actions"] = all.actions / all.frames;
    state.counters["timers"] = all.timers / all.frames;
}

// The activity selection, reached as a player does (the main menu's play button), its bubbles
// rising and popping by themselves: 20 s of it after 2 s to settle.
void BM_SceneLevels(benchmark::State& state) {
    Timed all;
    for (auto _ : state) {
        auto d = startOn(state, "");
        if (!d) {
            return;
        }
        d->wait(12);
        d->tap({384, 200});
        if (d->sceneName() != "level_screen") {
            state.SkipWithError(("the play button led to " + d->sceneName()).c_str());
            return;
        }
        d->wait(2);
        Timed run;
        timeFrames(1200, run, nullptr);
        state.SetIterationTime(run.seconds);
        all += run;
    }
    report(state, all);
}
BENCHMARK(BM_SceneLevels)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Dress-up with the hair open: the side panel's page goes forward and back ten times, each
// change timed over its 1.1 s.
void BM_SceneDressupPageChange(benchmark::State& state) {
    Timed all;
    for (auto _ : state) {
        auto d = startOn(state, "Dressup_playarea");
        if (!d) {
            return;
        }
        d->wait(0.6);
        engine::Vec2 at;
        if (!centreOf(*d, "Hair Button.png", &at)) {
            state.SkipWithError("no hair button");
            return;
        }
        d->tap(at);
        d->wait(1.4);
        Timed run;
        for (int change = 0; change < 10; ++change) {
            const char* arrow = change % 2 == 0 ? "Next_Arrow.png" : "Prew_Arrow.png";
            if (!centreOf(*d, arrow, &at)) {
                state.SkipWithError((std::string("no arrow ") + arrow).c_str());
                return;
            }
            d->touchDown(0, at);
            d->frames(1);
            d->touchUp(0, at);
            timeFrames(66, run, nullptr);
        }
        state.SetIterationTime(run.seconds);
        all += run;
    }
    report(state, all);
}
BENCHMARK(BM_SceneDressupPageChange)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The spa's first stage: the soap brought in and dragged to and fro over the face, one move a
// frame, for 1 s.
void BM_SceneSpaDrag(benchmark::State& state) {
    Timed all;
    for (auto _ : state) {
        auto d = startOn(state, "spa_screen_playarea");
        if (!d) {
            return;
        }
        engine::Vec2 at;
        if (!centreOf(*d, "Soap-button-1.png", &at)) {
            state.SkipWithError("no soap button");
            return;
        }
        d->tap(at);
        d->wait(1.1);
        if (!centreOf(*d, "Soap-use.png", &at)) {
            state.SkipWithError("the soap did not come in");
            return;
        }
        d->touchDown(0, at);
        d->frames(1);
        Timed run;
        // Over the face and back, 10 points a frame.
        constexpr engine::Vec2 kOnFace{380, 580};
        timeFrames(60, run, [&d, &kOnFace](int i) {
            const float x = static_cast<float>(i % 10) * 10 - 50;
            d->touchMove(0, {kOnFace.x + x, kOnFace.y});
        });
        d->touchUp(0, kOnFace);
        state.SetIterationTime(run.seconds);
        all += run;
    }
    report(state, all);
}
BENCHMARK(BM_SceneSpaDrag)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
