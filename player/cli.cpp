#include "player/cli.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "player/render.h"
#include "player/report_page.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/text_file.h"
#include "player/tour_runner.h"
#include "player/window.h"

#ifndef VELLUMIRE_VERSION
#define VELLUMIRE_VERSION "0.0.0"
#endif

namespace player {

namespace fs = std::filesystem;

namespace {

using Setter = bool (*)(const std::string& value, CommandLine* cl, std::string* error);

bool setText(const std::string& value, std::string* field, const char* name, std::string* error) {
    if (value.empty()) {
        *error = std::string(name) + " must not be empty";
        return false;
    }
    *field = value;
    return true;
}

bool setSeed(const std::string& value, CommandLine* cl, std::string* error) {
    uint64_t v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end ||
        v > std::numeric_limits<uint32_t>::max()) {
        *error = "--seed takes a whole number from 0 to 4294967295, not '" + value + "'";
        return false;
    }
    cl->options.seed = static_cast<uint32_t>(v);
    return true;
}

bool setScale(const std::string& value, CommandLine* cl, std::string* error) {
    double v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < kMinCliScale ||
        v > kMaxScale) {
        std::ostringstream os;
        os << "--scale takes a number from " << kMinCliScale << " to " << kMaxScale << ", not '"
           << value << "'";
        *error = os.str();
        return false;
    }
    cl->options.scale = v;
    return true;
}

bool setExitAfterFrames(const std::string& value, CommandLine* cl, std::string* error) {
    int64_t v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || v < 0) {
        *error = "--exit-after-frames takes a whole number of frames, not '" + value + "'";
        return false;
    }
    cl->options.exitAfterFrames = v;
    return true;
}

// Which command an option belongs to.
enum class OptionFor { Any, Run, Play };

struct OptionSpec {
    const char* name;
    Setter set;
    OptionFor only;
    bool isFlag = false;  // takes no value
};

constexpr OptionSpec kOptions[] = {
    {"--out",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.outDir, "--out", e);
     },
     OptionFor::Any},
    {"--trace",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.tracePath, "--trace", e);
     },
     OptionFor::Any},
    {"--store",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         cl->storeGiven = true;
         return setText(v, &cl->options.storePath, "--store", e);
     },
     OptionFor::Any},
    {"--assets",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.assetsDir, "--assets", e);
     },
     OptionFor::Any},
    {"--seed", setSeed, OptionFor::Any},
    {"--scale", setScale, OptionFor::Any},
    {"--record",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.recordPath, "--record", e);
     },
     OptionFor::Play},
    {"--exit-after-frames", setExitAfterFrames, OptionFor::Play},
    {"--keep-going",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.keepGoing = true;
         return true;
     },
     OptionFor::Run, true},
    {"--report",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.report = true;
         return true;
     },
     OptionFor::Run, true},
    {"--junit",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.junitPath, "--junit", e);
     },
     OptionFor::Run},
};

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& o : kOptions) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

bool parseOptions(const std::vector<std::string>& args, size_t i, CommandLine* cl,
                  std::string* error) {
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            cl->mode = Mode::Help;
            return true;
        }
        if (arg == "--version") {
            cl->mode = Mode::Version;
            return true;
        }
        if (arg.rfind("--", 0) != 0) {
            *error = "unexpected argument '" + arg + "'";
            return false;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const OptionSpec* spec = findOption(name);
        if (spec == nullptr) {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (spec->only == OptionFor::Play && cl->mode != Mode::Play) {
            *error = name + " is only for 'vellumire play'";
            return false;
        }
        if (spec->only == OptionFor::Run && cl->mode != Mode::Run) {
            *error = name + " is only for 'vellumire run'";
            return false;
        }
        std::string value;
        if (spec->isFlag) {
            if (eq != std::string::npos) {
                *error = name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            *error = name + " needs a value";
            return false;
        }
        if (!spec->set(value, cl, error)) {
            return false;
        }
    }
    return true;
}

int runScriptFile(const CommandLine& cl, const Console& console) {
    std::string text;
    std::string error;
    if (!readTextFile(cl.scriptPath, "the script ", &text, &error)) {
        console.err << "vellumire: " << error << "\n";
        return 2;
    }
    const ParseResult parsed = parseScript(text, cl.scriptPath);
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << e << "\n";
        }
        return 2;
    }
    RunHooks hooks;
    hooks.messages = &console.err;
    const RunResult result = runScript(parsed.script, cl.options, hooks);
    if (result.exitCode == 2) {
        console.err << "vellumire: " << result.error << "\n";
        return 2;
    }
    std::ostream& summary = result.tracePath == "-" ? console.err : console.out;
    summary << cl.scriptPath << ": " << parsed.script.commands.size() << " commands, "
            << result.expectsHeld << " expects held, " << result.expectsFailed << " failed";
    if (result.skipped > 0) {
        summary << ", " << result.skipped << " not run";
    }
    summary << "; trace: " << (result.tracePath == "-" ? "standard output" : result.tracePath)
            << "\n";
    if (cl.options.report) {
        const std::string page = (fs::path(cl.options.outDir) / "report.html").string();
        ReportPage report;
        report.title = cl.scriptPath;
        report.tracePath = result.tracePath == "-" ? "standard output" : result.tracePath;
        if (!writeReportPage(cl.options.outDir, report, result.record, page, &error)) {
            console.err << "vellumire: " << error << "\n";
            return 2;
        }
        summary << "report: " << page << "\n";
    }
    if (!cl.options.junitPath.empty()) {
        if (!writeJunit(result.record, cl.options.junitPath, &error)) {
            console.err << "vellumire: " << error << "\n";
            return 2;
        }
        summary << "JUnit result: " << cl.options.junitPath << "\n";
    }
    return result.exitCode;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
    CommandLine cl;
    size_t i = 0;
    if (!args.empty() && args[0] == "run") {
        cl.mode = Mode::Run;
        // "run -- FILE": a script whose name starts with a dash.
        const bool dashes = args.size() >= 3 && args[1] == "--" && !args[2].empty();
        if (!dashes && (args.size() < 2 || args[1].rfind("--", 0) == 0 || args[1].empty())) {
            if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
                out->mode = Mode::Help;
                return true;
            }
            *error = "'run' needs a script file";
            return false;
        }
        cl.scriptPath = dashes ? args[2] : args[1];
        i = dashes ? 3 : 2;
    } else if (!args.empty() && args[0] == "play") {
        cl.mode = Mode::Play;
        i = 1;
    } else if (!args.empty() && args[0].rfind('-', 0) != 0) {
        *error = "unknown command '" + args[0] + "'";
        return false;
    }
    if (!parseOptions(args, i, &cl, error)) {
        return false;
    }
    *out = std::move(cl);
    return true;
}

