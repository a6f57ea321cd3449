#pragma once
// Where the player's messages go: the summary and progress (out), errors (err).
#include <ostream>
#include <string>
#include <string_view>

namespace player {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;  // a progress line may be redrawn on `out`
};

// `text` safe to show on a terminal: control bytes (escape, NUL, carriage return, ...) and DEL
// are written as \xNN, and the C1 controls of UTF-8 (U+0080 to U+009F, which some terminals obey
// as escape sequences) as \u00NN, so a hostile name cannot move the cursor, retitle the window or
// hide part of a message.
std::string printable(std::string_view text);

}  // namespace player
