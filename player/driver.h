#pragma once
// The one driver over the engine that the player and the tests share: it plays the host's part
// (native init hook, launch finished, background and foreground, touches, keys, the reward
// callback), advances the virtual clock in frames of 1/60 s and records everything the game does
// as trace events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/java_bridge.h"

namespace engine {
class Scene;
class Node;
}  // namespace engine

namespace player {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

// One trace event: its time on the game clock, the frame count and the fields (with "type").
struct TraceEvent {
    double t = 0;
    uint64_t frame = 0;
    nlohmann::json fields;
    std::string type() const { return fields.value("type", ""); }
};

struct DriverOptions {
    std::string storePath;  // the settings file; "" keeps the store in memory only
    std::string assetsDir;  // real art overriding the placeholders; "" for none
    uint32_t seed = 1;
    // Callbacks from other threads run on against the frames that follow them (their work lands
    // in whichever frame comes first after it is handed over), as on a device. Off: a callback's
    // thread is joined before the next frame, so a script's trace stays the same every time.
    bool rewardsRaceFrames = false;
};

class Driver {
public:
    // A fresh "process": engine, services and game globals back to their start.
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Opens the settings file and the real-art folder. False with a message on failure.
    bool start(const DriverOptions& options, std::string* error);

    // The simulated host activity (methods present/absent/answering, record of calls).
    engine::InProcessHost& host() { return *host_; }

    // Native init hook, then launch finished. Does nothing when already launched.
    void launch();

    // Time: whole frames of 1/60 s (launching first when needed).
    void frames(int n);
    // Frames until `seconds` have passed: ceil(seconds * 60) frames, at least one when
    // `seconds` is above 0.
    void wait(double seconds);

    // One touch event at an engine point (origin bottom left, y up); no frame step.
    void touchDown(int id, engine::Vec2 p);
    void touchMove(int id, engine::Vec2 p);
    void touchUp(int id, engine::Vec2 p);
    // Down, one frame, up, one frame.
    void tap(engine::Vec2 p, int id = 0);
    // Down at `from`, `steps` moves along the line to `to` with a frame after each, up, a frame.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps, int id = 0);
    // The back key, pressed and released.
    void back();
    void background();
    void foreground();
    // The host's rewarded-video callback, on the main thread or from a thread of its own that
    // runs concurrently with what the main thread does next (see DriverOptions).
    void reward(bool fromOtherThread);
    // Waits for every callback thread started so far.
    void joinHostThreads();
    // Replaces the running scene with a new scene of that screen class at once. False when the
    // class is unknown.
    bool gotoScreen(const std::string& screenClass);

    engine::Scene* scene() const;
    std::string sceneName() const;
    double time() const;
    uint64_t frame() const;

    // Every event since the driver was made, in order.
    const std::vector<TraceEvent>& events() const { return events_; }
    // Called for every new event as it is recorded (the trace writer).
    void setEventListener(std::function<void(const TraceEvent&)> listener) {
        listener_ = std::move(listener);
    }
    // Called after every frame step (the soak's invariants); null for none.
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // Records an event made outside the engine (the script runner's expect and end).
    void record(nlohmann::json fields);
    // Records the closing "end" event: the scene the run ended on and every stored value.
    void recordEnd(const std::string& scene);
    // Log texts since event index `from`.
    std::vector<std::string> logTexts(size_t from = 0) const;

private:
    class Observer;
    std::unique_ptr<Observer> observer_;
    engine::InProcessHost* host_ = nullptr;
    std::vector<TraceEvent> events_;
    std::function<void(const TraceEvent&)> listener_;
    std::function<void()> frameHook_;
    bool launched_ = false;
    bool backgrounded_ = false;
    bool rewardsRaceFrames_ = false;
    std::vector<std::thread> hostThreads_;
};

}  // namespace player
