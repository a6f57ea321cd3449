/*
 * Answers the list command: checks its arguments, then prints one item a line. Most topics are
 * plain name lists that need no game. The nodes topic plays a script with the driver and lists the
 * scene as it stands when the run ends. The argument check belongs before the run, since the run
 * treats a topic it does not recognize as nodes.
 */
#include <algorithm>
#include <sstream>

#include "engine/layer.h"
#include "player/catalog.h"
#include "player/commands.h"
#include "player/names.h"
#include "player/node_list.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/text_file.h"

namespace player {

const std::vector<std::string>& listTopics() {
    static const std::vector<std::string> topics{"screens", "nodes",  "host",
                                                 "keys",    "sounds", "images"};
    return topics;
}

std::string listTopicsText() {
    std::string out;
    for (const std::string& t : listTopics()) {
        out += (out.empty() ? "" : ", ") + t;
    }
    return out;
}

bool checkListArguments(const CommandLine& cl, std::string* error) {
    const auto& topics = listTopics();
    if (std::find(topics.begin(), topics.end(), cl.listWhat) == topics.end()) {
        *error = "cannot list '" + cl.listWhat + "'" + suggestionText(cl.listWhat, topics);
        return false;
    }
    // True in the two bad cases: nodes without a script, and another topic with one.
    if ((cl.listWhat == "nodes") != !cl.scriptPath.empty()) {
        *error = cl.listWhat == "nodes"
                     ? "'list nodes' needs a script: the nodes on the screen at its end (or "
                       "after --at LINE)"
                     : "'list " + cl.listWhat + "' takes no script";
        return false;
    }
    return true;
}

int runListCommand(const CommandLine& cl, const Console& console) {
    const auto print = [&console](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            console.out << line << "\n";
        }
        return 0;
    };
    if (cl.listWhat == "screens") {
        return print(screenClassNames());
    }
    if (cl.listWhat == "host") {
        return print(hostMethodLines());
    }
    if (cl.listWhat == "keys") {
        return print(savedKeyNames());
    }
    if (cl.listWhat == "sounds") {
        return print(soundNames());
    }
    if (cl.listWhat == "images") {
        return print(imageNames());
    }
    // nodes: run the script (up to --at LINE), then list what is on the screen.
    std::string text, error;
    if (!readTextFile(cl.scriptPath, "the script ", &text, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    ParseResult parsed = parseScript(text, cl.scriptPath);
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << printable(e) << "\n";
        }
        return 2;
    }
    if (cl.options.listAt > 0) {
        // Cut after parsing, so a mistake below the line still stops the listing. The command on
        // the line itself is kept: with --at 12, lines up to 12 run.
        std::erase_if(parsed.script.commands,
                      [&cl](const ScriptCommand& c) { return c.line > cl.options.listAt; });
    }
    // The run works on a copy with the report, JUnit and movie outputs turned off, as the listing
    // is what is asked for here.
    Options options = cl.options;
    options.report = false;
    options.junitPath.clear();
    options.moviePath.clear();
    std::ostringstream messages;
    RunHooks hooks;
    hooks.messages = &messages;
    std::string listing, scene;
    // The text is built inside the hook, while the driver and its scene are at hand; after
    // runScript just these two strings are used. They are captured by reference and so must
    // outlive the run.
    hooks.end = [&listing, &scene](Driver& d) {
        scene = d.sceneName();
        listing = d.scene() != nullptr ? nodeListingText(listNodes(*d.scene())) : "";
    };
    const RunResult result = runScript(parsed.script, options, hooks);
    // Status 2 gives the error alone. A script that merely failed (status 1) still gets its
    // listing, with a note in the heading, and its status is passed on.
    if (result.exitCode == 2) {
        console.err << "vellumire: " << printable(result.error) << "\n";
        return 2;
    }
    console.err << messages.str();
    console.out << "# scene " << scene << ", after "
                << (cl.options.listAt > 0 ? "line " + std::to_string(cl.options.listAt)
                                          : std::string("the script"))
                << (result.exitCode != 0 ? " (it stopped at a failure)" : "")
                << "; [N] counts the matches on the screen\n";
    // Split first, so that printable gets one line at a time and the line breaks are added outside
    // it.
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        console.out << printable(line) << "\n";
    }
    return result.exitCode;
}

}  // namespace player