std::string versionText() {
    return std::string("vellumire ") + VELLUMIRE_VERSION + "\n";
}

std::string helpText() {
    return R"(usage:
  vellumire                     run the built-in demo tour headless; writes ./vellumire-out/
  vellumire run SCRIPT [opts]   run a script headless (run -- SCRIPT for a name starting with -)
  vellumire play [opts]         open a window and play with the mouse (needs a display)
  vellumire --help | --version
options:
  --out DIR        where traces, dumps and shots go (default ./vellumire-out)
  --trace FILE     the trace (default DIR/trace.jsonl); '-' for standard output
  --store FILE     the settings file, kept from run to run (default: a fresh DIR/settings.txt)
  --assets DIR     real art that overrides the placeholder pack name by name
  --seed N         seed of the random source (default 1)
  --scale F        size of shots and of the window relative to 768 x 1024 (default 0.5)
  --keep-going     run only: go on after a failed check or wait
  --report         run only: write DIR/report.html
  --junit FILE     run only: write a JUnit XML result
  --record FILE    play only: write what is played as a script, command by command
  --exit-after-frames N   play only: close the window by itself after N frames
script commands (one a line, '#' starts a comment, "quoted words" may hold spaces; points are
engine points of the 768 x 1024 design space, origin bottom left):
  seed N | store-int KEY N | store-bool KEY true|false            before launch
  host METHOD SIG present|absent | host METHOD SIG answer V       before launch
  launch | restart | goto CLASS | wait SECONDS | frames N
  down [ID] X Y | move [ID] X Y | up [ID] X Y | tap X Y | drag X1 Y1 X2 Y2 STEPS
  tap SELECTOR [--force] | tap-image NAME [N] [--force]
  back | background | foreground | reward [thread]
  shot FILE.png | dump FILE.json                                   inside DIR
  wait-for SELECTOR [visible|gone] [TIMEOUT] | wait-scene CLASS [TIMEOUT]
  wait-log [~] "TEXT" [TIMEOUT]                                    TIMEOUT: seconds, default 10
  expect SELECTOR PROPERTY OP VALUE | expect-count SELECTOR N
  expect-host METHOD [N] | expect-sound FILE | expect-volume music|effects VALUE
  expect-scene NAME | expect-log [~] "TEXT" | expect-key KEY VALUE
selectors: IMAGE or "GLOB*.png", CLASS or class=GLOB, tag=N, text="TEXT", each with [N]
A failed check or wait stops the script (unless --keep-going); so does a tap whose node is not
on the screen or is covered by a button that takes the touch first, and a shot or dump that
cannot be written. See docs/player.md.
exit status:
  0  the script ran to its end and every check held
  1  a check, a wait or a command failed (the messages and the trace say which)
  2  a bad command line or a bad script (nothing runs), or the output could not be written
)";
}

int runCli(const std::vector<std::string>& args, const Console& console) {
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(args, &cl, &error)) {
        console.err << "vellumire: " << error << "\n"
                    << "try 'vellumire --help'\n";
        return 2;
    }
    switch (cl.mode) {
        case Mode::Help:
            console.out << helpText();
            return 0;
        case Mode::Version:
            console.out << versionText();
            return 0;
        case Mode::Run:
            return runScriptFile(cl, console);
        case Mode::Play:
            return runPlay(cl.options);
        case Mode::Tour:
            return runDemoTour(cl.options, cl.storeGiven, console);
    }
    return 2;
}

}  // namespace player
