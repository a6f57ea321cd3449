#include "player/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "player/movie.h"
#include "player/render.h"
#include "player/report_page.h"
#include "player/run_outputs.h"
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

bool readScale(const std::string& value, const char* name, double* out, std::string* error) {
    double v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < kMinCliScale ||
        v > kMaxScale) {
        std::ostringstream os;
        os << name << " takes a number from " << kMinCliScale << " to " << kMaxScale << ", not '"
           << value << "'";
        *error = os.str();
        return false;
    }
    *out = v;
    return true;
}

bool setScale(const std::string& value, CommandLine* cl, std::string* error) {
    return readScale(value, "--scale", &cl->options.scale, error);
}

bool setMovieScale(const std::string& value, CommandLine* cl, std::string* error) {
    return readScale(value, "--movie-scale", &cl->options.movieScale, error);
}

bool setMovieFps(const std::string& value, CommandLine* cl, std::string* error) {
    int v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || v < 1 || v > kMaxMovieFps) {
        *error = "--movie-fps takes a whole number from 1 to " + std::to_string(kMaxMovieFps) +
                 ", not '" + value + "'";
        return false;
    }
    cl->options.movieFps = v;
    return true;
}

bool setMovie(const std::string& value, CommandLine* cl, std::string* error) {
    MovieFormat format = MovieFormat::Mp4;
    if (!value.empty() && !movieFormatOf(value, &format)) {
        *error = "--movie writes a .mp4 or .webm file, not '" + value + "'";
        return false;
    }
    return setText(value, &cl->options.moviePath, "--movie", error);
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
enum class OptionFor { Any, Run, Play, RunOrPlay };

struct OptionSpec {
    const char* name;
    Setter set;
    OptionFor only;
    const char* value;  // what its value is, for the help; null for a flag (takes no value)
    const char* help;
    bool isFlag() const { return value == nullptr; }
};

constexpr OptionSpec kOptions[] = {
    {"--out",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.outDir, "--out", e);
     },
     OptionFor::Any, "DIR", "where traces, dumps and shots go (default ./vellumire-out)"},
    {"--trace",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.tracePath, "--trace", e);
     },
     OptionFor::Any, "FILE", "the trace (default DIR/trace.jsonl); '-' for standard output"},
    {"--store",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.storePath, "--store", e);
     },
     OptionFor::Any, "FILE",
     "the settings file, kept from run to run (default: a fresh DIR/settings.txt)"},
    {"--assets",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.assetsDir, "--assets", e);
     },
     OptionFor::Any, "DIR", "real art that overrides the placeholder pack name by name"},
    {"--seed", setSeed, OptionFor::Any, "N", "seed of the random source (default 1)"},
    {"--scale", setScale, OptionFor::Any, "F",
     "size of shots and of the window relative to 768 x 1024 (default 0.5)"},
    {"--record",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.recordPath, "--record", e);
     },
     OptionFor::Play, "FILE", "write what is played as a script, command by command"},
    {"--exit-after-frames", setExitAfterFrames, OptionFor::Play, "N",
     "close the window by itself after N frames"},
    {"--movie", setMovie, OptionFor::RunOrPlay, "FILE",
     "a movie of every frame on the game's clock, FILE.mp4 (H.264) or FILE.webm (VP9)"},
    {"--movie-fps", setMovieFps, OptionFor::Any, "N",
     "frames a second of the movie, 1 to 60 (default 30)"},
    {"--movie-scale", setMovieScale, OptionFor::Any, "F",
     "size of the movie relative to 768 x 1024 (default: --scale)"},
    {"--no-movie",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.tourMovie = false;
         return true;
     },
     OptionFor::Any, nullptr, "the demo tour without its movie (DIR/tour.mp4)"},
    {"--keep-going",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.keepGoing = true;
         return true;
     },
     OptionFor::Run, nullptr, "go on after a failed check or wait"},
    {"--report",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.report = true;
         return true;
     },
     OptionFor::Run, nullptr, "write DIR/report.html"},
    {"--junit",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.junitPath, "--junit", e);
     },
     OptionFor::Run, "FILE", "write a JUnit XML result"},
};

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& o : kOptions) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

const char* onlyFor(OptionFor only) {
    switch (only) {
        case OptionFor::Play:
            return "'vellumire play'";
        case OptionFor::RunOrPlay:
            return "'vellumire run' and 'vellumire play'";
        default:
            return "'vellumire run'";
    }
}

