#pragma once
// One run of a script inside runScript: the driver (a new one after each restart), the trace
// and the record. The commands themselves are in script_run_commands.cpp.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "player/driver.h"
#include "player/monkey.h"
#include "player/movie.h"
#include "player/options.h"
#include "player/render.h"
#include "player/run_record.h"
#include "player/run_watch.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/trace.h"

namespace engine {
class Node;
}

namespace player {

// What a command found: a verdict for checks (None for a command that checks nothing) and what
// was expected and found, for the trace and the messages.
struct Outcome {
    Verdict verdict = Verdict::None;
    std::string expected, found;
};

inline Outcome passed(std::string expected, std::string found) {
    return {Verdict::Passed, std::move(expected), std::move(found)};
}
inline Outcome failed(std::string expected, std::string found) {
    return {Verdict::Failed, std::move(expected), std::move(found)};
}
inline Outcome verdict(bool ok, std::string expected, std::string found) {
    return {ok ? Verdict::Passed : Verdict::Failed, std::move(expected), std::move(found)};
}

// One run of a script: the driver (a new one after each restart), the trace and the record.
class ScriptRun {
public:
    ScriptRun(const Script& script, const Options& options, const RunHooks& hooks,
              RunResult& result, TraceWriter& trace)
        : script_(script),
          options_(options),
          keepEvents_(hooks.keepEvents),
          frameHook_(hooks.frame),
          eventHook_(hooks.event),
          keepRecord_(hooks.record),
          result_(result),
          trace_(trace),
          recorder_(script.fileName, options.report || hooks.fullRecord || hooks.keepEvents
                                         ? RecordDetail::Full
                                     : !options.junitPath.empty() ? RecordDetail::Checks
                                                                  : RecordDetail::Counts),
          watch_(script) {
        recorder_.reserveSteps(script.commands.size());
        driverOptions_.storePath = result.storePath;
        driverOptions_.assetsDir = options.assetsDir;
        driverOptions_.seed = options.seed;
    }
    ~ScriptRun() { stopDriver(); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // A fresh process on the settings file. False with a message.
    bool startDriver(std::string* error);
    Outcome execute(const ScriptCommand& c);
    // The command's outcome, or a failure when a frame it played broke the rules that
    // check-rules turned on (told once, on the command during which it happened).
    Outcome keptRules(Outcome o);
    // Writes the verdict into the trace and the counts; tells failures on `messages`.
    void conclude(const ScriptCommand& c, const Outcome& o, std::ostream* messages);
    RunRecorder& recorder() { return recorder_; }
    // What the checks look back at (a serve session adds the texts and sounds it is asked about).
    Watch& watch() { return watch_; }
    Driver& driver() { return *driver_; }
    // Ends the run: the end event, the record and the events kept.
    void finish();

    // The movie that follows the run's frames (null: none); before startDriver().
    void film(Movie* movie) { movie_ = movie; }
    // False with the movie's error when it could not be finished.
    [[nodiscard]] bool movieDone(std::string* error) const {
        *error = movieError_;
        return movieError_.empty();
    }

private:
    void see(const Event& e) {
        if (movie_ != nullptr) {
            movie_->see(e);
        }
        // One line for both: the recorder folds the line the trace got.
        const std::string_view line = trace_.write(e);
        watch_.see(e);
        if (keepRecord_) {
            recorder_.event(e, line);
        }
        if (eventHook_) {
            eventHook_(e);
        }
    }
    void stopDriver();
    Outcome tapNode(const ScriptCommand& c);
    // The node `selector` picks on the screen (its [N]-th match), free to touch unless `force`:
    // no button on top takes the touch first and a button takes touches now. Null with the
    // failed outcome in *refused.
    // `verb` names the command in the hint ("taps": "--force taps anyway").
    const engine::Node* touchTarget(const Selector& selector, bool force, const char* verb,
                                    Outcome* refused) const;
    // A failed outcome when the game's input is off and `c` is not forced; none when it may go.
    Outcome inputRefused(const ScriptCommand& c, const char* what) const;
    std::string inputOffText() const;
    Outcome dragNode(const ScriptCommand& c);
    Outcome rub(const ScriptCommand& c);
    Outcome expectShot(const ScriptCommand& c);
    Outcome store(const ScriptCommand& c);
    void host(const ScriptCommand& c);
    // Why the command's output file must not be written; "" when it may.
    std::string outputRefused(const ScriptCommand& c) const;
    Outcome shot(const ScriptCommand& c);
    Outcome dump(const ScriptCommand& c);
    Outcome expectKey(const ScriptCommand& c);
    Outcome expectNode(const ScriptCommand& c);
    Outcome expectCount(const ScriptCommand& c);
    Outcome expectHost(const ScriptCommand& c);
    Outcome expectVolume(const ScriptCommand& c);
    // Steps frames until `holds` or the command's timeout; `expected` and `seen` describe it.
    Outcome waitUntil(const ScriptCommand& c, const std::function<bool()>& holds,
                      const std::string& expected, const std::function<std::string()>& seen);
    Outcome restart();
    Outcome checkRules(const ScriptCommand& c);
    // The driver's frame hook: the run's own, then the rules of check-rules.
    void installFrameHook();
    // The nodes of the running scene that `c`'s selector matches, in draw order.
    std::vector<const engine::Node*> matches(const ScriptCommand& c) const;
    // The matches on the screen.
    std::vector<const engine::Node*> onScreen(const ScriptCommand& c) const;
    // How many there are, counted without a list (a wait asks on every frame).
    size_t countOnScreen(const ScriptCommand& c) const;
    std::string whatMatches(const ScriptCommand& c) const;

    const Script& script_;
    const Options& options_;
    bool keepEvents_;
    std::function<void(Driver&)> frameHook_;
    std::function<void(const Event&)> eventHook_;
    bool keepRecord_;
    RunResult& result_;
    TraceWriter& trace_;
    ShotWriter shots_;
    RunRecorder recorder_;
    Watch watch_;
    DriverOptions driverOptions_;
    std::unique_ptr<Driver> driver_;
    Movie* movie_ = nullptr;
    std::string movieError_;
    std::vector<const ScriptCommand*> hostSetup_;  // host lines, applied again after a restart
    std::unique_ptr<monkey::Invariants> rules_;    // check-rules: every frame from then on
    monkey::Limits rulesLimits_;
    bool rulesTold_ = false;
    size_t earlierEvents_ = 0;  // events of the processes before a restart
};

}  // namespace player
