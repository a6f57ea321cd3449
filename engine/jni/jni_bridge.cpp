/*
 * Calls static Java methods through JNI from whatever thread asks. The public call methods hand a
 * fixed signature and a lambda to call(), which gets the environment from currentEnv(), opens a
 * local frame, finds the class through classFor() and then the method ID, runs the lambda and
 * reports the outcome to the observer. Classes are shared between threads as global references
 * under a mutex, while attachment is tracked per thread.
 */
#include "engine/jni/jni_bridge.h"

#include <atomic>
#include <memory>

#include "engine/log.h"

namespace engine {
namespace {

constexpr const char* kTag = "jni";
constexpr jint kVersion = JNI_VERSION_1_6;
constexpr jint kLocalFrame = 8;  // local references one call may make

std::atomic<JavaVM*> gVm{nullptr};

// Detaches, when its thread ends, a thread that currentEnv attached.
struct AttachedThread {
    // Stays null on a thread the VM already knew, which must not be detached here.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local AttachedThread tAttached;

// Describes and clears a pending exception; returns whether there was one.
bool clearPending(JNIEnv* env, bool describe) {
    // Most JNI functions may not be called with an exception pending, so a failed lookup has to be
    // cleared here before the code goes on.
    if (!env->ExceptionCheck()) {
        return false;
    }
    if (describe) {
        env->ExceptionDescribe();
    }
    env->ExceptionClear();
    return true;
}

// Names handed to JNI are NUL-terminated modified UTF-8: an empty name or one with a NUL inside
// would reach another method than the one asked for.
bool isJniName(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
}

}  // namespace

JavaVM* javaVM() {
    return gVm.load();
}

void setJavaVM(JavaVM* vm) {
    gVm.store(vm);
}

JniBridge::JniBridge(JavaVM* vm) : vm_(vm) {}

JniBridge::~JniBridge() {
    // Deleting a global reference needs an environment, so this may attach the destroying thread;
    // without one the references are left alone.
    JNIEnv* env = vm_ != nullptr ? currentEnv(vm_) : nullptr;
    if (env == nullptr) {
        return;
    }
    for (auto& [path, cls] : classes_) {
        env->DeleteGlobalRef(cls);
    }
}

JNIEnv* JniBridge::currentEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (rc == JNI_OK) {
        return env;
    }
    if (rc != JNI_EDETACHED) {
        logf(kTag, "JNI version 1.6 is not supported (%d)", static_cast<int>(rc));
        return nullptr;
    }
    static char threadName[] = "vellumire-native";
    JavaVMAttachArgs args{kVersion, threadName, nullptr};
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) {
        logf(kTag, "cannot attach the thread to the VM (%d)", static_cast<int>(attached));
        return nullptr;
    }
    // Set only after an attach made here, so the thread's end undoes exactly that.
    tAttached.vm = vm;
    return env;
}

jclass JniBridge::classFor(JNIEnv* env, const std::string& classPath) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = classes_.find(classPath);
        if (it != classes_.end()) {
            return it->second;
        }
    }
    // The lock is not held here, as loading a class may run Java code and take long. Two threads
    // can thus look up the same class; the emplace below decides whose reference is kept.
    jclass local = env->FindClass(classPath.c_str());
    if (local == nullptr) {
        clearPending(env, false);  // NoClassDefFoundError
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    // keepClass() opens no local frame, so the local reference is dropped by hand.
    env->DeleteLocalRef(local);
    if (global == nullptr) {
        clearPending(env, false);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto [it, inserted] = classes_.emplace(classPath, global);
    if (!inserted) {
        env->DeleteGlobalRef(global);  // another thread kept it meanwhile
    }
    return it->second;
}

bool JniBridge::keepClass(const std::string& classPath) {
    JNIEnv* env = isJniName(classPath) ? currentEnv(vm_) : nullptr;
    // FindClass may not run with an exception pending, so nothing is looked up then.
    if (env == nullptr || env->ExceptionCheck()) {
        return false;
    }
    return classFor(env, classPath) != nullptr;
}

template <class Invoke>
bool JniBridge::call(const std::string& classPath, const std::string& method,
                     const std::string& signature, const char* expectedSignature, Invoke&& invoke) {
    bool done = false;
    JNIEnv* env = nullptr;
    // A mismatch must not reach `invoke`: the lambda for ()V, run on a method ID of (J)V, would
    // pass no argument where Java reads one.
    if (signature != expectedSignature) {
        logf(kTag, "%s%s: this call takes the signature %s", method.c_str(), signature.c_str(),
             expectedSignature);
    } else if (!isJniName(classPath) || !isJniName(method)) {
        logf(kTag, "bad class path or method name");
    } else {
        env = currentEnv(vm_);
    }
    // A thread with a Java exception pending may not call into Java; the exception is not ours
    // to clear.
    if (env != nullptr && env->ExceptionCheck()) {
        logf(kTag, "%s%s skipped: a Java exception is pending", method.c_str(), signature.c_str());
    } else if (env != nullptr) {
        // A native thread attached here does not return to Java, where local references would be
        // freed, so without a frame they would pile up until it detaches.
        if (env->PushLocalFrame(kLocalFrame) != JNI_OK) {
            clearPending(env, true);  // OutOfMemoryError
            logf(kTag, "no room for local references");
        } else {
            jclass cls = classFor(env, classPath);
            jmethodID id = cls != nullptr
                               ? env->GetStaticMethodID(cls, method.c_str(), signature.c_str())
                               : nullptr;
            if (id == nullptr) {
                clearPending(env, false);  // NoSuchMethodError: the method is skipped silently
            } else {
                invoke(env, cls, id);
                // Checked straight after the call: a thrown exception makes `done` false, so the
                // caller does not use whatever answer came back.
                done = !clearPending(env, true);
            }
            env->PopLocalFrame(nullptr);
        }
    }
    // Reached on every path, so refused and failed calls are observed too, as not found.
    notifyCall(method, signature, done);
    return done;
}

bool JniBridge::callStatic(const std::string& classPath, const std::string& method,
                           const std::string& signature) {
    return call(classPath, method, signature, "()V",
                [](JNIEnv* env, jclass cls, jmethodID id) { env->CallStaticVoidMethod(cls, id); });
}

bool JniBridge::callStaticFloat(const std::string& classPath, const std::string& method,
                                const std::string& signature, float* result) {
    jfloat answer = 0;
    const bool done =
        call(classPath, method, signature, "()F", [&answer](JNIEnv* env, jclass cls, jmethodID id) {
            answer = env->CallStaticFloatMethod(cls, id);
        });
    // On failure `result` keeps the caller's value.
    if (done && result != nullptr) {
        *result = answer;
    }
    return done;
}

bool JniBridge::callStaticLong(const std::string& classPath, const std::string& method,
                               const std::string& signature, int64_t arg) {
    return call(classPath, method, signature, "(J)V", [arg](JNIEnv* env, jclass cls, jmethodID id) {
        // The argument is variadic, so the cast settles the width that is passed: J is 64 bits.
        env->CallStaticVoidMethod(cls, id, static_cast<jlong>(arg));
    });
}

}  // namespace engine
