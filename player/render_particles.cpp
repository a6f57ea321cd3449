/*
 * Works out one frame of a particle burst directly from the elapsed time, keeping no state between
 * calls, so moments can be asked for in any order. particleDots spreads the slots' first births
 * over the emission window, finds which life each slot is in, and hashes the file name, slot and
 * life number into a direction and speed. Position, radius and colour then follow from the age
 * within that life.
 */
#include "player/render_particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace player {

namespace {

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

// splitmix64 finaliser: a well-mixed 64-bit value from any input.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

double unit(uint64_t bits16) {
    return static_cast<double>(bits16 & 0xffff) / 65536.0;
}

double lerp(uint8_t from, uint8_t to, double t) {
    return (static_cast<double>(from) + (static_cast<double>(to) - from) * t) / 255.0;
}

}  // namespace

double particleReach(const engine::ParticleDefinition& def) {
    const double reach =
        std::fabs(static_cast<double>(def.speed)) * def.particleLife + std::fabs(def.startSize);
    return std::isfinite(reach) ? reach : 0;
}

std::vector<ParticleDot> particleDots(const engine::ParticleDefinition& def, double elapsed,
                                      const std::string& definitionFile) {
    std::vector<ParticleDot> dots;
    const double life = def.particleLife;
    if (!std::isfinite(life) || life <= 0 || !std::isfinite(elapsed) || elapsed < 0 ||
        std::isnan(def.duration) || !std::isfinite(def.speed) || !std::isfinite(def.startSize)) {
        return dots;
    }
    const bool forever = def.duration < 0;
    const int count = std::clamp(def.maxParticles, 0, kMaxParticleDots);
    // With a life of 2 s and a duration of 0.5 s, four slots are born at 0, 0.125, 0.25 and 0.375
    // s. A duration of 0 makes the window zero, so all slots are born at once.
    const double window = forever ? life : std::min(life, def.duration);
    const uint64_t seed = fnv1a(definitionFile);
    dots.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double phase = window * i / count;
        if (elapsed < phase) {
            continue;
        }
        double round = std::floor((elapsed - phase) / life);
        if (!forever) {
            // Stops rebirth at the last life that starts within the duration. With life 1,
            // duration 2.5 and phase 0.5 the last round is 2, born at 2.5 s; from 3.5 s on the age
            // check below drops the slot.
            round = std::min(round, std::floor((def.duration - phase) / life));
        }
        const double age = elapsed - (phase + round * life);
        if (age < 0 || age >= life) {
            continue;
        }
        const double t = age / life;
        // The cap keeps the conversion to an integer in range when a long elapsed time is divided
        // by a tiny life.
        const auto roundBits = static_cast<uint64_t>(std::min(round, 9.0e15));
        const uint64_t h =
            mix(seed ^ mix(static_cast<uint64_t>(i) * 0x100000001b3ULL ^ mix(roundBits)));
        const double angle = unit(h) * 2 * std::numbers::pi;
        const double speed = def.speed * (0.4 + 0.6 * unit(h >> 16));
        ParticleDot dot;
        dot.x = std::cos(angle) * speed * age;
        dot.y = std::sin(angle) * speed * age;
        dot.radius = std::max(0.5, std::fabs(def.startSize) / 2 * (1 - 0.5 * t));
        dot.r = lerp(def.startColor.r, def.endColor.r, t);
        dot.g = lerp(def.startColor.g, def.endColor.g, t);
        dot.b = lerp(def.startColor.b, def.endColor.b, t);
        dot.a = lerp(def.startColor.a, def.endColor.a, t);
        dots.push_back(dot);
    }
    return dots;
}

}  // namespace player
