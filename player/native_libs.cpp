// Built with VELLUMIRE_NATIVE_LIBS_LOADER: here the calls keep their own names.
#include "player/native_libs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace player::native {

namespace {

// The libraries by their run-time names (sonames), as the dynamic linker would look them up:
// Cairo first, which brings in the others it is built on.
constexpr const char* kLibraries[] = {"libcairo.so.2", "libdeflate.so.0", "libfreetype.so.6",
                                      "libfontconfig.so.1"};
constexpr int kLoaderExitStatus = 127;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "vellumire: %s\n", message.c_str());
    std::fflush(stderr);
    // No exit handlers: they may draw or free fonts, which would come back here.
    std::_Exit(kLoaderExitStatus);
}

struct Libraries {
    void* handles[std::size(kLibraries)] = {};
};

Libraries open() {
    Libraries l;
#ifdef VELLUMIRE_NO_DRAWING_LIBRARIES
    fail(
        "this build draws nothing: shots, movies and label measures need Cairo, FreeType, "
        "fontconfig and libdeflate, which it cannot load; run the script without its shots");
#endif
    for (size_t i = 0; i < std::size(kLibraries); ++i) {
        l.handles[i] = ::dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (l.handles[i] == nullptr) {
            const char* why = ::dlerror();
            fail(std::string("cannot load ") + kLibraries[i] + " (" +
                 (why != nullptr ? why : "no reason given") + ")");
        }
    }
    return l;
}

template <class F>
void bind(const Libraries& libraries, const char* name, F* slot) {
    for (void* handle : libraries.handles) {
        if (void* symbol = ::dlsym(handle, name); symbol != nullptr) {
            *slot =
                reinterpret_cast<F>(symbol);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
            return;
        }
    }
    fail(std::string("the graphics libraries lack ") + name);
}

Calls load() {
    const Libraries libraries = open();
    Calls c{};
#define VELLUMIRE_NATIVE_BIND(name) bind(libraries, #name, &c.name);
    VELLUMIRE_NATIVE_CALLS(VELLUMIRE_NATIVE_BIND)
#undef VELLUMIRE_NATIVE_BIND
    return c;
}

}  // namespace

const Calls& calls() {
    static const Calls loaded = load();
    return loaded;
}

}  // namespace player::native
