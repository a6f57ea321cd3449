/*
 * Plays one of three randomly picked log, sound and particle sets while input is paused. A play
 * first settles the particle system of the play before, removing it or letting it remove itself if
 * its definition asks for that, then creates a new one and remembers it for the next play.
 */
#include "dressup/celebration.h"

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
    screen_.pauseInput(values_.inputPause);
    const uint32_t r = engine::random32();
    // An unsigned remainder stays 0 to 2 for any draw: 4294967295 gives 0, so case1, where a
    // signed -1 would give -1.
    last_pick_ = static_cast<int>(r % static_cast<uint32_t>(kCelebrationPairs.size()));
    const CelebrationPair& pair = kCelebrationPairs[static_cast<size_t>(last_pick_)];
    engine::logf(gs::kLogTag, "%s", pair.log);
    playScreenEffect(pair.sound);
    // The latest particle until now goes its definition's way.
    if (last_ != nullptr && last_leaves_) {
        if (last_->isFinished()) {
            last_->removeFromParent();
        } else {
            last_->setAutoRemoveOnFinish(true);
        }
    }
    last_ = nullptr;
    auto system = engine::ParticleSystem::create(pair.particle);
    if (system == nullptr) {
        return nullptr;
    }
    system->setPosition(windowPoint);
    system->setScale(scaleX, scaleY);
    last_leaves_ = system->getDefinition().autoRemoveOnFinish;
    // Turned off so that the system cannot remove itself while last_ still points at it.
    system->setAutoRemoveOnFinish(false);
    last_ = screen_.add(std::move(system), values_.drawOrder);
    return last_;
}
