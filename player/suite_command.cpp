/*
 * Turns the parsed command line into SuiteOptions and hands it to runSuite, whose exit code it
 * returns. Options that concern every script are written back into words for the children, while
 * output paths are left for runSuite to make per script. Bad requests end with 2 before anything
 * runs.
 */
#include <filesystem>

#include "player/commands.h"
#include "player/names.h"
#include "player/number_text.h"
#include "player/suite.h"

namespace player {

namespace fs = std::filesystem;

namespace {

// The program itself, for the processes of a suite.
std::string selfProgram() {
    std::error_code ec;
    // Linux keeps a link here to the running executable, so the children run the same program.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("vellumire") : self.string();
}

}  // namespace

int runSuiteCommand(const CommandLine& cl, const Console& console) {
    const Options& o = cl.options;
    // Each script runs on a fresh settings file and trace of its own.
    if (!o.storePath.empty() || !o.tracePath.empty()) {
        console.err << "vellumire: a suite runs each script on its own settings file and trace "
                       "(in DIR/SCRIPT/): --store and --trace are for one script\n";
        return 2;
    }
    SuiteOptions suite;
    std::string error;
    if (!expandSuiteScripts(cl.scriptPaths, &suite.scripts, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    suite.program = selfProgram();
    suite.jobs = cl.options.jobs > 0 ? cl.options.jobs : 1;
    suite.outDir = o.outDir;
    suite.report = o.report;
    suite.junitPath = o.junitPath;
    // Only whether a movie was asked for is passed on; each script gets a file in its own folder.
    suite.movie = !o.moviePath.empty();
    std::vector<std::string>& a = suite.args;
    a.insert(a.end(), {"--seed", std::to_string(o.seed), "--scale", numberText(o.scale),
                       "--movie-fps", std::to_string(o.movieFps)});
    // Passed only when set, which leaves the child its own default.
    if (o.movieScale > 0) {
        a.insert(a.end(), {"--movie-scale", numberText(o.movieScale)});
    }
    if (!o.assetsDir.empty()) {
        // An absolute path means the same whatever folder it is read from.
        a.insert(a.end(), {"--assets", fs::absolute(o.assetsDir).string()});
    }
    if (o.keepGoing) {
        a.emplace_back("--keep-going");
    }
    if (!o.baselineDir.empty()) {
        a.insert(a.end(), {"--baseline", fs::absolute(o.baselineDir).string()});
    }
    if (o.updateBaseline) {
        a.emplace_back("--update-baseline");
    }
    return runSuite(suite, console.out, console.err);
}

}  // namespace player
