#pragma once
// One Java VM for the test process, started with -Xcheck:jni on the compiled host class, and
// small JNI helpers for the tests' own calls into the host class.
#include <jni.h>

#include <string>

namespace jni_test {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;  // of the thread that started the VM (the tests' main thread)
    jclass host = nullptr;  // global reference to the host class, initialised (library loaded)
    std::string error;      // why the VM or the host class is not there
};

// Starts the VM on the first call; later calls return the same one.
Jvm& jvm();

// Everything the VM has printed through its output hook so far (checked-JNI warnings land
// here), and a way to forget it.
std::string vmOutput();
void clearVmOutput();

// Static methods of the host class, called by the tests. They fail the test on a Java
// exception.
int callCount(const char* method);
void resetCalls();
void setScaleLevel(float value);
jlong lastScore();
std::string lastCallerName();
bool lastCallerAlive();
bool rewardFromOtherThread();

}  // namespace jni_test
