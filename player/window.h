#pragma once
// `vellumire play`: an SDL2 window on the real clock at 60 frames a second.
//
// Every frame is one fixed 1/60 s step of the driver, paced by the real clock. The left mouse
// button is touch 0; Escape or Backspace is the back key; B and F send the app to the
// background and back; R is a rewarded video; S writes a shot and D a dump into the output
// folder. --record writes what was played as a script.
#include <cstdint>
#include <functional>

#include "player/options.h"

namespace player {

class PlaySession;

struct PlayHooks {
    // Called after every frame has been stepped and drawn, with the number of frames so far.
    std::function<void(PlaySession& session, uint64_t frames)> afterFrame;
};

// Runs the interactive player until the window is closed. Returns the exit status: 0 after a
// normal close, 2 when no display can be opened (with a clear message on stderr).
int runPlay(const Options& options);
int runPlay(const Options& options, const PlayHooks& hooks);

// Whether an environment names a display (DISPLAY or WAYLAND_DISPLAY set and not empty).
bool haveDisplay();

}  // namespace player
