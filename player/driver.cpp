/*
 * Plays the device around the game: it starts the app, steps the clock, delivers input and runs
 * the host's callback. What the engine reports through the installed hooks and what the driver
 * does itself meet in record or recordJson; both end in tell, which stamps the time and frame and
 * passes the event to the history and the listener. The hooks and engine services are shared by
 * the whole process, so two drivers must not be alive together. Options belong in start, before
 * anything launches the game; input and frames launch it on demand.
 */
#include "player/driver.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <system_error>
#include <thread>

#include "app/admob_helper.h"
#include "app/game_state.h"
#include "app/host_native.h"
#include "app/screen.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "game/game_application.h"
#include "player/trace.h"

namespace player {

// Turns what the engine reports into trace events.
class Driver::Observer : public engine::EngineObserver {
public:
    explicit Observer(Driver& d) : d_(d) {}
    void onEffect(const std::string& file, bool loop) override {
        d_.record("effect", {{"file", file}, {"loop", loop}});
    }
    void onEffectsStopped() override { d_.record("effects_stop"); }
    void onMusic(const std::string& file, bool loop) override {
        d_.record("music", {{"file", file}, {"loop", loop}});
    }
    void onMusicPaused() override { d_.record("music_pause"); }
    void onMusicResumed() override { d_.record("music_resume"); }
    void onVolume(const std::string& channel, float value) override {
        d_.record("volume", {{"channel", channel}, {"value", value}});
    }
    void onStore(const std::string& op, const std::string& key, int value) override {
        // The value arrives as an int for either type, so a bool is turned back into true or false
        // for the trace. Other operations are recorded by name alone, without key or value.
        if (op == "bool") {
            d_.record("store", {{"key", key}, {"op", op}, {"value", value != 0}});
        } else if (op == "int") {
            d_.record("store", {{"key", key}, {"op", op}, {"value", value}});
        } else {
            d_.record("store", {{"op", op}});
        }
    }
    void onInputEnabled(bool enabled) override { d_.record("input", {{"enabled", enabled}}); }

private:
    Driver& d_;
};

// The bridge owns the host; the pointer returned is only borrowed and is good until another host
// is installed.
engine::InProcessHost* Driver::resetProcess() {
    reset_process();
    auto host = std::make_unique<engine::InProcessHost>();
    engine::InProcessHost* raw = host.get();
    engine::JavaBridge::install(std::move(host));
    return raw;
}

// The reset comes before the hooks so that they watch the fresh process. They capture `this`, so
// the destructor has to take them out again.
Driver::Driver() : observer_(std::make_unique<Observer>(*this)) {
    host_ = resetProcess();
    host_->keepCalls(false);
    engine::setObserver(observer_.get());
    engine::setLogSink([this](std::string_view tag, std::string_view text) {
        record("log", {{"tag", tag}, {"text", text}});
    });
    engine::JavaBridge::setCallObserver(
        [this](const std::string& method, const std::string& sig, bool found) {
            record("host", {{"found", found}, {"method", method}, {"sig", sig}});
        });
    engine::Director::getInstance()->setSceneHook([this](engine::Scene* scene) {
        // A null scene is still recorded, with an empty name.
        record("scene", {{"name", scene != nullptr ? scene->layerName() : std::string()}});
    });
}

// The order matters. Callback threads are joined first, since they run game code that the reset
// would pull from under them, and destroying a joinable thread ends the program. The hooks stay in
// place during the reset, so whatever it reports still finds a living driver, and they go before
// the members they use are destroyed.
Driver::~Driver() {
    joinHostThreads();
    reset_process();
    engine::Director::getInstance()->setSceneHook(nullptr);
    engine::setObserver(nullptr);
    engine::setLogSink(nullptr);
    engine::JavaBridge::setCallObserver(nullptr);
    engine::JavaBridge::install(nullptr);
}

// An empty path skips its step. A failure does not undo the earlier ones: when the settings file
// cannot be opened, the seed and the art folder are already set.
bool Driver::start(const DriverOptions& options, std::string* error) {
    engine::seedRandom(options.seed);
    rewardsRaceFrames_ = options.rewardsRaceFrames;
    if (!options.assetsDir.empty() &&
        !engine::AssetPack::getInstance()->setOverrideFolder(options.assetsDir, error)) {
        return false;
    }
    if (!options.storePath.empty() &&
        !engine::SettingsStore::getInstance()->open(options.storePath, error)) {
        return false;
    }
    return true;
}

void Driver::launch() {
    if (launched_) {
        return;
    }
    // Set before the game's code runs, so a launch reached from inside it returns at once instead
    // of starting the app twice.
    launched_ = true;
    native_app_init(nullptr);
    engine::Application* app = engine::Application::getInstance();
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
}

// With `n` at 0 or below this only launches.
void Driver::frames(int n) {
    launch();
    auto* director = engine::Director::getInstance();
    for (int i = 0; i < n; ++i) {
        // Joining before the step means the callbacks have finished handing over their work when
        // the frame begins, so it falls in the same frame every run. In the racing mode the join
        // moves after the step, which lets a thread overlap one frame but not pile up.
        if (!rewardsRaceFrames_) {
            joinHostThreads();
        }
        director->step(kFrameSeconds);
        if (rewardsRaceFrames_) {
            joinHostThreads();
        }
        if (frameHook_) {
            frameHook_();
        }
    }
}

// For example, 0.06 s is 3.6 frames and runs 4. For a tiny time such as 1e-9 s the tolerance pulls
// the count down to 0, and the max lifts it back to 1.
void Driver::wait(double seconds) {
    if (seconds <= 0) {
        launch();
        return;
    }
    // The tolerance keeps a whole number of frames written in seconds (0.05 = 3 frames) from
    // gaining a frame by rounding; any time at all still takes at least one frame.
    frames(std::max(1, static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6))));
}

