/*
 * Runs the game interactively in an SDL window, one fixed step per frame. Each pass of the loop
 * hands the waiting input to the PlaySession, steps it, draws its view on the CPU and copies the
 * picture to the window, then sleeps until the next frame is due. SDL is reached through a
 * function table that has to be loaded before any of the cleanup types here exist. Setup failures
 * return status 2, and a picture that cannot be shown ends the loop but still lets the session
 * finish.
 */
#include "player/window.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "player/play_session.h"
#include "player/render.h"
#include "player/sdl_api.h"

namespace player {

namespace {

// Set once SDL2 is loaded, before any window is opened.
const SdlApi* sdl = nullptr;

struct KeyBinding {
    SDL_Keycode key;
    PlayKey command;
};

// Several keys may share a command. The lookup in handle does not stop at a match, so a key listed
// twice would fire twice.
constexpr KeyBinding kKeys[] = {
    {SDLK_ESCAPE, PlayKey::Back},  {SDLK_BACKSPACE, PlayKey::Back}, {SDLK_b, PlayKey::Background},
    {SDLK_f, PlayKey::Foreground}, {SDLK_r, PlayKey::Reward},       {SDLK_s, PlayKey::Shot},
    {SDLK_d, PlayKey::Dump},
};

constexpr const char* kHelp =
    "vellumire play: mouse = touch, Esc/Backspace = back, B/F = background/foreground, "
    "R = reward, S = shot, D = dump; close the window to end.";

constexpr int kFramesPerSecond = 60;

// SDL's window, renderer and texture, released in the right order.
struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Destroying a renderer also frees its textures, so the texture has to go first and the window
    // last. The null checks let a half-built Screen clean up when a later creation step fails.
    ~Screen() {
        if (texture != nullptr) {
            sdl->DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            sdl->DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            sdl->DestroyWindow(window);
        }
    }
};

struct SdlVideo {
    ~SdlVideo() { sdl->Quit(); }
};

// A variable that is set but empty counts as not set.
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Returns the exit status, so callers can report and leave in one statement.
int noDisplay(const std::string& why) {
    std::cerr << "vellumire play: no display can be opened (" << why
              << "); play needs a desktop session or a virtual one such as xvfb-run\n";
    return 2;
}

// Handles one SDL event; false when the window was closed.
bool handle(const SDL_Event& e, PlaySession& session) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            return e.window.event != SDL_WINDOWEVENT_CLOSE;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                session.mouseDown(e.button.x, e.button.y);
            }
            return true;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, as a finger that is not down
            // cannot move.
            if ((e.motion.state & SDL_BUTTON_LMASK) != 0) {
                session.mouseMove(e.motion.x, e.motion.y);
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                session.mouseUp(e.button.x, e.button.y);
            }
            return true;
        case SDL_KEYDOWN:
            // Automatic repeats are ignored, so holding S down asks for one shot rather than a
            // stream of them.
            if (e.key.repeat != 0) {
                return true;
            }
            for (const KeyBinding& binding : kKeys) {
                if (binding.key == e.key.keysym.sym) {
                    std::string message;
                    const bool ok = session.key(binding.command, &message);
                    if (!message.empty()) {
                        (ok ? std::cout : std::cerr) << "vellumire play: " << message << "\n";
                    }
                }
            }
            return true;
        default:
            return true;
    }
}

bool present(Screen& screen, Renderer& renderer, const PlaySession& session) {
    renderer.draw(session.view());
    cairo_surface_t* frame = renderer.surface();
    // The surface's own stride is passed because its rows may be longer than the visible pixels.
    // On failure nothing is drawn, and the caller reads the reason from GetError.
    if (sdl->UpdateTexture(screen.texture, nullptr, cairo_image_surface_get_data(frame),
                           cairo_image_surface_get_stride(frame)) != 0) {
        return false;
    }
    sdl->RenderClear(screen.renderer);
    sdl->RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
    sdl->RenderPresent(screen.renderer);
    return true;
}

}  // namespace

bool haveDisplay() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int runPlay(const Options& options) {
    return runPlay(options, PlayHooks{});
}

