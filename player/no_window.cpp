// `vellumire play` in a build without a window (VELLUMIRE_PLAYER_WINDOW off, as in WebAssembly,
// where the web page is the game's front end): refused with a clear message.
#include <iostream>

#include "player/window.h"

namespace player {

bool haveDisplay() {
    return false;
}

int runPlay(const Options& options) {
    return runPlay(options, PlayHooks{});
}

int runPlay(const Options&, const PlayHooks&) {
    std::cerr << "vellumire play: this build has no window; use vellumire run, or a desktop "
                 "build of the player\n";
    return 2;
}

}  // namespace player
