#pragma once
// The commands of the program that do more than call one runner: a suite of scripts, `list`
// and `monkey`. Each takes the parsed command line and returns the exit status.
#include <string>

#include "player/cli.h"
#include "player/console.h"

namespace player {

// `vellumire run A B DIR...`: each script in a process of its own (player/suite.h).
int runSuiteCommand(const CommandLine& cl, const Console& console);

// "screens, nodes, host, keys, sounds, images", for the message of a `list` without a topic.
std::string listTopicsText();
// The words of `list` that the parser cannot judge: a known topic, and a script for `nodes`
// only. False with a message.
bool checkListArguments(const CommandLine& cl, std::string* error);
int runListCommand(const CommandLine& cl, const Console& console);

// `vellumire monkey`, and `vellumire monkey --replay FILE`.
int runMonkeyCommand(const CommandLine& cl, const Console& console);

}  // namespace player
