#pragma once
// Runs a parsed script headless on a fresh driver: writes the trace as it goes, takes the shots
// and dumps into the output folder, checks the expects and waits, and keeps a bounded record of
// every line for the report.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "player/driver.h"
#include "player/options.h"
#include "player/run_outputs.h"
#include "player/run_record.h"
#include "player/script.h"
#include "player/tour_report.h"

namespace player {

struct RunHooks {
    // Called before each command runs, with its index and the number of commands.
    std::function<void(size_t index, size_t count, const ScriptCommand& command)> progress;
    // Failed checks are told here, one "FILE:LINE: ..." line each; null for none.
    std::ostream* messages = nullptr;
    // Keeps the whole trace in RunResult::events (the tour's report). Off, a run of any length
    // holds only what its commands need.
    bool keepEvents = false;
    // Keeps every line with its events in RunResult::record, as the report page needs, even when
    // the options ask for no report. Off, the record keeps only what the options' outputs need
    // (the checks for a JUnit result, else nothing but the counts), however long the run.
    bool fullRecord = false;
    // Called with the driver after every frame; null for none.
    std::function<void(Driver& driver)> frame;
    // Called with the driver once the last command has run (or the run stopped), while the game
    // still runs; null for none.
    std::function<void(Driver& driver)> end;
    // Files the caller writes after the run (the tour's contact sheet), checked with the run's
    // own outputs before anything is written.
    std::vector<OutputFile> later;
    // Called with every event after the trace has it; null for none.
    std::function<void(const Event& event)> event;
    // Keeps the record of every line for the report and the JUnit result. A serve session that
    // asks for neither turns it off, so a session of any length holds no record.
    bool record = true;
};

struct RunResult {
    // 0: ran to its end and every check held; 1: a check, wait or command failed; 2: could not
    // start, or the trace could not be written (`error` says why).
    int exitCode = 0;
    std::string error;
    // The script ran to its end (the record is whole), whatever failed after it.
    bool ran = false;
    int expectsHeld = 0;
    int expectsFailed = 0;
    int skipped = 0;  // lines not run after a failure stopped the script
    std::vector<ShotRecord> shots;
    std::vector<std::string> scenes;  // screen class of every scene that ran, in order
    std::vector<TraceEvent> events;   // the whole trace, when RunHooks::keepEvents asks for it
    std::string finalScene;
    std::string tracePath;
    std::string storePath;
    std::string moviePath;  // "" when the run made no movie
    int64_t movieFrames = 0;
    RunRecord record;  // every line with its verdict and events, for the report
};

// Runs `script` (which must have parsed without errors), its outputs set up by RunOutputs: without
// a settings file in the options the run starts from an empty one in the output folder, so runs
// do not leak into each other.
RunResult runScript(const Script& script, const Options& options, const RunHooks& hooks = {});

}  // namespace player
