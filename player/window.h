#pragma once
// `vellumire play`: an SDL2 window on the real clock at 60 frames a second.
#include "player/options.h"

namespace player {

// Runs the interactive player until the window is closed. Returns the exit status: 0 after a
// normal close, 2 when no display can be opened (with a clear message on stderr).
int runPlay(const Options& options);

}  // namespace player