// The parser's complaint about words it did not take, in the player's words.
std::string extraWords(const std::string& word, bool subcommand) {
    if (word.rfind("--", 0) == 0) {
        const std::string name = word.substr(0, word.find('='));
        if (const OptionSpec* spec = findOption(name)) {
            return name + " is only for " + onlyFor(spec->only);
        }
        return "unknown option '" + name + "'";
    }
    if (!subcommand) {
        return "unknown command '" + word + "'";
    }
    return "unexpected argument '" + word + "'";
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
    CommandLine cl;
    CLI::App app{"The Vellumire desktop player: the demo tour, scripts and a play window.",
                 "vellumire"};
    app.set_help_flag("-h,--help", "this help");
    app.set_version_flag("--version", VELLUMIRE_VERSION);
    app.fallthrough();
    app.require_subcommand(0, 1);
    app.footer("Script commands, the trace and the report: docs/player.md");
    CLI::App* run = app.add_subcommand("run", "run a script headless");
    CLI::App* play = app.add_subcommand("play", "open a window and play with the mouse");
    for (CLI::App* sub : {run, play}) {
        sub->set_help_flag("-h,--help", "this help");
        sub->footer(
            "Options of every command: --out, --trace, --store, --assets, --seed, "
            "--scale (vellumire --help)");
    }
    run->add_option("SCRIPT", cl.scriptPath,
                    "the script file (run -- SCRIPT for a name "
                    "starting with -)")
        ->required()
        ->type_name("");
    // Each option's value goes through its setter, which checks it and says what is wrong.
    std::string setError;
    for (const OptionSpec& spec : kOptions) {
        std::vector<CLI::App*> owners;
        if (spec.only == OptionFor::Run || spec.only == OptionFor::RunOrPlay) {
            owners.push_back(run);
        }
        if (spec.only == OptionFor::Play || spec.only == OptionFor::RunOrPlay) {
            owners.push_back(play);
        }
        if (spec.only == OptionFor::Any) {
            owners.push_back(&app);
        }
        const auto set = [&cl, &setError, &spec](const std::string& value) {
            if (!spec.set(value, &cl, &setError)) {
                throw CLI::ValidationError(setError);
            }
        };
        for (CLI::App* owner : owners) {
            if (spec.isFlag()) {
                owner
                    ->add_flag_callback(
                        spec.name, [set] { set(""); }, spec.help)
                    ->disable_flag_override();
            } else {
                owner->add_option_function<std::string>(spec.name, set, spec.help)
                    ->type_name(spec.value);
            }
        }
    }
    // The parser takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out->mode = Mode::Help;
        out->help = run->parsed() ? run->help() : play->parsed() ? play->help() : "";
        return true;
    } catch (const CLI::CallForVersion&) {
        out->mode = Mode::Version;
        return true;
    } catch (const CLI::ExtrasError&) {
        std::vector<std::string> extras = app.remaining(true);
        // An option among them says most; the parser lists the words last first.
        const auto option = std::find_if(extras.begin(), extras.end(), [](const std::string& w) {
            return w.rfind("--", 0) == 0;
        });
        const std::string word = option != extras.end() ? *option
                                 : extras.empty()       ? std::string("?")
                                                        : extras.back();
        *error = extraWords(word, run->parsed() || play->parsed());
        return false;
    } catch (const CLI::RequiredError&) {
        *error = "'run' needs a script file";
        return false;
    } catch (const CLI::ArgumentMismatch& e) {
        // The message starts with the option's name, with or without its dashes.
        const std::string what = e.what();
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : kOptions) {
            const std::string_view name = o.name;
            if (what.rfind(name, 0) == 0 || what.rfind(name.substr(2), 0) == 0) {
                spec = &o;
            }
        }
        *error = spec == nullptr ? what
                                 : std::string(spec->name) +
                                       (spec->isFlag() ? " takes no value" : " needs a value");
        return false;
    } catch (const CLI::ValidationError& e) {
        *error = e.what();
        return false;
    } catch (const CLI::ParseError& e) {
        *error = e.what();
        return false;
    }
    cl.mode = run->parsed() ? Mode::Run : play->parsed() ? Mode::Play : Mode::Tour;
    if (cl.mode != Mode::Tour && !cl.options.tourMovie) {
        *error = "--no-movie is only for the demo tour ('vellumire' without a command)";
        return false;
    }
    *out = std::move(cl);
    return true;
}

namespace {

int runScriptFile(const CommandLine& cl, const Console& console) {
    std::string text;
    std::string error;
    if (!readTextFile(cl.scriptPath, "the script ", &text, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    const ParseResult parsed = parseScript(text, cl.scriptPath);
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << printable(e) << "\n";
        }
        return 2;
    }
    RunHooks hooks;
    hooks.messages = &console.err;
    const RunResult result = runScript(parsed.script, cl.options, hooks);
    if (result.exitCode == 2) {
        console.err << "vellumire: " << printable(result.error) << "\n";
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
    if (!result.moviePath.empty()) {
        summary << "movie: " << result.moviePath << " (" << result.movieFrames << " frames)\n";
    }
    ReportPage report;
    report.title = cl.scriptPath;
    report.tracePath = result.tracePath == "-" ? "standard output" : result.tracePath;
    std::vector<std::string> written;
    const bool reported = writeRunReports(cl.options, report, result.record, &written, &error);
    for (const std::string& line : written) {
        summary << line << "\n";
    }
    if (!reported) {
        console.err << "vellumire: " << error << "\n";
        return 2;
    }
    return result.exitCode;
}

}  // namespace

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
  --movie FILE     run and play: a movie of every frame, FILE.mp4 (H.264) or FILE.webm (VP9),
                   on the game's clock, with the sounds as captions and the touches as dots
  --movie-fps N    frames a second of the movie, 1 to 60 (default 30)
  --movie-scale F  size of the movie relative to 768 x 1024 (default: --scale)
  --no-movie       the demo tour without its movie (DIR/tour.mp4)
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
        console.err << "vellumire: " << printable(error) << "\n"
                    << "try 'vellumire --help'\n";
        return 2;
    }
    switch (cl.mode) {
        case Mode::Help:
            console.out << (cl.help.empty() ? helpText() : cl.help);
            return 0;
        case Mode::Version:
            console.out << versionText();
            return 0;
        case Mode::Run:
            return runScriptFile(cl, console);
        case Mode::Play:
            return runPlay(cl.options);
        case Mode::Tour:
            return runDemoTour(cl.options, console);
    }
    return 2;
}

}  // namespace player
