/*
 * Runs the script built into the program as one tour and reports on it. The order matters: the
 * script is parsed, the output folder locked, the script run, and then the contact sheet and the
 * report page are made from the run's result. Whatever prevents a step gives exit status 2 and a
 * message on the error stream, while a run that got through passes on its own exit code after the
 * summary.
 */
#include "player/tour_runner.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_lock.h"
#include "player/console.h"
#include "player/report_page.h"
#include "player/run_outputs.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/tour_report.h"

namespace player {

namespace fs = std::filesystem;

namespace {

constexpr size_t kProgressWidth = 78;

// Keeps the first occurrence of each name in its original order, so a, b, a gives a, b. The search
// is quadratic, which suits short lists.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
        bool seen = false;
        for (const std::string& o : out) {
            seen = seen || o == n;
        }
        if (!seen) {
            out.push_back(n);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + n;
    }
    return out;
}

// The screen count is of distinct names, so a scene that was entered twice counts once.
void printSummary(std::ostream& os, const RunResult& r, const Options& options,
                  const std::string& sheet, const std::string& report) {
    const std::vector<std::string> scenes = distinct(r.scenes);
    os << "Demo tour: " << scenes.size() << " screens visited (" << printable(joined(scenes))
       << ")\n"
       << "  shots: " << r.shots.size() << ", expects: " << r.expectsHeld << " held, "
       << r.expectsFailed << " failed\n"
       << "  output folder: " << printable(options.outDir) << "\n"
       << "  trace:         " << (r.tracePath == "-" ? "standard output" : printable(r.tracePath))
       << "\n"
       << "  contact sheet: " << printable(sheet) << "\n"
       << (r.moviePath.empty() ? "" : "  movie:         " + printable(r.moviePath) + "\n")
       << "  report:        " << printable(report) << "\n";
}

}  // namespace

int runDemoTour(const Options& options, const Console& console) {
    const std::string_view text = demoTourText();
    if (text.empty()) {
        console.err << "vellumire: the demo tour is not built into this program\n";
        return 2;
    }
    const ParseResult parsed = parseScript(text, "demo_tour.txt");
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << printable(e) << "\n";
        }
        return 2;
    }
    const std::string sheet = (fs::path(options.outDir) / "tour.png").string();
    const std::string report = reportPathOf(options);
    // The output folder stays locked until the contact sheet and the report are written too.
    engine::FileLock folder;
    std::string folderError;
    if (!lockOutputFolder(options.outDir, &folder, &folderError)) {
        console.err << "vellumire: " << printable(folderError) << "\n";
        return 2;
    }

    // With "-" the trace lines take standard output, so the summary moves to the error stream and
    // the progress line is turned off; otherwise they would mix with the JSON.
    const bool traceOnStdout = tracePathOf(options) == "-";
    std::ostream& summary = traceOnStdout ? console.err : console.out;
    const bool showProgress = console.outIsTerminal && !traceOnStdout;
    RunHooks hooks;
    hooks.messages = &console.err;
    if (showProgress) {
        // The index counts from zero, so command 0 of 12 shows as "[1/12] ". The console is
        // captured by reference, so this hook must not outlive the call.
        hooks.progress = [&console](size_t i, size_t n, const ScriptCommand& c) {
            // Appended piece by piece: a literal + std::string&& chain trips GCC 12's false
            // -Wrestrict at -O3.
            std::string line = "[";
            line += std::to_string(i + 1);
            line += '/';
            line += std::to_string(n);
            line += "] ";
            line += c.text;
            // Cuts a long line and pads a short one: "[1/12] wait" has 11 characters and gets 67
            // spaces. The padding wipes what a longer line before it left on the terminal.
            line.resize(kProgressWidth, ' ');
            console.out << "\r" << line << std::flush;
        };
    }
    // The sheet is written only after the run, so its path is handed to runScript beforehand.
    hooks.later.push_back({"the contact sheet ", sheet});
    // The caller's options are const, so the forced report and the movie path go into a copy,
    // which both runScript and writeRunReports must get.
    Options tourOptions = options;
    tourOptions.report = true;
    if (options.tourMovie) {
        tourOptions.moviePath = (fs::path(options.outDir) / "tour.mp4").string();
    }
    const RunResult result = runScript(parsed.script, tourOptions, hooks);
    if (showProgress) {
        // Blanks the progress line before an error or the summary is printed over it.
        console.out << "\r" << std::string(kProgressWidth, ' ') << "\r" << std::flush;
    }
    // Only status 2 ends here. A run with failed expects (status 1) still gets its sheet, report
    // and summary.
    if (result.exitCode == 2) {
        console.err << "vellumire: " << printable(result.error) << "\n";
        return 2;
    }

    std::string error;
    ReportPage page;
    page.title = "Vellumire tour";
    page.tracePath = result.tracePath;
    if (!result.moviePath.empty()) {
        page.media.push_back({ReportMedia::Kind::Video, "tour.mp4", "the whole tour"});
    }
    page.media.push_back({ReportMedia::Kind::Image, "tour.png", "contact sheet of the shots"});
    std::vector<std::string> written;
    if (!writeContactSheet(options.outDir, result.shots, sheet, &error) ||
        !writeRunReports(tourOptions, page, result.record, &written, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    printSummary(summary, result, options, sheet, report);
    return result.exitCode;
}

}  // namespace player
