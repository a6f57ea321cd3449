#pragma once
// Where the player's messages go: the summary and progress (out), errors (err).
#include <ostream>

namespace player {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;  // a progress line may be redrawn on `out`
};

}  // namespace player
