#pragma once
// `vellumire run SCRIPT`: reads and parses the script, runs it, tells the summary and writes the
// report and the JUnit result when asked for.
#include <string>

#include "player/console.h"
#include "player/options.h"

namespace player {

// Returns the exit status: 0, 1 (a check failed) or 2 (could not run or write its files).
int runScriptFile(const std::string& scriptPath, const Options& options, const Console& console);

}  // namespace player
