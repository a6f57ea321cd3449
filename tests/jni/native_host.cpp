// The native library the test VM loads: the whole game with the engine and its JNI side, linked
// as on a device. Everything in it comes from the static libraries; this file only names it.
