/*
 * Turns the monkey's command line options into either the replay of one script or a new random
 * session, and prints the outcome. A replay is chosen when a script is named, and the session's
 * options are then not read. Results go to the console's out, and what kept the work from being
 * done goes to err. The return value is the exit status: 0 when the rules held, 1 when one broke,
 * 2 when nothing could be judged.
 */
#include "player/commands.h"
#include "player/monkey_session.h"
#include "player/names.h"
#include "player/number_text.h"

namespace player {

int runMonkeyCommand(const CommandLine& cl, const Console& console) {
    if (!cl.options.monkeyReplay.empty()) {
        std::string error;
        const std::string broken =
            replayMonkeyScript(cl.options.monkeyReplay, cl.options.outDir, {}, &error);
        // Looked at before the broken rule: a script that can't be read or parsed also comes back
        // as "", which would otherwise pass for a clean run.
        if (!error.empty()) {
            console.err << "vellumire: " << printable(error) << "\n";
            return 2;
        }
        if (!broken.empty()) {
            console.out << printable(cl.options.monkeyReplay) << ": breaks a rule at "
                        << printable(broken) << "\n";
            return 1;
        }
        console.out << printable(cl.options.monkeyReplay) << ": every frame kept the rules\n";
        return 0;
    }
    MonkeyOptions m;
    m.seed = cl.options.seed;
    m.seconds = cl.options.monkeySeconds;
    m.screen = cl.options.monkeyScreen;
    m.outDir = cl.options.outDir;
    // Zero or less leaves the default bound in place.
    if (cl.options.monkeyMaxNodes > 0) {
        m.limits.maxNodes = static_cast<size_t>(cl.options.monkeyMaxNodes);
    }
    if (cl.options.monkeyMaxGrowth > 0) {
        m.limits.maxGrowth = static_cast<size_t>(cl.options.monkeyMaxGrowth);
    }
    // Unlike the two counts, 0 is taken as a bound here, so only a negative value keeps the
    // default.
    if (cl.options.monkeyInputOff >= 0) {
        m.limits.maxInputOffSeconds = cl.options.monkeyInputOff;
    }
    const MonkeyResult r = runMonkey(m);
    if (r.exitCode == 2) {
        console.err << "vellumire: " << printable(r.error) << "\n";
        return 2;
    }
    console.out << "monkey: seed " << m.seed << ", " << numberText(r.played) << " s on "
                << (m.screen.empty() ? std::string("the front screens") : m.screen) << ", "
                << r.frames << " frames, at most " << r.maxNodes
                << " nodes; session: " << printable(r.sessionPath) << "\n";
    if (r.exitCode == 0) {
        console.out << "monkey: every frame kept the rules\n";
        return 0;
    }
    console.out << "monkey: a rule broke at " << printable(r.failure) << "\n";
    if (!r.shrunkPath.empty()) {
        console.out << "monkey: "
                    << (r.replayBroke ? "a shortest script that breaks it ("
                                      : "its replay did not break it; the session (")
                    << r.shrunk.size() << " lines): " << printable(r.shrunkPath) << "\n  "
                    << (r.runBroke ? "it breaks it again: vellumire run "
                                   : "but it does not break it again under vellumire run ")
                    << printable(r.shrunkPath) << "\n";
    } else if (!r.error.empty()) {
        // The rule broke but no script could be written, so the reason is told and the status
        // stays 1, not 2.
        console.err << "vellumire: " << printable(r.error) << "\n";
    }
    return 1;
}

}  // namespace player
