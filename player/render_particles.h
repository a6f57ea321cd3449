#pragma once
// The dots a particle system shows at a moment of its life, computed without any random source:
// every particle slot gets its direction and speed from a hash of the definition file, the slot
// and the round of emission, so the same system at the same elapsed time always looks the same.
#include <string>
#include <vector>

#include "engine/particles.h"

namespace player {

struct ParticleDot {
    double x = 0, y = 0;  // offset from the system's origin, node space (y up)
    double radius = 0;
    double r = 0, g = 0, b = 0, a = 0;  // colour, 0..1
};

// More slots than this are not drawn (a definition may ask for any count).
inline constexpr int kMaxParticleDots = 2000;

// Slot i (of n) is first born at i / n of the emission window (the particle life, or the
// duration when that is shorter) and born again every particle life while the system emits
// (for ever when the duration is negative). A dot moves away from the origin at up to the
// definition's speed and fades from the start to the end colour over its life.
std::vector<ParticleDot> particleDots(const engine::ParticleDefinition& def, double elapsed,
                                      const std::string& definitionFile);

// Farthest a dot of this definition reaches from the origin, its radius included.
double particleReach(const engine::ParticleDefinition& def);

}  // namespace player
