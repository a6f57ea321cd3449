#pragma once
// The sound-effect call of every screen: pitch 1, pan 0, gain 1, no loop.
#include "engine/audio.h"

inline void playScreenEffect(const char* file) {
    engine::Audio::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