int runPlay(const Options& options, const PlayHooks& hooks) {
    if (!haveDisplay()) {
        return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    std::string error;
    // Created before the window because it determines the window's size.
    std::unique_ptr<Renderer> renderer = Renderer::create(options.scale, &error);
    if (!renderer) {
        std::cerr << "vellumire play: " << error << "\n";
        return 2;
    }
    sdl = loadSdl(&error);
    if (sdl == nullptr) {
        return noDisplay(error);
    }
    // Tells SDL that the program has its own main function; it has to come before Init.
    sdl->SetMainReady();
    if (sdl->Init(SDL_INIT_VIDEO) != 0) {
        return noDisplay(sdl->GetError());
    }
    // Declared before `screen`, so it is destroyed after it: Quit must not run while the window,
    // renderer or texture still exist.
    SdlVideo video;
    Screen screen;
    screen.window = sdl->CreateWindow("Vellumire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      renderer->width(), renderer->height(), SDL_WINDOW_SHOWN);
    if (screen.window == nullptr) {
        return noDisplay(sdl->GetError());
    }
    // The frame is drawn on the CPU already; the software renderer only copies it to the window,
    // through the window system's own framebuffer, and needs no GL driver.
    sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    screen.renderer = sdl->CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
    if (screen.renderer != nullptr) {
        screen.texture =
            sdl->CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                               SDL_TEXTUREACCESS_STREAMING, renderer->width(), renderer->height());
    }
    // If the renderer could not be created, the texture is still null, so this one check covers
    // both failures.
    if (screen.texture == nullptr) {
        return noDisplay(sdl->GetError());
    }

    // Started only once the window is ready, so a missing display ends the run before any session
    // begins.
    PlaySession session(options);
    if (!session.start(&error)) {
        std::cerr << "vellumire play: " << error << "\n";
        return 2;
    }
    std::cout << kHelp << "\n" << session.whereText() << std::flush;

    // Whole ticks only: a frequency of 1,000,000,000 gives 16,666,666 ticks per frame.
    const uint64_t ticksPerFrame = sdl->GetPerformanceFrequency() / kFramesPerSecond;
    uint64_t deadline = sdl->GetPerformanceCounter();
    bool open = true;
    bool shown = true;
    while (open) {
        SDL_Event e;
        while (open && sdl->PollEvent(&e) != 0) {
            open = handle(e, session);
        }
        // Once the window is closed, no further frame is stepped and events still queued are left
        // unread.
        if (!open) {
            break;
        }
        session.frame();
        if (!present(screen, *renderer, session)) {
            std::cerr << "vellumire play: cannot show the frame: " << sdl->GetError() << "\n";
            shown = false;
            break;
        }
        if (hooks.afterFrame) {
            hooks.afterFrame(session, session.framesRun());
        }
        // Zero or a negative value means no limit.
        if (options.exitAfterFrames > 0 &&
            session.framesRun() >= static_cast<uint64_t>(options.exitAfterFrames)) {
            break;
        }
        // Real-clock pacing: one frame every 1/60 s; after a long stall the clock is not
        // caught up in a burst.
        deadline += ticksPerFrame;
        const uint64_t now = sdl->GetPerformanceCounter();
        if (now < deadline) {
            // Rounds down to whole milliseconds, so 16.67 ms left means a sleep of 16. The error
            // does not add up, because the deadline advances by a fixed amount, not from the time
            // of waking.
            const uint64_t ms = (deadline - now) * 1000 / sdl->GetPerformanceFrequency();
            sdl->Delay(static_cast<uint32_t>(ms));
        } else if (now - deadline > ticksPerFrame * 15) {
            // Reached when more than 15 frames, a quarter of a second, behind. Smaller delays are
            // made up by running frames without a pause.
            deadline = now;
        }
    }
    // Also reached after a frame could not be shown, so the session is still finished; `shown`
    // then turns the final status into 2.
    if (!session.finish(&error)) {
        std::cerr << "vellumire play: " << error << "\n";
        return 2;
    }
    std::cout << "vellumire play: " << session.framesRun() << " frames; written:\n"
              << session.whereText();
    return shown ? 0 : 2;
}

}  // namespace player
