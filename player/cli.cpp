#include "player/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "engine/layer.h"
#include "player/catalog.h"
#include "player/monkey_session.h"
#include "player/movie.h"
#include "player/names.h"
#include "player/node_list.h"
#include "player/number_text.h"
#include "player/render.h"
#include "player/report_page.h"
#include "player/run_outputs.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/suite.h"
#include "player/text_file.h"
#include "player/tour_runner.h"
#include "player/window.h"

#ifndef VELLUMIRE_VERSION
#define VELLUMIRE_VERSION "0.0.0"
#endif

namespace player {

namespace fs = std::filesystem;

namespace {

// The most scripts a suite runs at once.
constexpr int kMaxJobs = 64;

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

bool setJobs(const std::string& value, CommandLine* cl, std::string* error) {
    int v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || v < 1 || v > kMaxJobs) {
        *error = "-j takes a whole number of scripts at once, 1 to " + std::to_string(kMaxJobs) +
                 ", not '" + value + "'";
        return false;
    }
    cl->jobs = v;
    return true;
}

bool setListAt(const std::string& value, CommandLine* cl, std::string* error) {
    int64_t v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || v < 1) {
        *error = "--at takes a line number of the script (1 or more), not '" + value + "'";
        return false;
    }
    cl->listAt = v;
    return true;
}

bool setMonkeySeconds(const std::string& value, CommandLine* cl, std::string* error) {
    double v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v <= 0 ||
        v > kMaxWaitSeconds * 24) {
        *error = "--seconds takes the seconds of play, above 0 to " +
                 std::to_string(static_cast<int>(kMaxWaitSeconds * 24)) + ", not '" + value + "'";
        return false;
    }
    cl->monkeySeconds = v;
    return true;
}

// Which command an option belongs to. Any: every command (and the demo tour); Tour: the demo
// tour alone.
enum class OptionFor { Any, Run, Play, RunOrPlay, List, Monkey, Tour };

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
     OptionFor::Tour, nullptr, "the demo tour without its movie (DIR/tour.mp4)"},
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
    {"--jobs", setJobs, OptionFor::Run, "N", "a suite: run N scripts at once (-j N)"},
    {"--baseline",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->options.baselineDir, "--baseline", e);
     },
     OptionFor::Run, "DIR", "the pictures expect-shot compares with (DIR/NAME.png)"},
    {"--update-baseline",
     [](const std::string&, CommandLine* cl, std::string*) {
         cl->options.updateBaseline = true;
         return true;
     },
     OptionFor::Run, nullptr, "write each expect-shot's picture into the baseline folder"},
    {"--at", setListAt, OptionFor::List, "LINE",
     "list nodes: the nodes after the script's line LINE (default: its end)"},
    {"--seconds", setMonkeySeconds, OptionFor::Monkey, "S",
     "seconds of play on the game's clock (default 60)"},
    {"--screen",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->monkeyScreen, "--screen", e);
     },
     OptionFor::Monkey, "CLASS", "stay on this screen class (default: the front screens)"},
    {"--replay",
     [](const std::string& v, CommandLine* cl, std::string* e) {
         return setText(v, &cl->monkeyReplay, "--replay", e);
     },
     OptionFor::Monkey, "FILE", "replay a script with the monkey's rules checked every frame"},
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
        case OptionFor::List:
            return "'vellumire list nodes'";
        case OptionFor::Monkey:
            return "'vellumire monkey'";
        case OptionFor::Tour:
            return "the demo tour ('vellumire' without a command)";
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
        std::vector<std::string> names;
        for (const OptionSpec& o : kOptions) {
            names.emplace_back(o.name);
        }
        return "unknown option '" + name + "'" + suggestionText(name, names, {}, 0);
    }
    if (!subcommand) {
        return "unknown command '" + word + "'" +
               suggestionText(word, {"run", "play", "list", "monkey"});
    }
    return "unexpected argument '" + word + "'";
}

}  // namespace

const std::vector<std::string>& listTopics() {
    static const std::vector<std::string> topics{"screens", "nodes",  "host",
                                                 "keys",    "sounds", "images"};
    return topics;
}

