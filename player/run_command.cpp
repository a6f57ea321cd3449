/*
 * Takes one script from its file to an exit status. The script is read, parsed and checked first,
 * then the output folder is locked, the script run, a summary printed and the reports written.
 * Whatever stops it before the run ends it with status 2 and a message on the error stream.
 */
#include "player/run_command.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/file_lock.h"

#include "player/report_page.h"
#include "player/run_outputs.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/text_file.h"

namespace player {

namespace fs = std::filesystem;

int runScriptFile(const std::string& scriptPath, const Options& options, const Console& console) {
    std::string text;
    std::string error;
    if (!readTextFile(scriptPath, "the script ", &text, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    const ParseResult parsed = parseScript(text, scriptPath);
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << printable(e) << "\n";
        }
        return 2;
    }
    // Checked before the folder is locked, since locking creates it: a script that cannot be
    // judged leaves no output folder behind.
    if (options.baselineDir.empty()) {
        for (const ScriptCommand& c : parsed.script.commands) {
            if (c.kind == CommandKind::ExpectShot) {
                console.err << printable(scriptPath) << ":" << c.line
                            << ": expect-shot needs a baseline folder: --baseline DIR\n";
                return 2;
            }
        }
    }
    // The output folder stays locked until the report and the JUnit result are written too.
    engine::FileLock folder;
    if (!lockOutputFolder(options.outDir, &folder, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    RunHooks hooks;
    hooks.messages = &console.err;
    const RunResult result = runScript(parsed.script, options, hooks);
    // Status 2 without a run leaves nothing to report. With a run, the record is still used below
    // and the error told at the end.
    if (result.exitCode == 2 && !result.ran) {
        console.err << "vellumire: " << printable(result.error) << "\n";
        return 2;
    }
    // When the trace goes to standard output, the summary moves to the error stream so that the
    // two do not mix.
    std::ostream& summary = result.tracePath == "-" ? console.err : console.out;
    summary << printable(scriptPath) << ": " << parsed.script.commands.size() << " commands, "
            << result.expectsHeld << " expects held, " << result.expectsFailed << " failed";
    if (result.skipped > 0) {
        summary << ", " << result.skipped << " not run";
    }
    summary << "; trace: "
            << (result.tracePath == "-" ? "standard output" : printable(result.tracePath)) << "\n";
    if (!result.moviePath.empty()) {
        summary << "movie: " << printable(result.moviePath) << " (" << result.movieFrames
                << " frames)\n";
    }
    ReportPage report;
    report.title = scriptPath;
    report.tracePath = result.tracePath == "-" ? "standard output" : result.tracePath;
    if (!result.moviePath.empty()) {
        std::error_code absoluteError;
        // Made absolute because the page joins media names onto the output folder; an absolute
        // name replaces the folder in that join.
        report.media.push_back({ReportMedia::Kind::Video,
                                fs::absolute(result.moviePath, absoluteError).string(),
                                "the run's movie"});
    }
    std::vector<std::string> written;
    const bool reported = writeRunReports(options, report, result.record, &written, &error);
    // Told before the result is looked at: if the JUnit result fails after the report succeeded,
    // the report is still named.
    for (const std::string& line : written) {
        summary << printable(line) << "\n";
    }
    if (!reported) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    // A run whose trace or movie could not be written still leaves its report and JUnit result.
    if (result.exitCode == 2) {
        console.err << "vellumire: " << printable(result.error) << "\n";
    }
    return result.exitCode;
}

}  // namespace player
