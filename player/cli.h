#pragma once
// The player's command line: the demo tour, `run SCRIPT`, `play`, --help and --version.
#include <string>
#include <vector>

#include "player/console.h"
#include "player/options.h"

namespace player {

enum class Mode { Tour, Run, Play, List, Monkey, Help, Version };

struct CommandLine {
    Mode mode = Mode::Tour;
    Options options;
    std::string scriptPath;                // run: the first script (the only one but in a suite)
    std::vector<std::string> scriptPaths;  // run: every script file or folder, as given
    int jobs = 0;                          // run -j N: scripts at once (0: not given)
    std::string listWhat;                  // list: screens, nodes, host, keys, sounds or images
    int64_t listAt = 0;                    // list nodes --at LINE; 0 for the script's end
    double monkeySeconds = 60;             // monkey --seconds
    std::string monkeyScreen;              // monkey --screen
    std::string monkeyReplay;              // monkey --replay FILE
    std::string help;  // Help: the help of one command; "" for the whole program's
};

// What `vellumire list` lists.
const std::vector<std::string>& listTopics();

// Smallest --scale (the largest is the renderer's kMaxScale).
inline constexpr double kMinCliScale = 0.05;

// `args` without the program name. False with a message on a bad command line.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

std::string helpText();
std::string versionText();

// The whole program: parses the command line and runs the mode. Returns the exit status.
int runCli(const std::vector<std::string>& args, const Console& console);

}  // namespace player
