#pragma once
// The built-in demo tour: a script compiled into the program, run headless into the output
// folder, followed by a contact sheet of its shots and an HTML report.
#include <string_view>

#include "player/console.h"
#include "player/options.h"

namespace player {

// The tour script's text (from demo_tour.txt at build time); empty when it was not built in.
std::string_view demoTourText();

// Runs the tour. Unless the options name a settings file (which is kept), the settings file in
// the output folder is deleted first, so every tour is a first run. Returns the exit status: 0,
// 1 (an expect failed) or 2 (could not run or write its files).
int runDemoTour(const Options& options, const Console& console);

}  // namespace player