namespace {

// The dispatcher takes UI coordinates, so the point is converted only here; the trace keeps the
// engine point as given.
void deliver(engine::TouchPhase phase, int id, engine::Vec2 p) {
    auto* director = engine::Director::getInstance();
    director->getEventDispatcher()->dispatchTouch(phase, id, director->convertToUI(p));
}

}  // namespace

void Driver::touchDown(int id, engine::Vec2 p) {
    launch();
    // Recorded before it is delivered, so that in the trace a touch stands ahead of the events it
    // causes. The other input methods keep this order too.
    record("touch", {{"id", id}, {"phase", "began"}, {"x", p.x}, {"y", p.y}});
    deliver(engine::TouchPhase::Began, id, p);
}

void Driver::touchMove(int id, engine::Vec2 p) {
    launch();
    record("touch", {{"id", id}, {"phase", "moved"}, {"x", p.x}, {"y", p.y}});
    deliver(engine::TouchPhase::Moved, id, p);
}

void Driver::touchUp(int id, engine::Vec2 p) {
    launch();
    record("touch", {{"id", id}, {"phase", "ended"}, {"x", p.x}, {"y", p.y}});
    deliver(engine::TouchPhase::Ended, id, p);
}

// The frame between down and up gives the game a step with the finger held; a whole tap takes two
// frames.
void Driver::tap(engine::Vec2 p, int id) {
    touchDown(id, p);
    frames(1);
    touchUp(id, p);
    frames(1);
}

void Driver::drag(engine::Vec2 from, engine::Vec2 to, int steps, int id) {
    touchDown(id, from);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps from x = 0 to 100 the moves land at 25, 50, 75 and 100, and the drag takes
        // 5 frames. With 0 steps the loop is skipped, so nothing is divided by zero.
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(id, from + (to - from) * f);
        frames(1);
    }
    touchUp(id, to);
    frames(1);
}

// Press and release go out with no frame between them, under a single trace event.
void Driver::back() {
    launch();
    record("key", {{"code", "back"}});
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(engine::KeyCode::Back, true);
    dispatcher->dispatchKey(engine::KeyCode::Back, false);
}

void Driver::background() {
    launch();
    // The flag makes the two lifecycle calls alternate: a second background, or a foreground
    // without one before it, reaches neither the trace nor the game.
    if (backgrounded_) {
        return;
    }
    backgrounded_ = true;
    record("lifecycle", {{"state", "background"}});
    engine::Application::getInstance()->applicationDidEnterBackground();
}

void Driver::foreground() {
    launch();
    if (!backgrounded_) {
        return;
    }
    backgrounded_ = false;
    record("lifecycle", {{"state", "foreground"}});
    engine::Application::getInstance()->applicationWillEnterForeground();
}

