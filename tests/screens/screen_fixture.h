#pragma once
// A fresh game process per test through the player's driver, on a settings file in a temporary
// folder, with helpers to find screens and nodes and to read the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "player/driver.h"
#include "tests/support/files.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new process on the same settings file (the old one ends first).
    void restart();
    player::Driver& d() { return *driver_; }
    std::string storePath() const { return dir_.file("settings.txt"); }

    // Launches, runs a new scene of `screenClass` at once (built and started between frames,
    // so d().frame() - 1 afterwards is its build frame) and one frame.
    void goTo(const std::string& screenClass);

    // The screen layer of the running scene, as T (null when it is not a T).
    template <class T>
    T* screen() const {
        engine::Scene* scene = driver_->scene();
        if (scene == nullptr || scene->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    // The first direct child of `parent` that is a T.
    template <class T>
    static T* childOf(const engine::Node* parent, int nth = 1) {
        for (const auto& child : parent->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child.get()); t != nullptr && --nth == 0) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    static int countChildren(const engine::Node* parent) {
        int n = 0;
        for (const auto& child : parent->getChildren()) {
            n += dynamic_cast<T*>(child.get()) != nullptr ? 1 : 0;
        }
        return n;
    }
    // Direct children of `parent` that are particle systems made from `definition`.
    static int particlesOf(const engine::Node* parent, const std::string& definition) {
        int n = 0;
        for (const auto& child : parent->getChildren()) {
            const auto* system = dynamic_cast<const engine::ParticleSystem*>(child.get());
            n += system != nullptr && system->getDefinitionFile() == definition ? 1 : 0;
        }
        return n;
    }

    // Centre of the screen box of the n-th shown node with `image`; fails the test when none.
    engine::Vec2 centreOf(const std::string& image, int n = 1) const;
    // Screen-box centre of a node.
    static engine::Vec2 centreOf(const engine::Node& node);
    void tapImage(const std::string& image, int n = 1);

    // Trace questions, from event index `from` on.
    size_t mark() const { return driver_->events().size(); }
    std::vector<const player::TraceEvent*> eventsOf(const std::string& type, size_t from = 0) const;
    // Events of `type` whose field `field` equals `value`.
    std::vector<const player::TraceEvent*> eventsWith(const std::string& type,
                                                      const std::string& field,
                                                      const std::string& value,
                                                      size_t from = 0) const;
    int countHost(const std::string& method, size_t from = 0) const;
    int countEffect(const std::string& file, size_t from = 0) const;
    int countLog(const std::string& text, size_t from = 0) const;
    // Frame of the first scene event naming `name` from `from` on; -1 when none.
    long sceneFrame(const std::string& name, size_t from = 0) const;

    // Frames in `seconds` of the fixed 1/60 s step.
    static int framesIn(double seconds);

private:
    void start();
    test_support::TempDir dir_;
    std::unique_ptr<player::Driver> driver_;
};
