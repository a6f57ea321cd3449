// libFuzzer target: the particle-definition reader on any bytes; a refused file leaves the
// definition as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/real_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ParticleDefinition def;
    const engine::ParticleDefinition before = def;
    std::string reason;
    if (!engine::parseParticlePlist(text, &def, &reason)) {
        if (def.duration != before.duration || def.maxParticles != before.maxParticles ||
            reason.empty()) {
            std::abort();
        }
        return 0;
    }
    if (!std::isfinite(def.particleLife) || !std::isfinite(def.startSize) ||
        !std::isfinite(def.speed) || def.maxParticles < 0) {
        std::abort();
    }
    return 0;
}