void Driver::reward(bool fromOtherThread) {
    launch();
    // The same entry point the host activity calls; it ignores its JNI arguments.
    if (!fromOtherThread) {
        VELLUMIRE_CALLCPP_SYMBOL(nullptr, nullptr);
        return;
    }
    // However many callbacks come without a frame between them, only so many threads are kept:
    // the oldest is waited for before another starts (each one unjoined keeps its stack).
    if (hostThreads_.size() >= kMaxHostThreads) {
        hostThreads_.front().join();
        hostThreads_.pop_front();
    }
    const auto callback = [] { VELLUMIRE_CALLCPP_SYMBOL(nullptr, nullptr); };
    try {
        // If the thread cannot start, the deque is left as it was, so there is no half-made entry
        // to join later.
        hostThreads_.emplace_back(callback);
    } catch (const std::system_error&) {
        // The system has no thread to spare: free ours and try once more; failing that, the
        // callback runs here, on the main thread, rather than not at all.
        joinHostThreads();
        try {
            hostThreads_.emplace_back(callback);
        } catch (const std::system_error&) {
            callback();
        }
    }
}

// The deque is emptied because a thread can be joined only once; a further call then has nothing
// to do.
void Driver::joinHostThreads() {
    for (std::thread& t : hostThreads_) {
        t.join();
    }
    hostThreads_.clear();
}

bool Driver::gotoScreen(const std::string& screenClass) {
    launch();
    // Made before the director is touched, so an unknown class leaves the running scene in place.
    auto scene = makeSceneOf(screenClass);
    if (!scene) {
        return false;
    }
    // Outside a frame this runs the new scene at once.
    engine::Director::getInstance()->runWithScene(std::move(scene));
    return true;
}

engine::Scene* Driver::scene() const {
    return engine::Director::getInstance()->getRunningScene();
}

GameView Driver::view() const {
    return {scene(), gs::scale_view};
}

std::string Driver::sceneName() const {
    engine::Scene* s = scene();
    return s != nullptr ? s->layerName() : "";
}

double Driver::time() const {
    return engine::Director::getInstance()->getTotalTime();
}

uint64_t Driver::frame() const {
    return engine::Director::getInstance()->getTotalFrames();
}

void Driver::recordEnd(const std::string& scene) {
    nlohmann::json store = nlohmann::json::object();
    for (const auto& [key, v] : engine::SettingsStore::getInstance()->values()) {
        if (v.type == engine::SettingsStore::Value::Type::Bool) {
            store[key] = v.boolValue;
        } else {
            store[key] = v.intValue;
        }
    }
    recordJson({{"type", "end"}, {"scene", scene}, {"store", store}});
}

void Driver::record(std::string_view type, std::initializer_list<Field> fields) {
    // In a build without asserts, the min below drops the fields beyond the limit instead of
    // overrunning the array.
    assert(fields.size() <= kMaxEventFields);
    const auto byKey = [](const Field& a, const Field& b) { return a.key < b.key; };
    const size_t n = std::min(fields.size(), kMaxEventFields);
    // Most callers name their fields in order already: those are told as they are.
    if (std::is_sorted(fields.begin(), fields.begin() + n, byKey)) {
        tell(type, std::span<const Field>(fields.begin(), n));
        return;
    }
    // The elements of an initializer list are const, so sorting needs a copy. It lives on the
    // stack, which is enough because the event is a view used only during tell.
    std::array<Field, kMaxEventFields> sorted;
    std::copy_n(fields.begin(), n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n), byKey);
    tell(type, std::span<const Field>(sorted.data(), n));
}

void Driver::recordJson(const nlohmann::json& fields) {
    const JsonFields view(fields);
    tell(view.type(), view.fields());
}

// The count and the history are updated before the listener runs, so a listener already finds this
// event in both. The copy is made only when history is kept.
void Driver::tell(std::string_view type, std::span<const Field> fields) {
    Event e;
    e.t = time();
    e.frame = frame();
    e.type = type;
    e.fields = fields;
    ++eventCount_;
    if (keepHistory_) {
        events_.push_back(keepEvent(e));
    }
    if (listener_) {
        listener_(e);
    }
}

// Turning this off stops further copies but leaves the events already kept. After replaceHost
// there is no simulated host to tell.
void Driver::keepHistory(bool keep) {
    keepHistory_ = keep;
    if (host_ != nullptr) {
        host_->keepCalls(keep);
    }
}

void Driver::replaceHost(std::unique_ptr<engine::JavaBridge> host) {
    // Cleared first because installing the new host gives up the old one, and the pointer must not
    // outlive it.
    host_ = nullptr;
    engine::JavaBridge::install(std::move(host));
}

// `from` counts events of every type, not just logs; at or past the end the result is empty.
std::vector<std::string> Driver::logTexts(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < events_.size(); ++i) {
        if (events_[i].type() == "log") {
            out.push_back(events_[i].fields.value("text", ""));
        }
    }
    return out;
}

}  // namespace player
