#pragma once
// `vellumire monkey`: one seeded session of random play with the soak's rules checked every
// frame; on a broken rule the session is replayed and shrunk to a short script that breaks it
// again, written beside the whole session. The session and every replay run in a child process,
// so a crash or a sanitizer's report is a broken rule that shrinks as the others do.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/monkey.h"

namespace player {

struct MonkeyOptions {
    uint32_t seed = 1;
    double seconds = 60;  // simulated seconds of play
    std::string screen;   // a screen class to stay on; "" for the front screens
    std::string outDir = "vellumire-out";
    // Extra rules (a planted fault in a test); null for none.
    std::function<void(monkey::Invariants&)> configure;
    monkey::Limits limits;  // the rules' bounds, written into the scripts' check-rules line
    int maxShrinkReplays = 300;
};

struct MonkeyResult {
    // 0: every frame kept the rules; 1: one broke (failure says which); 2: could not start
    // (error says why).
    int exitCode = 0;
    std::string error;
    std::string failure;
    double played = 0;  // simulated seconds
    uint64_t frames = 0;
    size_t maxNodes = 0;
    std::string sessionPath;  // the whole session as a script, written as it is played
    std::string shrunkPath;   // the shortest script found that breaks the rule; "" when none
    std::vector<std::string> shrunk;
    bool replayBroke = false;  // the replay of the session broke the rule again
    bool runBroke = false;     // the shrunk script under `vellumire run` broke it too
};

// The screen classes `--screen` takes, for its check and its "did you mean".
bool isMonkeyScreen(const std::string& screen, std::string* error);

MonkeyResult runMonkey(const MonkeyOptions& options);

// Replays the script file `path` with the rules checked every frame (scratch output in
// `outDir`): the broken rule, "" when every frame kept them. Sets *error (and returns "") when the
// file cannot be read or does not parse.
std::string replayMonkeyScript(const std::string& path, const std::string& outDir,
                               const std::function<void(monkey::Invariants&)>& configure,
                               std::string* error);

}  // namespace player
