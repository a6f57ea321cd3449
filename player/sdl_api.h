#pragma once
// The SDL2 calls of the play window, loaded from the shared library when a window is first
// opened: a headless run never maps SDL2 or what it pulls in.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

namespace player {

struct SdlApi {
    decltype(&SDL_SetMainReady) SetMainReady;
    decltype(&SDL_Init) Init;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_GetPerformanceCounter) GetPerformanceCounter;
    decltype(&SDL_GetPerformanceFrequency) GetPerformanceFrequency;
    decltype(&SDL_Delay) Delay;
};

// The calls, loaded once (and kept for the life of the process); null with a message when the
// library or one of its calls cannot be found.
const SdlApi* loadSdl(std::string* error);

}  // namespace player
