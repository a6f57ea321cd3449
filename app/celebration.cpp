/*
 * Plays one sound-and-particle pair per call and looks after the particle of the call before. play
 * settles the old particle first, then loads the new one and holds back its auto-removal, so last_
 * cannot be left pointing at a node that removed itself.
 */
#include "app/celebration.h"

#include "app/game_log.h"
#include "app/screen.h"
#include "app/sound_effect.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"

const std::array<CelebrationPair, 3> kCelebrationPairs{{
    {.log = "case1", .sound = "pretty.mp3", .particle = "like.plist"},
    {.log = "case2", .sound = "ohwow.mp3", .particle = "ToolCompleteParticle.plist"},
    {.log = "case3", .sound = "Perfect.mp3", .particle = "dress.plist"},
}};

Celebration::Celebration(Screen& screen, const CelebrationValues& values)
    : screen_(screen), values_(values) {}

engine::ParticleSystem* Celebration::play(engine::Vec2 windowPoint, float scaleX, float scaleY) {
    if (values_.inputPause > 0) {
        screen_.pauseInput(values_.inputPause);
    }
    const std::span<const CelebrationPair> pairs = values_.pairs;
    if (pairs.size() > 1) {
        const uint32_t r = engine::random32();
        // With three pairs, r = 7 gives 7 mod 3 = 1, the "ohwow.mp3" pair. The remainder is taken
        // unsigned, so the index is never negative.
        last_pick_ = static_cast<int>(r % static_cast<uint32_t>(pairs.size()));
    } else {
        // values_.pairs must hold at least one pair, since index 0 is read without a test.
        last_pick_ = 0;
    }
    const CelebrationPair& pair = pairs[static_cast<size_t>(last_pick_)];
    if (pair.log != nullptr) {
        engine::logf(gs::kLogTag, "%s", pair.log);
    }
    playScreenEffect(pair.sound);
    // The latest particle until now goes its definition's way.
    if (last_ != nullptr && last_leaves_) {
        if (last_->isFinished()) {
            last_->removeFromParent();
        } else {
            last_->setAutoRemoveOnFinish(true);
        }
    }
    // Cleared before loading, so a failed load leaves null.
    last_ = nullptr;
    auto system = engine::ParticleSystem::create(pair.particle);
    if (system == nullptr) {
        return nullptr;
    }
    system->setPosition(windowPoint);
    system->setScale(scaleX, scaleY);
    // Must be read before the next line switches auto-removal off.
    last_leaves_ = !values_.keepParticle && system->getDefinition().autoRemoveOnFinish;
    system->setAutoRemoveOnFinish(false);
    last_ = screen_.add(std::move(system), values_.drawOrder);
    return last_;
}
