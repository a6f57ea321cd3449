#pragma once
// The Java bridge over JNI: static methods of the host's classes, called from any thread.
//
// Each call takes the calling thread's JNI environment (attaching a thread the VM does not know;
// such a thread is detached again when it ends), looks the method up, calls it and releases
// every local reference it made. A missing method leaves no pending exception behind, and an
// exception thrown by the called method is described and cleared; either way the call reports
// false. Classes are looked up once and kept as global references: a class that only the app's
// class loader can see must be kept (keepClass) on a thread of that loader, as JNI_OnLoad does
// for the host class.
#include <jni.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/java_bridge.h"

namespace engine {

class JniBridge : public JavaBridge {
public:
    explicit JniBridge(JavaVM* vm);
    ~JniBridge() override;
    JniBridge(const JniBridge&) = delete;
    JniBridge& operator=(const JniBridge&) = delete;

    // Looks the class up on the calling thread and keeps it for every thread; false when the
    // class cannot be found.
    bool keepClass(const std::string& classPath);

    // Only "()V".
    bool callStatic(const std::string& classPath, const std::string& method,
                    const std::string& signature) override;
    // Only "()F".
    bool callStaticFloat(const std::string& classPath, const std::string& method,
                         const std::string& signature, float* result) override;
    // Only "(J)V".
    bool callStaticLong(const std::string& classPath, const std::string& method,
                        const std::string& signature, int64_t arg) override;

    // The calling thread's environment; attaches the thread (until it ends) when the VM does not
    // know it. Null when that fails.
    static JNIEnv* currentEnv(JavaVM* vm);

private:
    template <class Invoke>
    bool call(const std::string& classPath, const std::string& method, const std::string& signature,
              const char* expectedSignature, Invoke&& invoke);
    // The kept global reference of the class, looked up now when it is not kept yet; null when
    // the class cannot be found (no exception is left pending).
    jclass classFor(JNIEnv* env, const std::string& classPath);

    JavaVM* vm_;
    std::mutex mutex_;
    std::map<std::string, jclass> classes_;
};

// The VM the library was loaded into (set by JNI_OnLoad), or null.
JavaVM* javaVM();
void setJavaVM(JavaVM* vm);

}  // namespace engine
