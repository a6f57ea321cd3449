/*
 * Builds the help text from three pieces: the usage text, a list of script commands and a fixed
 * block on selectors, timeouts and exit status. The command list is generated from the table that
 * scriptCommands() returns, so a change there shows here by itself, while the fixed block has to
 * be kept true by hand.
 */
#include <algorithm>
#include <string_view>

#include "player/cli.h"
#include "player/cli_options.h"
#include "player/script.h"

namespace player {

std::string scriptCommandsText() {
    std::string out =
        R"(script commands (one a line, '#' starts a comment, "quoted words" may hold spaces; points are
engine points of the 768 x 1024 design space, origin bottom left):
)";
    constexpr std::string_view kOr = ", or ";
    for (const CommandSpec& c : scriptCommands()) {
        std::string_view usage = c.usage;
        // A usage with alternatives gets one line for each: "a, or b" becomes "  a" and "  b". In
        // the last round nothing is found, and substr(0, npos) takes the rest.
        for (bool more = true; more;) {
            const size_t cut = usage.find(kOr);
            more = cut != std::string_view::npos;
            std::string line = "  " + std::string(usage.substr(0, cut));
            if (c.launch == LaunchRule::BeforeLaunch) {
                // The note starts at column 48, or three spaces after a longer usage: 20
                // characters are padded to 48, 47 characters to 50.
                line.resize(std::max<size_t>(line.size() + 3, 48), ' ');
                line += "before launch";
            }
            out += line + "\n";
            usage = more ? usage.substr(cut + kOr.size()) : std::string_view();
        }
    }
    return out;
}

std::string helpText() {
    return usageText() + scriptCommandsText() +
           R"(selectors: IMAGE or "GLOB*.png" ('*', '?', [12], [a-c], [!x]), CLASS or class=GLOB, tag=N,
text="TEXT", each with [N] (also after a quoted word: "Level-*.png"[2])
TIMEOUT: seconds of game time, 10 when not given; shots and dumps go inside DIR.
A failed check or wait stops the script (unless --keep-going); so does a tap whose node is not
on the screen or is covered by a button that takes the touch first, a tap, drag, rub or back key
while the game's input is off (--force sends it anyway), and a shot or dump that cannot be
written. See docs/player.md and, for each screen and activity, docs/activities.md.
exit status:
  0  the script (every script of a suite) ran to its end and every check held
  1  a check, a wait or a command failed (the messages and the trace say which); the monkey
     found a broken rule
  2  a bad command line or a bad script (nothing runs), or the output could not be written
)";
}

}  // namespace player
