#pragma once
// The one recording observer of the test suites: every engine report as one line of text, and
// the settings-store reports also as records with the thread they came from. Reports may come
// from any thread.
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/observer.h"

namespace test_support {

struct StoreOp {
    std::string op, key;
    int value = 0;
    std::thread::id thread;
    // The thread is not compared.
    bool operator==(const StoreOp& o) const {
        return op == o.op && key == o.key && value == o.value;
    }
};

inline StoreOp intOp(const std::string& key, int v) {
    return {"int", key, v, {}};
}
inline StoreOp boolOp(const std::string& key, bool v) {
    return {"bool", key, v ? 1 : 0, {}};
}
inline StoreOp flushOp() {
    return {"flush", "", 0, {}};
}
inline void PrintTo(const StoreOp& s, std::ostream* os) {
    *os << s.op << "(" << s.key << "=" << s.value << ")";
}

// Lines: "effect FILE once|loop", "effects_stop", "music FILE once|loop", "music_pause (loop
// running|stopped)" and "music_resume (...)" (the frame loop's state at that moment), "volume
// CHANNEL VALUE", "store OP KEY VALUE", "input on|off".
class RecordingObserver : public engine::EngineObserver {
public:
    // Installed as the engine's observer for its life, unless `install` is false.
    explicit RecordingObserver(bool install = true) : installed_(install) {
        if (installed_) {
            engine::setObserver(this);
        }
    }
    ~RecordingObserver() override {
        if (installed_ && engine::observer() == this) {
            engine::setObserver(nullptr);
        }
    }
    RecordingObserver(const RecordingObserver&) = delete;
    RecordingObserver& operator=(const RecordingObserver&) = delete;

    void onEffect(const std::string& file, bool loop) override {
        add("effect " + file + (loop ? " loop" : " once"));
    }
    void onEffectsStopped() override { add("effects_stop"); }
    void onMusic(const std::string& file, bool loop) override {
        add("music " + file + (loop ? " loop" : " once"));
    }
    void onMusicPaused() override { add(std::string("music_pause") + loopState()); }
    void onMusicResumed() override { add(std::string("music_resume") + loopState()); }
    void onVolume(const std::string& channel, float value) override {
        std::ostringstream s;
        s << "volume " << channel << " " << value;
        add(s.str());
    }
    void onStore(const std::string& op, const std::string& key, int value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        store_.push_back({op, key, value, std::this_thread::get_id()});
        events_.push_back("store " + op + " " + key + " " + std::to_string(value));
    }
    void onInputEnabled(bool enabled) override { add(enabled ? "input on" : "input off"); }

    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<StoreOp> store() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return store_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
        store_.clear();
    }

private:
    static const char* loopState() {
        return engine::Director::getInstance()->isAnimating() ? " (loop running)"
                                                              : " (loop stopped)";
    }
    void add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
    }

    bool installed_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<StoreOp> store_;
};

}  // namespace test_support
