/*
 * Opens the SDL2 shared library at run time and fills a table of function pointers from it. The
 * first loadSdl call runs load, which has bind look up the calls by name and gather the names it
 * cannot find. The outcome, table or message, stays in one static object that later calls share.
 */
#include "player/sdl_api.h"

#include <dlfcn.h>

#include <mutex>

namespace player {

namespace {

// The library's run-time name (its soname), as the dynamic linker would look it up.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// F is deduced from the table field, so the pointer gets the signature that field declares. A
// missing name leaves the slot untouched and joins the list, as in "SDL_Init, SDL_Delay".
template <class F>
bool bind(void* library, const char* name, F* slot, std::string* missing) {
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        *missing += (missing->empty() ? "" : ", ") + std::string(name);
        return false;
    }
    *slot = reinterpret_cast<F>(symbol);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    return true;
}

struct Loaded {
    SdlApi api{};
    bool ok = false;
    std::string error;
};

Loaded load() {
    Loaded l;
    // RTLD_NOW resolves the library's functions here, so an unmet dependency fails the open and
    // not a later call. The handle stays open on success because the table points into the
    // library.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        l.error = std::string("cannot load SDL2 (") + (why != nullptr ? why : kLibrary) + ")";
        return l;
    }
    std::string missing;
    SdlApi& a = l.api;
    bool ok = true;
    // &= does not short-circuit as && would, so one message can name all the missing calls.
    ok &= bind(library, "SDL_SetMainReady", &a.SetMainReady, &missing);
    ok &= bind(library, "SDL_Init", &a.Init, &missing);
    ok &= bind(library, "SDL_Quit", &a.Quit, &missing);
    ok &= bind(library, "SDL_GetError", &a.GetError, &missing);
    ok &= bind(library, "SDL_SetHint", &a.SetHint, &missing);
    ok &= bind(library, "SDL_CreateWindow", &a.CreateWindow, &missing);
    ok &= bind(library, "SDL_DestroyWindow", &a.DestroyWindow, &missing);
    ok &= bind(library, "SDL_CreateRenderer", &a.CreateRenderer, &missing);
    ok &= bind(library, "SDL_DestroyRenderer", &a.DestroyRenderer, &missing);
    ok &= bind(library, "SDL_CreateTexture", &a.CreateTexture, &missing);
    ok &= bind(library, "SDL_DestroyTexture", &a.DestroyTexture, &missing);
    ok &= bind(library, "SDL_UpdateTexture", &a.UpdateTexture, &missing);
    ok &= bind(library, "SDL_RenderClear", &a.RenderClear, &missing);
    ok &= bind(library, "SDL_RenderCopy", &a.RenderCopy, &missing);
    ok &= bind(library, "SDL_RenderPresent", &a.RenderPresent, &missing);
    ok &= bind(library, "SDL_PollEvent", &a.PollEvent, &missing);
    ok &= bind(library, "SDL_GetPerformanceCounter", &a.GetPerformanceCounter, &missing);
    ok &= bind(library, "SDL_GetPerformanceFrequency", &a.GetPerformanceFrequency, &missing);
    ok &= bind(library, "SDL_Delay", &a.Delay, &missing);
    if (!ok) {
        l.error = std::string(kLibrary) + " lacks " + missing;
        return l;
    }
    l.ok = true;
    return l;
}

}  // namespace

const SdlApi* loadSdl(std::string* error) {
    // A failure is kept too, so later calls do not try again.
    static const Loaded loaded = load();
    if (!loaded.ok) {
        if (error != nullptr) {
            *error = loaded.error;
        }
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace player
