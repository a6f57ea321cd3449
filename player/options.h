#pragma once
// Options of the player's command line.
#include <cstdint>
#include <string>

namespace player {

struct Options {
    std::string outDir = "vellumire-out";  // traces, dumps and shots
    std::string tracePath;                 // "" = outDir/trace.jsonl; "-" = standard output
    std::string storePath;                 // "" = outDir/settings.txt
    std::string assetsDir;                 // real art; "" for none
    std::string recordPath;                // play: write what was played as a script
    uint32_t seed = 1;
    double scale = 0.5;  // shots and window relative to 768 x 1024
    // play (QA, --exit-after-frames N): close the window by itself after N frames; 0 = never.
    int64_t exitAfterFrames = 0;
    // run: go on after a failed check or wait instead of stopping there.
    bool keepGoing = false;
    // run: write DIR/report.html (the tour always does).
    bool report = false;
    // run: write a JUnit XML result here; "" for none.
    std::string junitPath;
    // run: the folder of the pictures expect-shot compares with; "" for none. With
    // updateBaseline the shots are written there instead of compared.
    std::string baselineDir;
    bool updateBaseline = false;
    // run A B ... -j N: scripts of a suite at once; 0 when not given.
    int jobs = 0;
    // list nodes --at LINE: the nodes after that line of the script; 0 for its end.
    int64_t listAt = 0;
    // monkey: seconds of play on the game's clock, the screen class to stay on ("" for the front
    // screens), and a script to replay with the rules checked ("" for none).
    double monkeySeconds = 60;
    std::string monkeyScreen;
    std::string monkeyReplay;
    // monkey: tighter bounds of its rules (player/monkey.h); 0 (-1 for input-off) keeps the rule's
    // own.
    int64_t monkeyMaxNodes = 0;
    int64_t monkeyMaxGrowth = 0;
    double monkeyInputOff = -1;
    // run, play: a movie of every frame (".mp4" or ".webm"); "" for none. The tour writes
    // DIR/tour.mp4 unless tourMovie is off.
    std::string moviePath;
    int movieFps = 30;
    double movieScale = 0;  // 0: the scale of the shots
    bool tourMovie = true;
};

}  // namespace player
