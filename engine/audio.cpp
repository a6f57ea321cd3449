#include "engine/audio.h"

#include <cmath>

#include "engine/assets.h"
#include "engine/observer.h"

namespace engine {
namespace {

// Volumes are fractions of full loudness; anything outside (or not a number) is pulled in.
float clampVolume(float v) {
    if (std::isnan(v)) {
        return 0.0f;
    }
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The pack logs a sound it lacks once per name; the call goes on as if it were there.
void lookUpSound(const std::string& file) {
    (void)AssetPack::getInstance()->find(file);
}

}  // namespace

Audio* Audio::getInstance() {
    static Audio audio;
    return &audio;
}

void Audio::reset() {
    *getInstance() = Audio();
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    lookUpSound(file);
    music_ = file;
    musicLoop_ = loop;
    musicPaused_ = false;
    observer()->onMusic(file, loop);
}

void Audio::stopBackgroundMusic() {
    music_.clear();
    musicLoop_ = false;
    musicPaused_ = false;
}

void Audio::pauseBackgroundMusic() {
    musicPaused_ = true;
    observer()->onMusicPaused();
}

void Audio::resumeBackgroundMusic() {
    musicPaused_ = false;
    observer()->onMusicResumed();
}

void Audio::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    observer()->onVolume("music", musicVolume_);
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch, (void)pan, (void)gain;
    lookUpSound(file);
    const unsigned id = nextEffect_;
    nextEffect_ = nextEffect_ == ~0u ? 1u : nextEffect_ + 1;  // ids stay > 0
    observer()->onEffect(file, loop);
    return id;
}

void Audio::stopAllEffects() {
    observer()->onEffectsStopped();
}

void Audio::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    observer()->onVolume("effects", effectsVolume_);
}

}  // namespace engine
