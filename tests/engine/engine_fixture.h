#pragma once
// A fresh engine for every test, with frames of 1/60 s and the log captured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "tests/support/log_capture.h"

namespace enginetest {

inline constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        engine::AssetPack::reset();
        engine::TextureCache::reset();
        log_.clear();
    }
    void TearDown() override { engine::Director::reset(); }

    engine::Director* director() { return engine::Director::getInstance(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            director()->step(kFrame);
        }
    }
    // A running scene holding one full-window layer; returns the layer.
    engine::Layer* runLayer() {
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->add(engine::Layer::create());
        director()->runWithScene(std::move(scene));
        return layer;
    }

    // Every log line of the test so far, as "tag: text".
    std::vector<std::string> logs() const { return log_.tagged(); }

private:
    test_support::LogCapture log_;
};

}  // namespace enginetest
