#pragma once
// The celebration when an item has been put on or a stage is done: input pauses for a moment,
// one of the screen's sound-and-particle pairs is picked (of three by a random number r, r mod 3;
// a single pair is taken without drawing one), its log line is written, its sound plays and its
// particle system is added to the screen. The dress-up, makeup and spa scenes use it with their
// own values. Earlier particles are neither stopped nor removed; whether one ends and leaves is
// up to its definition file. The latest particle stays while it is the latest, so lastParticle()
// always names a live node: it takes its definition's choice back when the next celebration
// comes (and leaves then if it has finished). A definition that cannot be loaded adds no
// particle; the pause, the log line and the sound still happen.
#include <array>
#include <span>

#include "engine/geometry.h"

namespace engine {
class ParticleSystem;
}  // namespace engine
class Screen;

struct CelebrationPair {
    const char* log;  // null for none
    const char* sound;
    const char* particle;  // definition file
};
// Picked by r mod 3.
extern const std::array<CelebrationPair, 3> kCelebrationPairs;

struct CelebrationValues {
    double inputPause;  // seconds of input off from the start; 0 when the screen pauses itself
    int drawOrder;      // of the particle in the screen
    std::span<const CelebrationPair> pairs = kCelebrationPairs;
    // The particle stays in the scene whatever its definition says (the screen keeps a pointer).
    bool keepParticle = false;
};
// The dress-up scene's: 1 s, over everything but the video button and the settings overlay.
inline constexpr CelebrationValues kDressupCelebration{.inputPause = 1.0, .drawOrder = 25};

class Celebration {
public:
    // Particles become children of `screen`, which also runs the input pause.
    Celebration(Screen& screen, const CelebrationValues& values);

    // One celebration with its particle at `windowPoint`, scaled (scaleX, scaleY). Returns the
    // particle; null when its definition could not be loaded.
    engine::ParticleSystem* play(engine::Vec2 windowPoint, float scaleX, float scaleY);

    // The particle of the latest celebration (null before the first, or when its definition
    // could not be loaded).
    engine::ParticleSystem* lastParticle() const { return last_; }
    // k (0 to 2) of the latest celebration; -1 before the first.
    int lastPick() const { return last_pick_; }

private:
    Screen& screen_;
    CelebrationValues values_;
    engine::ParticleSystem* last_ = nullptr;
    bool last_leaves_ = false;  // its definition's autoRemove, held back while it is the latest
    int last_pick_ = -1;
};
