/*
 * Builds a particle node from an asset-pack definition and runs its clock. Entering the scene
 * schedules a per-frame timer that adds the frame delta to elapsed_, and the active and finished
 * states are derived from that sum alone. Once finished, the timer cancels itself and may detach
 * the node.
 */
#include "engine/particles.h"

#include <cmath>

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
const char* const kAdvanceKey = "ParticleSystem::advance";
}  // namespace

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& definitionFile) {
    const AssetInfo* info = AssetPack::getInstance()->find(definitionFile);
    if (info == nullptr) {
        return nullptr;
    }
    if (info->kind != AssetKind::Particle) {
        logf("assets", "not a particle definition: %s", definitionFile.c_str());
        return nullptr;
    }
    auto system = std::make_unique<ParticleSystem>();
    system->file_ = definitionFile;
    system->def_ = info->particle;
    if (!std::isfinite(system->def_.particleLife) || system->def_.particleLife < 0) {
        system->def_.particleLife = 0;
    }
    // NaN fails every comparison, so the system would be neither active nor ever finished; -1
    // makes it emit for ever.
    if (std::isnan(system->def_.duration)) {
        system->def_.duration = -1;
    }
    return system;
}

bool ParticleSystem::isActive() const {
    return def_.duration < 0 || elapsed_ < def_.duration - kTimeTolerance;
}

bool ParticleSystem::isFinished() const {
    return def_.duration >= 0 && elapsed_ >= def_.duration + def_.particleLife - kTimeTolerance;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // elapsed_ survives leaving the scene, so a re-entered system resumes its clock.
    if (!isFinished()) {
        schedule(kAdvanceKey, [this](float) { advance(); });
    }
}

void ParticleSystem::advance() {
    elapsed_ += Director::getInstance()->getFrameDelta();
    if (!isFinished()) {
        return;
    }
    unschedule(kAdvanceKey);
    if (def_.autoRemoveOnFinish) {
        removeFromParent();
    }
}

}  // namespace engine
