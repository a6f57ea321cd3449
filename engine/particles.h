#pragma once
// Particle systems made from a definition file of the asset pack.
//
// While it is in the running scene the system's clock advances by every frame's dt. It stops
// emitting once the clock reaches the definition's duration and is finished once the last
// particle's life is over too (duration + particleLife); a finished system with
// autoRemoveOnFinish leaves its parent (at the end of that frame). A system that emits for ever
// never finishes.
#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

struct ParticleDefinition {
    double duration = -1;             // seconds of emission; -1 emits for ever
    double particleLife = 1;          // seconds a particle lives
    bool autoRemoveOnFinish = false;  // the system leaves its parent when done
    int maxParticles = 50;
    float startSize = 20;  // points
    float speed = 100;     // points per second
    Color4B startColor{255, 255, 255, 255};
    Color4B endColor{255, 255, 255, 0};
    friend constexpr bool operator==(const ParticleDefinition&,
                                     const ParticleDefinition&) = default;
};

class ParticleSystem : public Node {
public:
    // Null when the definition cannot be loaded (missing file or unreadable definition).
    static std::unique_ptr<ParticleSystem> create(const std::string& definitionFile);
    NodeKind kind() const override { return NodeKind::Particles; }
    const std::string& getDefinitionFile() const { return file_; }
    const ParticleDefinition& getDefinition() const { return def_; }
    // Overrides the definition's choice of leaving the parent when finished.
    void setAutoRemoveOnFinish(bool on) { def_.autoRemoveOnFinish = on; }
    // Seconds since the system started (advances only while it is running).
    double getElapsed() const { return elapsed_; }
    // Still emitting.
    bool isActive() const;
    // Emission over and every particle's life over.
    bool isFinished() const;
    void onEnter() override;

private:
    void advance();
    std::string file_;
    ParticleDefinition def_;
    double elapsed_ = 0;
};

}  // namespace engine
