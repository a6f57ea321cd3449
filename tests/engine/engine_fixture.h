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

namespace enginetest {

inline constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        engine::AssetPack::reset();
        engine::TextureCache::reset();
        engine::setLogSink([this](std::string_view tag, std::string_view text) {
            logs.push_back(std::string(tag) + ": " + std::string(text));
        });
    }
    void TearDown() override {
        engine::Director::reset();
        engine::setLogSink(nullptr);
    }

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

    std::vector<std::string> logs;
};

}  // namespace enginetest
