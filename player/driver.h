#pragma once
// The one driver over the engine that the player and the tests share: it plays the host's part
// (native init hook, launch finished, background and foreground, touches, keys, the reward
// callback), advances the virtual clock in frames of 1/60 s and tells its listener of everything
// the game does as trace events, as it happens. Nothing is kept unless keepHistory() asks for it.
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/java_bridge.h"
#include "player/event.h"
#include "player/game_view.h"

namespace engine {
class Scene;
class Node;
}  // namespace engine

namespace player {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

using EventListener = std::function<void(const Event&)>;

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

    // Engine services, game globals and the host back to the start of a process: the game's
    // process reset and a new in-process host, installed and returned. Every driver starts this
    // way; tests that drive the game without a driver start their processes with it too.
    static engine::InProcessHost* resetProcess();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Opens the settings file and the real-art folder. False with a message on failure.
    [[nodiscard]] bool start(const DriverOptions& options, std::string* error);

    // The simulated host activity (methods present/absent/answering, record of calls). Only
    // while no other host has taken its place (replaceHost).
    engine::InProcessHost& host() {
        assert(host_ != nullptr && "the simulated host was replaced");
        return *host_;
    }
    // Puts another host in the simulated one's place (a page that answers the host's methods
    // itself). host() is gone from then on, and keepHistory keeps no record of host calls.
    void replaceHost(std::unique_ptr<engine::JavaBridge> host);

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
    // Callback threads running at once, at most; a callback beyond them waits for the oldest.
    static constexpr size_t kMaxHostThreads = 64;
    // Waits for every callback thread started so far.
    void joinHostThreads();
    // Replaces the running scene with a new scene of that screen class at once. False when the
    // class is unknown.
    bool gotoScreen(const std::string& screenClass);

    engine::Scene* scene() const;
    // The running scene with the game's banner scale, for the renderer.
    GameView view() const;
    std::string sceneName() const;
    double time() const;
    uint64_t frame() const;

    // Called for every event as it happens (the trace writer, the script runner's bookkeeping).
    // The event is a view that lives only during the call.
    void setEventListener(EventListener listener) { listener_ = std::move(listener); }
    // Called after every frame step (the soak's invariants); null for none.
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // Records an event made outside the engine; `fields` in any order, "type" not among them.
    void record(std::string_view type, std::initializer_list<Field> fields = {});
    // The same from a JSON object with "type" among its fields (slower; for rare events).
    void recordJson(const nlohmann::json& fields);
    // Records the closing "end" event: the scene the run ended on and every stored value.
    void recordEnd(const std::string& scene);
    // Events recorded since the driver was made (kept or not).
    [[nodiscard]] size_t eventCount() const { return eventCount_; }

    // Keeps a copy of every event from now on, and the host's record of calls (tests, the tour
    // report). Off by default: a long run then holds no history.
    void keepHistory(bool keep);
    // The events kept since keepHistory(true) (event index i is events()[i] only when it was on
    // from the start).
    [[nodiscard]] const std::vector<TraceEvent>& events() const { return events_; }
    [[nodiscard]] std::vector<TraceEvent> takeEvents() { return std::move(events_); }
    // Texts of the kept log events from index `from`.
    [[nodiscard]] std::vector<std::string> logTexts(size_t from = 0) const;

private:
    class Observer;
    void tell(std::string_view type, std::span<const Field> fields);
    std::unique_ptr<Observer> observer_;
    engine::InProcessHost* host_ = nullptr;
    std::vector<TraceEvent> events_;
    EventListener listener_;
    std::function<void()> frameHook_;
    size_t eventCount_ = 0;
    bool keepHistory_ = false;
    bool launched_ = false;
    bool backgrounded_ = false;
    bool rewardsRaceFrames_ = false;
    std::deque<std::thread> hostThreads_;
};

}  // namespace player
