#pragma once
// Calls into the host's Java side: static methods looked up by class path, name and signature.
// Every call returns whether the method was found (and so called). A missing method is skipped
// silently. Two implementations: JNI (engine/jni/) and the in-process host below.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    // "()V"-style call with no arguments and no result.
    virtual bool callStatic(const std::string& classPath, const std::string& method,
                            const std::string& signature) = 0;
    // "()F": stores the answer in `result` when found.
    virtual bool callStaticFloat(const std::string& classPath, const std::string& method,
                                 const std::string& signature, float* result) = 0;
    // "(J)V": passes one long.
    virtual bool callStaticLong(const std::string& classPath, const std::string& method,
                                const std::string& signature, int64_t arg) = 0;

    // The bridge the game uses. Defaults to an in-process host with every method present.
    static JavaBridge* get();
    static void install(std::unique_ptr<JavaBridge> bridge);
    // Told of every call (method, signature, found), whatever the implementation.
    static void setCallObserver(
        std::function<void(const std::string&, const std::string&, bool)> observer);
    static void notifyCall(const std::string& method, const std::string& signature, bool found);
};

// The host activity simulated in the process: a table of methods that can be present, absent
// or answer a value, and a record of every call (which a long run switches off). Methods not in
// the table are present and answer 1.0 (float) / nothing. Thread-safe.
class InProcessHost : public JavaBridge {
public:
    struct Call {
        std::string classPath, method, signature;
        bool found = false;
        std::optional<int64_t> longArg;
    };
    void setPresent(const std::string& method, const std::string& signature, bool present);
    void setAnswer(const std::string& method, const std::string& signature, double value);

    bool callStatic(const std::string& classPath, const std::string& method,
                    const std::string& signature) override;
    bool callStaticFloat(const std::string& classPath, const std::string& method,
                         const std::string& signature, float* result) override;
    bool callStaticLong(const std::string& classPath, const std::string& method,
                        const std::string& signature, int64_t arg) override;

    // Whether calls are recorded from now on (on at first).
    void keepCalls(bool keep);
    std::vector<Call> calls() const;
    size_t countCalls(const std::string& method) const;
    void clearCalls();

private:
    struct Entry {
        bool present = true;
        std::optional<double> answer;
    };
    // Looks the method up, records the call and tells the call observer (outside the lock).
    Entry record(const std::string& classPath, const std::string& method,
                 const std::string& signature, std::optional<int64_t> longArg);
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> table_;  // key: method + " " + signature
    std::vector<Call> calls_;
    bool keepCalls_ = true;
};

}  // namespace engine
