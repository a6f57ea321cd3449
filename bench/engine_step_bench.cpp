// One engine frame over a crowded scene: 10,000 sprites each running a move and a pulsing
// repeat, and 10,000 every-frame timers; and their floors: the same number of tweens as a plain
// loop writing into node-sized objects, and the same number of callbacks as a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kNodes = 10000;

// A fresh engine with a running scene holding one layer; returns the layer.
engine::Layer* freshScene() {
    engine::setLogSink([](std::string_view, std::string_view) {});
    engine::Director::reset();
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->add(engine::Layer::create());
    engine::Director::getInstance()->runWithScene(std::move(scene));
    return layer;
}

void BM_StepSpritesWithTwoActions(benchmark::State& state) {
    namespace act = engine::act;
    engine::Layer* layer = freshScene();
    for (int i = 0; i < kNodes; ++i) {
        engine::Sprite* s = layer->add(engine::Sprite::create("bubble.png"), 0, i + 1);
        s->setPosition(static_cast<float>(i % 768), static_cast<float>(-(i % 350)));
        // Long enough never to end while measured.
        s->runAction(act::moveTo(1e6, {static_cast<float>(i % 768), 1500}));
        s->runAction(act::repeatForever(act::seq(act::scaleTo(0.5, 0.8f), act::scaleTo(0.5, 1))));
    }
    engine::Director* d = engine::Director::getInstance();
    d->step(kFrame);  // the first step of every action
    for (auto _ : state) {
        d->step(kFrame);
    }
    state.counters["actions"] = 2.0 * kNodes;
    engine::Director::reset();
}
BENCHMARK(BM_StepSpritesWithTwoActions)->Unit(benchmark::kMicrosecond);

void BM_StepEveryFrameTimers(benchmark::State& state) {
    engine::Layer* layer = freshScene();
    int64_t fired = 0;
    for (int i = 0; i < kNodes; ++i) {
        engine::Node* n = layer->add(engine::Node::create());
        n->schedule("tick", [&fired](float) { ++fired; });
    }
    engine::Director* d = engine::Director::getInstance();
    for (auto _ : state) {
        d->step(kFrame);
    }
    benchmark::DoNotOptimize(fired);
    state.counters["timers"] = kNodes;
    engine::Director::reset();
}
BENCHMARK(BM_StepEveryFrameTimers)->Unit(benchmark::kMicrosecond);

// The floor of the action step: 20,000 tweens (a move and a ping-pong scale per node) in one
// contiguous array, each writing its node-sized object, no engine around them.
void BM_PlainTweenLoop(benchmark::State& state) {
    struct alignas(8) NodeLike {
        float x = 0, y = 0, scaleX = 1, scaleY = 1;
        char rest[sizeof(engine::Node) - 4 * sizeof(float)]{};
    };
    struct Tween {
        NodeLike* node;
        float elapsed, duration, from, to;
        bool move;
    };
    std::vector<NodeLike> nodes(kNodes);
    std::vector<Tween> tweens;
    tweens.reserve(2 * kNodes);
    for (int i = 0; i < kNodes; ++i) {
        tweens.push_back({&nodes[i], 0, 1e6f, 0, 1500, true});
        tweens.push_back({&nodes[i], 0, 0.5f, 0.8f, 1, false});
    }
    const auto dt = static_cast<float>(kFrame);
    for (auto _ : state) {
        for (Tween& t : tweens) {
            t.elapsed += dt;
            if (!t.move && t.elapsed >= t.duration) {
                t.elapsed -= t.duration;
                std::swap(t.from, t.to);
            }
            const float p = std::min(1.0f, t.elapsed / t.duration);
            const float v = t.from + (t.to - t.from) * p;
            if (t.move) {
                t.node->y = v;
            } else {
                t.node->scaleX = v;
                t.node->scaleY = v;
            }
        }
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }
    state.counters["actions"] = 2.0 * kNodes;
}
BENCHMARK(BM_PlainTweenLoop)->Unit(benchmark::kMicrosecond);

// The floor of the timer step: 10,000 callbacks called from one contiguous array.
void BM_PlainCallbackLoop(benchmark::State& state) {
    int64_t fired = 0;
    std::vector<std::function<void(float)>> callbacks(kNodes, [&fired](float) { ++fired; });
    for (auto _ : state) {
        for (auto& f : callbacks) {
            f(static_cast<float>(kFrame));
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(fired);
    state.counters["timers"] = kNodes;
}
BENCHMARK(BM_PlainCallbackLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
