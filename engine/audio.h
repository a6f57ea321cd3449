#pragma once
// Background music and sound effects. The headless engine records what is asked of it (and
// tells the observer); no sound is played. A file the asset pack does not have is logged once
// per name and is otherwise played as usual (nothing to hear either way).
#include <cstdint>
#include <string>

namespace engine {

class Audio {
public:
    static Audio* getInstance();
    static void reset();  // back to the start state (no music, volumes 1)

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    // Returns an effect id (> 0).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

    // State for tests, dumps and the player.
    const std::string& currentMusic() const { return music_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPlaying() const { return !music_.empty() && !musicPaused_; }
    bool isMusicPaused() const { return musicPaused_; }

private:
    std::string music_;
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffect_ = 1;
};

}  // namespace engine