namespace {

std::string joinedTopics() {
    std::string out;
    for (const std::string& t : listTopics()) {
        out += (out.empty() ? "" : ", ") + t;
    }
    return out;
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
    CLI::App* run = app.add_subcommand(
        "run", "run a script headless; several scripts (files or folders of *.txt) are a suite");
    CLI::App* play = app.add_subcommand("play", "open a window and play with the mouse");
    CLI::App* list = app.add_subcommand(
        "list", "list the names a script can use: screens, nodes, host, keys, sounds, images");
    CLI::App* monkey = app.add_subcommand(
        "monkey",
        "random play with the game's rules checked every frame; a broken rule is "
        "shrunk to a short script");
    for (CLI::App* sub : {run, play, list, monkey}) {
        sub->set_help_flag("-h,--help", "this help");
        sub->footer(
            "Script commands, the trace and the report: docs/player.md; how each screen "
            "is played: docs/activities.md");
    }
    run->add_option("SCRIPT", cl.scriptPaths,
                    "script files or folders (run -- SCRIPT for a name starting with -)")
        ->required()
        ->type_name("");
    list->add_option("WHAT", cl.listWhat, "screens, nodes, host, keys, sounds or images")
        ->required()
        ->type_name("");
    list->add_option("SCRIPT", cl.scriptPath, "list nodes: the script to run first")->type_name("");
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
        if (spec.only == OptionFor::List) {
            owners.push_back(list);
        }
        if (spec.only == OptionFor::Monkey) {
            owners.push_back(monkey);
        }
        // The options of every command are each command's too, so its help lists them all.
        if (spec.only == OptionFor::Any) {
            owners.insert(owners.end(), {&app, run, play, list, monkey});
        }
        if (spec.only == OptionFor::Tour) {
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
                const std::string names =
                    std::string(spec.name) == "--jobs" ? "-j,--jobs" : std::string(spec.name);
                owner->add_option_function<std::string>(names, set, spec.help)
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
        out->help = run->parsed()      ? run->help()
                    : play->parsed()   ? play->help()
                    : list->parsed()   ? list->help()
                    : monkey->parsed() ? monkey->help()
                                       : "";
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
        *error =
            extraWords(word, run->parsed() || play->parsed() || list->parsed() || monkey->parsed());
        return false;
    } catch (const CLI::RequiredError&) {
        *error = list->parsed() ? "'list' needs what to list: " + joinedTopics()
                                : std::string("'run' needs a script file");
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
    cl.mode = run->parsed()      ? Mode::Run
              : play->parsed()   ? Mode::Play
              : list->parsed()   ? Mode::List
              : monkey->parsed() ? Mode::Monkey
                                 : Mode::Tour;
    if (cl.mode != Mode::Tour && !cl.options.tourMovie) {
        *error = "--no-movie is only for the demo tour ('vellumire' without a command)";
        return false;
    }
    if (cl.mode == Mode::Run) {
        cl.scriptPath = cl.scriptPaths.front();
    }
    if (cl.mode == Mode::List) {
        const auto& topics = listTopics();
        if (std::find(topics.begin(), topics.end(), cl.listWhat) == topics.end()) {
            *error = "cannot list '" + cl.listWhat + "'" + suggestionText(cl.listWhat, topics);
            return false;
        }
        if ((cl.listWhat == "nodes") != !cl.scriptPath.empty()) {
            *error = cl.listWhat == "nodes"
                         ? "'list nodes' needs a script: the nodes on the screen at its end (or "
                           "after --at LINE)"
                         : "'list " + cl.listWhat + "' takes no script";
            return false;
        }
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
    if (cl.options.baselineDir.empty()) {
        for (const ScriptCommand& c : parsed.script.commands) {
            if (c.kind == CommandKind::ExpectShot) {
                console.err << printable(cl.scriptPath) << ":" << c.line
                            << ": expect-shot needs a baseline folder: --baseline DIR\n";
                return 2;
            }
        }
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
    if (!result.moviePath.empty()) {
        std::error_code ec;
        report.media.push_back({ReportMedia::Kind::Video,
                                fs::absolute(result.moviePath, ec).string(), "the run's movie"});
    }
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

// The program itself, for the processes of a suite.
std::string selfProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("vellumire") : self.string();
}

int runSuiteOf(const CommandLine& cl, const Console& console) {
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
    suite.jobs = cl.jobs > 0 ? cl.jobs : 1;
    suite.outDir = o.outDir;
    suite.report = o.report;
    suite.junitPath = o.junitPath;
    suite.movie = !o.moviePath.empty();
    std::vector<std::string>& a = suite.args;
    a.insert(a.end(), {"--seed", std::to_string(o.seed), "--scale", numberText(o.scale),
                       "--movie-fps", std::to_string(o.movieFps)});
    if (o.movieScale > 0) {
        a.insert(a.end(), {"--movie-scale", numberText(o.movieScale)});
    }
    if (!o.assetsDir.empty()) {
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

int runList(const CommandLine& cl, const Console& console) {
    const auto print = [&console](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            console.out << line << "\n";
        }
        return 0;
    };
    if (cl.listWhat == "screens") {
        return print(screenClassNames());
    }
    if (cl.listWhat == "host") {
        return print(hostMethodLines());
    }
    if (cl.listWhat == "keys") {
        return print(savedKeyNames());
    }
    if (cl.listWhat == "sounds") {
        return print(soundNames());
    }
    if (cl.listWhat == "images") {
        return print(imageNames());
    }
    // nodes: run the script (up to --at LINE), then list what is on the screen.
    std::string text, error;
    if (!readTextFile(cl.scriptPath, "the script ", &text, &error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    ParseResult parsed = parseScript(text, cl.scriptPath);
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) {
            console.err << printable(e) << "\n";
        }
        return 2;
    }
    if (cl.listAt > 0) {
        std::erase_if(parsed.script.commands,
                      [&cl](const ScriptCommand& c) { return c.line > cl.listAt; });
    }
    Options options = cl.options;
    options.report = false;
    options.junitPath.clear();
    options.moviePath.clear();
    std::ostringstream messages;
    RunHooks hooks;
    hooks.messages = &messages;
    std::string listing, scene;
    hooks.end = [&listing, &scene](Driver& d) {
        scene = d.sceneName();
        listing = d.scene() != nullptr ? nodeListingText(listNodes(*d.scene())) : "";
    };
    const RunResult result = runScript(parsed.script, options, hooks);
    if (result.exitCode == 2) {
        console.err << "vellumire: " << printable(result.error) << "\n";
        return 2;
    }
    console.err << messages.str();
    console.out << "# scene " << scene << ", after "
                << (cl.listAt > 0 ? "line " + std::to_string(cl.listAt) : std::string("the script"))
                << (result.exitCode != 0 ? " (it stopped at a failure)" : "")
                << "; [N] counts the matches on the screen\n";
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        console.out << printable(line) << "\n";
    }
    return result.exitCode;
}

int runMonkeyMode(const CommandLine& cl, const Console& console) {
    if (!cl.monkeyReplay.empty()) {
        std::string error;
        const std::string broken =
            replayMonkeyScript(cl.monkeyReplay, cl.options.outDir, {}, &error);
        if (!error.empty()) {
            console.err << "vellumire: " << printable(error) << "\n";
            return 2;
        }
        if (!broken.empty()) {
            console.out << printable(cl.monkeyReplay) << ": breaks a rule at " << printable(broken)
                        << "\n";
            return 1;
        }
        console.out << printable(cl.monkeyReplay) << ": every frame kept the rules\n";
        return 0;
    }
    MonkeyOptions m;
    m.seed = cl.options.seed;
    m.seconds = cl.monkeySeconds;
    m.screen = cl.monkeyScreen;
    m.outDir = cl.options.outDir;
    const MonkeyResult r = runMonkey(m);
    if (r.exitCode == 2) {
        console.err << "vellumire: " << printable(r.error) << "\n";
        return 2;
    }
    console.out << "monkey: seed " << m.seed << ", " << numberText(r.played) << " s on "
                << (m.screen.empty() ? std::string("the front screens") : m.screen) << ", "
                << r.frames << " frames, at most " << r.maxNodes
                << " nodes; session: " << printable(r.sessionPath) << "\n";
    if (r.exitCode == 0) {
        console.out << "monkey: every frame kept the rules\n";
        return 0;
    }
    console.out << "monkey: a rule broke at " << printable(r.failure) << "\n";
    if (!r.shrunkPath.empty()) {
        console.out << "monkey: "
                    << (r.replayBroke ? "a shortest script that breaks it ("
                                      : "its replay did not break it; the session (")
                    << r.shrunk.size() << " lines): " << printable(r.shrunkPath)
                    << "\n  replay it: vellumire monkey --replay " << printable(r.shrunkPath)
                    << "\n";
    } else if (!r.error.empty()) {
        console.err << "vellumire: " << printable(r.error) << "\n";
    }
    return 1;
}

}  // namespace

std::string versionText() {
    return std::string("vellumire ") + VELLUMIRE_VERSION + "\n";
}

std::string helpText() {
    return R"(usage:
  vellumire                     run the built-in demo tour headless; writes ./vellumire-out/
  vellumire run SCRIPT [opts]   run a script headless (run -- SCRIPT for a name starting with -)
  vellumire run A B DIR... [-j N] [opts]
                                a suite: each script in a process of its own, N at once, into
                                DIR/index.html (--report) and one JUnit result (--junit)
  vellumire play [opts]         open a window and play with the mouse (needs a display)
  vellumire list screens|host|keys|sounds|images
                                the names a script can use
  vellumire list nodes SCRIPT [--at LINE]
                                the nodes on the screen after the script (or its line LINE),
                                each with a selector to paste
  vellumire monkey [--seed N] [--seconds S] [--screen CLASS]
                                random play with the game's rules checked every frame; a broken
                                rule is shrunk to DIR/monkey-shrunk.txt
  vellumire monkey --replay FILE   a script replayed with those rules checked
  vellumire COMMAND --help      the options of one command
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
  -j N, --jobs N   run only: a suite runs N scripts at once
  --baseline DIR   run only: the pictures expect-shot compares with
  --update-baseline   run only: expect-shot writes its picture into the baseline folder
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
  tap SELECTOR | tap-image NAME [N] | drag SELECTOR X Y [STEPS] | drag SELECTOR SELECTOR [STEPS]
  rub SELECTOR [N] | back          each [--force]; refused while the game's input is off
  wait-input [TIMEOUT] | background | foreground | reward [thread]
  shot FILE.png | dump FILE.json                                   inside DIR
  wait-for SELECTOR [visible|gone] [TIMEOUT] | wait-scene CLASS [TIMEOUT]
  wait-log [~] "TEXT" [TIMEOUT]                                    TIMEOUT: seconds, default 10
  expect SELECTOR PROPERTY OP VALUE | expect SELECTOR PROPERTY ~= VALUE TOLERANCE
  expect-count SELECTOR N | expect-shot NAME [PIXELS[/CHANNEL]]
  expect-host METHOD [N] | expect-sound FILE | expect-volume music|effects VALUE
  expect-scene NAME | expect-log [~] "TEXT" | expect-key KEY VALUE
selectors: IMAGE or "GLOB*.png" ('*', '?', [12], [a-c], [!x]), CLASS or class=GLOB, tag=N,
text="TEXT", each with [N] (also after a quoted word: "Level-*.png"[2])
A failed check or wait stops the script (unless --keep-going); so does a tap whose node is not
on the screen or is covered by a button that takes the touch first, a touch or key while the
game's input is off, and a shot or dump that cannot be written. See docs/player.md and, for
each screen and activity, docs/activities.md.
exit status:
  0  the script (every script of a suite) ran to its end and every check held
  1  a check, a wait or a command failed (the messages and the trace say which); the monkey
     found a broken rule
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
        case Mode::Run: {
            std::error_code ec;
            const bool suite = cl.scriptPaths.size() > 1 || cl.jobs > 0 ||
                               fs::is_directory(cl.scriptPaths.front(), ec);
            return suite ? runSuiteOf(cl, console) : runScriptFile(cl, console);
        }
        case Mode::List:
            return runList(cl, console);
        case Mode::Monkey:
            return runMonkeyMode(cl, console);
        case Mode::Play:
            return runPlay(cl.options);
        case Mode::Tour:
            return runDemoTour(cl.options, console);
    }
    return 2;
}

}  // namespace player
