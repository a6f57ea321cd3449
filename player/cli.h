#pragma once
// The player's command line: the demo tour, `run SCRIPT` (or a suite), `play`, `serve`, `list`,
// `monkey`, --help and --version.
#include <string>
#include <vector>

#include "player/console.h"
#include "player/options.h"

namespace player {

enum class Mode { Tour, Run, Play, Serve, List, Monkey, Help, Version };

struct CommandLine {
    Mode mode = Mode::Tour;
    Options options;
    std::string scriptPath;                // run: the first script; list nodes: its script
    std::vector<std::string> scriptPaths;  // run: every script file or folder, as given
    std::string listWhat;                  // list: screens, nodes, host, keys, sounds or images
    std::string help;  // Help: the help of one command; "" for the whole program's
};

// What `vellumire list` lists.
const std::vector<std::string>& listTopics();

// `args` without the program name. False with a message on a bad command line.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

// `vellumire --help`: the usage and options, then every script command, from their tables.
std::string helpText();
// The script commands part of the help, one form a line.
std::string scriptCommandsText();
std::string versionText();

// The whole program: parses the command line and runs the mode. Returns the exit status.
int runCli(const std::vector<std::string>& args, const Console& console);

}  // namespace player
