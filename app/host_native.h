#pragma once
// The native methods the host activity calls, under their JNI names.
#ifdef VELLUMIRE_WITHOUT_JNI
// A build without a Java VM (WebAssembly): the entry point keeps its name and arguments, which
// it ignores; its host (the web page) calls it with null pointers.
struct JNIEnv;
using jobject = struct VellumireNoJavaObject*;
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#else
#include <jni.h>
#endif

#ifndef VELLUMIRE_CALLCPP_SYMBOL
#error "VELLUMIRE_CALLCPP_SYMBOL (the JNI name of the host's callCppMethod) is set by the build"
#endif

// `callCppMethod`: a rewarded video was watched to the end. Callable on any thread: it posts the
// unlock work to the engine's main thread and returns at once.
extern "C" JNIEXPORT void JNICALL VELLUMIRE_CALLCPP_SYMBOL(JNIEnv* env, jobject self);
