// Particle systems: creation from definitions, their clock, finishing and leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/particles.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;
using engine::ParticleSystem;

// Wraps short property-list bodies into definition files, so that particle systems can be checked
// against timings known in advance. The fixture writes them to a temporary folder, makes the asset
// pack read from there, and only then starts a layer. Tests create systems by file name and count
// frames of 1/60 s: the burst emits for 0.5 s, its particles live 0.25 s, and it is over at frame
// 45. The pack is shared by the whole process, so the folder setting has to be undone after each
// test.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// Definitions of known timing in a real-art folder of their own.
class Particles : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The clock reading in the name keeps runs from sharing a folder.
        dir = fs::temp_directory_path() /
              ("engine-particles-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
        write("burst.plist", plist("<key>duration</key><real>0.5</real>"
                                   "<key>particleLifespan</key><real>0.25</real>"));
        write("forever.plist", plist("<key>duration</key><real>-1</real>"
                                     "<key>particleLifespan</key><real>1</real>"));
        write("broken.plist", "not a property list");
        std::string error;
        // A fatal failure here ends SetUp, and the test body is then skipped, so no test runs with
        // a null layer.
        ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(dir.string(), &error))
            << error;
        layer = runLayer();
    }
    void TearDown() override {
        // Done before the folder is deleted, so the pack does not go on pointing at it.
        engine::AssetPack::reset();
        std::error_code ec;
        // The error_code form reports failure without throwing; a folder left behind does not fail
        // the test.
        fs::remove_all(dir, ec);
        EngineTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
    engine::Layer* layer = nullptr;
};

TEST_F(Particles, MissingOrUnreadableDefinitionGivesNull) {
    EXPECT_EQ(ParticleSystem::create("nowhere.plist"), nullptr);
    // This file exists but cannot be parsed; the caller gets the same null as for a missing one.
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("../burst.plist"), nullptr);
}

TEST_F(Particles, ClockRunsOnlyInRunningScene) {
    auto loose = ParticleSystem::create("burst.plist");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getDefinitionFile(), "burst.plist");
    EXPECT_DOUBLE_EQ(loose->getDefinition().duration, 0.5);
    // Without a running scene above it the system gets no time, however many frames pass.
    frames(10);
    EXPECT_EQ(loose->getElapsed(), 0);
    ParticleSystem* ps = layer->add(std::move(loose));
    frames(15);
    EXPECT_NEAR(ps->getElapsed(), 0.25, 1e-9);
    EXPECT_TRUE(ps->isActive());
    EXPECT_FALSE(ps->isFinished());
}

TEST_F(Particles, StopsEmittingThenFinishesAndStays) {
    ParticleSystem* ps = layer->add(ParticleSystem::create("burst.plist"));
    // 30 frames are 0.5 s: emission is over, but the last particles may still be alive.
    frames(30);
    EXPECT_FALSE(ps->isActive());
    EXPECT_FALSE(ps->isFinished());
    // Frame 44 is about 0.733 s, the last one before the end.
    frames(14);
    EXPECT_FALSE(ps->isFinished());
    frames(1);  // 0.75 s: emission 0.5 s + life 0.25 s
    EXPECT_TRUE(ps->isFinished());
    frames(30);
    ASSERT_EQ(layer->getChildren().size(), 1u);  // the definition does not ask to leave
    EXPECT_NEAR(ps->getElapsed(), 0.75, 1e-9);   // its clock stops once finished
}

// Sets a flag when destroyed.
class Watched : public engine::Node {
public:
    // The flag belongs to the test and must outlive the node, since the destructor writes to it.
    explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST_F(Particles, AutoRemovedAtEndOfFinishingFrame) {
    ParticleSystem* ps = layer->add(ParticleSystem::create("burst.plist"), 5000);
    ps->setAutoRemoveOnFinish(true);
    bool destroyed = false;
    // The child is destroyed with its parent, so its flag tells when the system itself dies.
    ps->addChild(std::make_unique<Watched>(&destroyed));
    // Runs after the system's own clock in every frame.
    bool detachedButAlive = false;
    layer->schedule("probe", [&](float) {
        if (director()->getTotalFrames() == 45) {
            // Out of the layer but not yet destroyed: removal during a frame frees the node only
            // when that frame ends.
            detachedButAlive = layer->getChildren().empty() && !destroyed;
        }
    });
    frames(44);
    EXPECT_EQ(layer->getChildren().size(), 1u);
    EXPECT_FALSE(destroyed);
    frames(1);  // 0.75 s
    EXPECT_TRUE(detachedButAlive);
    EXPECT_TRUE(destroyed);
    // Steps on with the system gone, so anything still trying to update it would be run.
    frames(5);
}

TEST_F(Particles, EndlessSystemNeverFinishes) {
    ParticleSystem* ps = layer->add(ParticleSystem::create("forever.plist"));
    ps->setAutoRemoveOnFinish(true);
    // Ten seconds, ten times the particle lifespan. Automatic removal waits for a finish that a
    // duration of -1 never brings.
    frames(600);
    EXPECT_TRUE(ps->isActive());
    EXPECT_FALSE(ps->isFinished());
    EXPECT_EQ(layer->getChildren().size(), 1u);
}

TEST_F(EngineTest, BuiltInDefinitionsLoad) {
    const auto names = engine::AssetPack::getInstance()->manifestNames(engine::AssetKind::Particle);
    for (const std::string& name : names) {
        auto ps = ParticleSystem::create(name);
        ASSERT_NE(ps, nullptr) << name;
        EXPECT_EQ(ps->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    }
    // An image is not a particle definition.
    const auto images = engine::AssetPack::getInstance()->manifestNames(engine::AssetKind::Image);
    // With no images in the manifest there is nothing to try, and this check is skipped.
    if (!images.empty()) {
        EXPECT_EQ(ParticleSystem::create(*images.begin()), nullptr);
    }
}

}  // namespace
}  // namespace enginetest
