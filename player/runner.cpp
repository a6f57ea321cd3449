/*
 * Plays a parsed script from its first command to its last and fills one RunResult on the way.
 * Outputs are opened first, with the script's shots and dumps in the check, then the driver is
 * started; a failure in either ends the run with exit code 2 before a command runs. Each command
 * then passes through ScriptRun between beginStep and endStep, and its verdict decides whether the
 * following ones are executed or only recorded as skipped. The trace and then the movie are closed
 * after run.finish(), and the exit code of the checks is set last.
 */
#include "player/runner.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "player/console.h"
#include "player/script_run.h"

namespace player {

RunResult runScript(const Script& script, const Options& options, const RunHooks& hooks) {
    const auto wallStart = std::chrono::steady_clock::now();
    RunResult result;
    result.tracePath = tracePathOf(options);
    result.storePath = storePathOf(options);
    // Serves the failures after the last command as well: a trace that fails to close gives 2 even
    // when checks failed, and only `ran` tells it from a run that never began.
    const auto cannotStart = [&](const std::string& error) {
        result.exitCode = 2;
        result.error = error;
        return result;
    };
    // The shots and dumps of the script are outputs too: no other output may be one of them.
    std::vector<OutputFile> later = hooks.later;
    for (const ScriptCommand& c : script.commands) {
        if (c.kind == CommandKind::Shot || c.kind == CommandKind::Dump) {
            later.push_back({c.kind == CommandKind::Shot ? "the shot " : "the dump ",
                             (std::filesystem::path(options.outDir) / c.name).string(), true});
        }
    }
    RunOutputs outputs;
    std::string error;
    if (!outputs.open(options, StoreStart::Fresh, later, &error)) {
        return cannotStart(error);
    }
    ScriptRun run(script, options, hooks, result, outputs.trace());
    run.film(outputs.movie());
    if (!run.startDriver(&error)) {
        return cannotStart(error);
    }

    bool stopped = false;
    for (size_t i = 0; i < script.commands.size(); ++i) {
        const ScriptCommand& c = script.commands[i];
        if (hooks.progress) {
            hooks.progress(i, script.commands.size(), c);
        }
        if (stopped) {
            run.recorder().skipped(c.line, c.text, isCheck(c.kind));
            ++result.skipped;
            continue;
        }
        run.recorder().beginStep(c.line, c.text, isCheck(c.kind));
        const Outcome o = run.keptRules(run.execute(c));
        run.conclude(c, o, hooks.messages);
        run.recorder().endStep(o.verdict, o.expected, o.found);
        stopped = o.verdict == Verdict::Failed && !options.keepGoing;
    }
    // A failure on the last command leaves skipped at 0, and then there is nothing to tell.
    if (stopped && result.skipped > 0 && hooks.messages != nullptr) {
        *hooks.messages << printable(script.fileName) << ": stopped at the first failure; "
                        << result.skipped << " lines not run (--keep-going runs on)\n";
    }
    if (hooks.end) {
        hooks.end(run.driver());
    }
    run.finish();
    result.record.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.ran = true;
    if (!outputs.trace().close(&error)) {
        return cannotStart(error);
    }
    if (!run.movieDone(&error)) {
        return cannotStart(error);
    }
    result.exitCode = result.expectsFailed > 0 ? 1 : 0;
    return result;
}

}  // namespace player
