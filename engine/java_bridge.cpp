/*
 * Hands out the one process-wide bridge and plays the Java side in memory. The call methods of
 * InProcessHost go through record(), which looks the method up, keeps the call and tells the
 * observer through notifyCall(). The bridge and the observer have a lock of their own, and a host
 * guards its table and calls with another. The observer runs with the host's lock released, so it
 * may call the host again.
 */
#include "engine/java_bridge.h"

#include <utility>

namespace engine {
namespace {

using CallObserver = std::function<void(const std::string&, const std::string&, bool)>;

struct BridgeState {
    std::mutex mutex;
    std::unique_ptr<JavaBridge> bridge;
    std::recursive_mutex observerMutex;  // a call observer may itself call into the bridge
    CallObserver observer;
};

BridgeState& state() {
    static BridgeState s;
    return s;
}

std::string tableKey(const std::string& method, const std::string& signature) {
    return method + " " + signature;
}

}  // namespace

// The pointer stays owned here and dies when install() replaces the bridge, so fetch it anew
// rather than storing it.
JavaBridge* JavaBridge::get() {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.bridge) {
        s.bridge = std::make_unique<InProcessHost>();
    }
    return s.bridge.get();
}

void JavaBridge::install(std::unique_ptr<JavaBridge> bridge) {
    BridgeState& s = state();
    // Declared before the locked block so that its destructor runs after the unlock: `mutex` is
    // not recursive, and a bridge whose destructor called get() would deadlock under it.
    std::unique_ptr<JavaBridge> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old = std::exchange(s.bridge, std::move(bridge));
    }
    // `old` goes here, outside the lock; a null bridge means the default host again (made on the
    // next get()).
}

void JavaBridge::setCallObserver(CallObserver observer) {
    BridgeState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.observerMutex);
    s.observer = std::move(observer);
}

void JavaBridge::notifyCall(const std::string& method, const std::string& signature, bool found) {
    BridgeState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.observerMutex);
    if (s.observer) {
        // A copy, because the observer may call setCallObserver(), which would otherwise destroy
        // the function while it runs. The lock stays held, so observer calls from different
        // threads come one at a time.
        const CallObserver observer = s.observer;
        observer(method, signature, found);
    }
}

void InProcessHost::setPresent(const std::string& method, const std::string& signature,
                               bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Leaves a stored answer alone: after an answer of 0.5, switching the method off and on again
    // still answers 0.5.
    table_[tableKey(method, signature)].present = present;
}

void InProcessHost::setAnswer(const std::string& method, const std::string& signature,
                              double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& e = table_[tableKey(method, signature)];
    e.present = true;
    e.answer = value;
}

InProcessHost::Entry InProcessHost::record(const std::string& classPath, const std::string& method,
                                           const std::string& signature,
                                           std::optional<int64_t> longArg) {
    Entry e;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without a match `e` keeps its defaults, present and with no answer, so an empty table
        // needs no lookup.
        if (!table_.empty()) {
            // One key buffer per thread, so a lookup allocates nothing once it has grown.
            thread_local std::string key;
            // Must build the same text as tableKey(), or entries stored under that key are not
            // found.
            key.assign(method).append(" ").append(signature);
            const auto it = table_.find(key);
            if (it != table_.end()) {
                e = it->second;
            }
        }
        if (keepCalls_) {
            calls_.push_back({classPath, method, signature, e.present, longArg});
        }
    }
    notifyCall(method, signature, e.present);
    return e;
}

bool InProcessHost::callStatic(const std::string& classPath, const std::string& method,
                               const std::string& signature) {
    return record(classPath, method, signature, std::nullopt).present;
}

bool InProcessHost::callStaticFloat(const std::string& classPath, const std::string& method,
                                    const std::string& signature, float* result) {
    const Entry e = record(classPath, method, signature, std::nullopt);
    // A method without a stored answer gives 1.0; an absent one leaves `result` untouched.
    if (e.present && result != nullptr) {
        *result = static_cast<float>(e.answer.value_or(1.0));
    }
    return e.present;
}

bool InProcessHost::callStaticLong(const std::string& classPath, const std::string& method,
                                   const std::string& signature, int64_t arg) {
    return record(classPath, method, signature, arg).present;
}

void InProcessHost::keepCalls(bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepCalls_ = keep;
}

std::vector<InProcessHost::Call> InProcessHost::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

size_t InProcessHost::countCalls(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Call& c : calls_) {
        // Matches the name alone, so calls to same-named methods with other classes or signatures
        // add up.
        n += c.method == method ? 1 : 0;
    }
    return n;
}

void InProcessHost::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

}  // namespace engine
