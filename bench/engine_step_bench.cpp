// One engine frame over a crowded scene: 10,000 sprites each running a move and a pulsing
// repeat, and 10,000 every-frame timers.
#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace

BENCHMARK_MAIN();
