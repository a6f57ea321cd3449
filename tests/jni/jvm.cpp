/*
 * Starts one Java VM inside the test process and gives the tests plain C++ calls into its host
 * class. The first jvm() runs start(), which creates the VM with checked JNI, finds the class and
 * makes it load the native library; later calls share the result. The helpers that call Java look
 * up a static method, call it and turn a pending exception into a test failure. They use the
 * JNIEnv of the thread that started the VM and must stay on that thread. What the VM prints is
 * collected in one buffer guarded by a mutex.
 */
#include "jvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace jni_test {
namespace {

std::mutex gOutputMutex;
std::string gOutput;

// The VM's printf: keeps the text for the tests and still shows it on stderr.
jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    // Measuring uses up a va_list, so it works on a copy and leaves `args` for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers an empty text (0) and a formatting error (negative); neither adds to the buffer.
    if (n <= 0) {
        return n;
    }
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    std::fputs(text.data(), stderr);
    // The VM may print from threads of its own while a test reads the buffer.
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput.append(text.data(), static_cast<size_t>(n));
    return n;
}

Jvm start() {
    Jvm j;
    // The options hold bare pointers into these strings, which must therefore live until
    // JNI_CreateJavaVM has returned.
    std::string classPath = std::string("-Djava.class.path=") + TEST_CLASS_DIR;
    std::string native = std::string("-Dvellumire.native=") + TEST_NATIVE_LIBRARY;
    std::vector<JavaVMOption> options(4);
    options[0].optionString = const_cast<char*>("-Xcheck:jni");
    options[1].optionString = classPath.data();
    options[2].optionString = native.data();
    // This option passes a function pointer in extraInfo. The VM then prints through
    // captureOutput, which lets the tests search its text for checked-JNI warnings.
    options[3].optionString = const_cast<char*>("vfprintf");
    options[3].extraInfo = reinterpret_cast<void*>(&captureOutput);
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the VM does not know makes the start fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    const jint rc = JNI_CreateJavaVM(&j.vm, &env, &args);
    if (rc != JNI_OK) {
        j.error = "JNI_CreateJavaVM failed with " + std::to_string(rc);
        j.vm = nullptr;
        return j;
    }
    j.env = static_cast<JNIEnv*>(env);
    jclass local = j.env->FindClass(VELLUMIRE_HOST_CLASS_PATH);
    if (local == nullptr) {
        j.env->ExceptionDescribe();
        j.env->ExceptionClear();
        j.error = std::string("host class ") + VELLUMIRE_HOST_CLASS_PATH + " not found";
        return j;
    }
    // A local reference belongs to one thread and one native frame; the global one stays valid for
    // as long as the Jvm object is used.
    j.host = static_cast<jclass>(j.env->NewGlobalRef(local));
    j.env->DeleteLocalRef(local);
    // The first static method lookup initialises the class, which loads the native library.
    if (j.env->GetStaticMethodID(j.host, "resetCalls", "()V") == nullptr) {
        j.env->ExceptionDescribe();
        j.env->ExceptionClear();
        j.error = "the host class did not initialise (native library not loaded?)";
    }
    return j;
}

// A failed lookup leaves a Java error pending. It is printed and cleared here, so that it shows up
// as a test failure and does not disturb later JNI calls.
jmethodID method(const char* name, const char* signature) {
    Jvm& j = jvm();
    jmethodID id = j.env->GetStaticMethodID(j.host, name, signature);
    if (id == nullptr) {
        j.env->ExceptionDescribe();
        j.env->ExceptionClear();
        ADD_FAILURE() << "host method " << name << signature << " missing";
    }
    return id;
}

// Fails the test on a pending exception (and clears it).
void checkException() {
    JNIEnv* env = jvm().env;
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "Java exception in a test helper";
    }
}

// A call with one string argument, the local reference released.
template <class Call>
auto withString(const char* text, Call call) {
    JNIEnv* env = jvm().env;
    jstring s = env->NewStringUTF(text);
    auto result = call(s);
    // Checked before the result is handed on, because a value returned by a call that threw means
    // nothing.
    checkException();
    env->DeleteLocalRef(s);
    return result;
}

// Takes over the local reference and deletes it, so `s` must not be used afterwards. The test
// thread does not return to Java, which would otherwise free such references. Null gives an empty
// string.
std::string toString(jstring s) {
    JNIEnv* env = jvm().env;
    if (s == nullptr) {
        return "";
    }
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string text = chars != nullptr ? chars : "";
    if (chars != nullptr) {
        env->ReleaseStringUTFChars(s, chars);
    }
    env->DeleteLocalRef(s);
    return text;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A process can start only one VM and never gets it back once destroyed, so the VM lives until
// exit: what it allocated for itself is still held then and is not a leak of the tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\n";
}
#endif

Jvm& jvm() {
    // Initialised once, even if several threads arrive together. A failed start is kept as well
    // and not tried again, so later callers see the same error.
    static Jvm j = start();
    return j;
}

std::string vmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    return gOutput;
}

void clearVmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput.clear();
}

int callCount(const char* name) {
    jmethodID id = method("callCount", "(Ljava/lang/String;)I");
    return withString(name, [id](jstring s) {
        return static_cast<int>(jvm().env->CallStaticIntMethod(jvm().host, id, s));
    });
}

void resetCalls() {
    jvm().env->CallStaticVoidMethod(jvm().host, method("resetCalls", "()V"));
    checkException();
}

void setScaleLevel(float value) {
    jvm().env->CallStaticVoidMethod(jvm().host, method("setScaleLevel", "(F)V"),
                                    static_cast<jfloat>(value));
    checkException();
}

jlong lastScore() {
    const jlong score = jvm().env->CallStaticLongMethod(jvm().host, method("lastScore", "()J"));
    checkException();
    return score;
}

std::string lastCallerName() {
    auto s = static_cast<jstring>(jvm().env->CallStaticObjectMethod(
        jvm().host, method("lastCallerName", "()Ljava/lang/String;")));
    checkException();
    return toString(s);
}

bool lastCallerAlive() {
    const jboolean alive =
        jvm().env->CallStaticBooleanMethod(jvm().host, method("lastCallerAlive", "()Z"));
    checkException();
    // Compared with JNI_TRUE because jboolean is an unsigned 8-bit integer, not a C++ bool.
    return alive == JNI_TRUE;
}

bool rewardFromOtherThread() {
    const jboolean elsewhere =
        jvm().env->CallStaticBooleanMethod(jvm().host, method("rewardFromOtherThread", "()Z"));
    checkException();
    return elsewhere == JNI_TRUE;
}

}  // namespace jni_test
