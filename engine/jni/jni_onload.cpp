// The library's entry points for the VM: on load it keeps the VM, keeps the host class (found
// here, on the loading thread, through the class loader that can see it) and installs the JNI
// bridge; on unload it puts the default bridge back.
#include <jni.h>

#include <memory>

#include "engine/java_bridge.h"
#include "engine/jni/jni_bridge.h"
#include "engine/log.h"

#ifndef VELLUMIRE_HOST_CLASS_PATH
#error "VELLUMIRE_HOST_CLASS_PATH (the host activity's class path) is set by the build"
#endif

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return JNI_ERR;
    }
    engine::setJavaVM(vm);
    auto bridge = std::make_unique<engine::JniBridge>(vm);
    if (!bridge->keepClass(VELLUMIRE_HOST_CLASS_PATH)) {
        engine::logf("jni", "host class %s not found", VELLUMIRE_HOST_CLASS_PATH);
    }
    engine::JavaBridge::install(std::move(bridge));
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    engine::JavaBridge::install(nullptr);
    engine::setJavaVM(nullptr);
}
