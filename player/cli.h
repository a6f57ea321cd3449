#pragma once
// The player's command line: the demo tour, `run SCRIPT`, `play`, --help and --version.
#include <string>
#include <vector>

#include "player/console.h"
#include "player/options.h"

namespace player {

enum class Mode { Tour, Run, Play, Help, Version };

struct CommandLine {
    Mode mode = Mode::Tour;
    Options options;
    std::string scriptPath;  // run
    std::string help;        // Help: the help of one command; "" for the whole program's
};

// Smallest --scale (the largest is the renderer's kMaxScale).
inline constexpr double kMinCliScale = 0.05;

// `args` without the program name. False with a message on a bad command line.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

std::string helpText();
std::string versionText();

// The whole program: parses the command line and runs the mode. Returns the exit status.
int runCli(const std::vector<std::string>& args, const Console& console);

}  // namespace player
