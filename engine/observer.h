#pragma once
// What the engine tells an outside observer (the player's trace): sounds, settings writes and
// input-switch changes. Log lines, host calls and scenes have their own hooks (log.h,
// java_bridge.h, director.h).
#include <string>

namespace engine {

class EngineObserver {
public:
    virtual ~EngineObserver() = default;
    virtual void onEffect(const std::string& file, bool loop) { (void)file, (void)loop; }
    virtual void onEffectsStopped() {}
    virtual void onMusic(const std::string& file, bool loop) { (void)file, (void)loop; }
    virtual void onMusicPaused() {}
    virtual void onMusicResumed() {}
    virtual void onVolume(const std::string& channel, float value) { (void)channel, (void)value; }
    // op is "int", "bool" or "flush"; for flush key is "" and value 0.
    virtual void onStore(const std::string& op, const std::string& key, int value) {
        (void)op, (void)key, (void)value;
    }
    virtual void onInputEnabled(bool enabled) { (void)enabled; }
};

void setObserver(EngineObserver* observer);  // not owned; null to detach
EngineObserver* observer();                  // never null (a no-op observer when none is set)

}  // namespace engine
