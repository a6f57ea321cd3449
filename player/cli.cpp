#include "player/cli.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/layer.h"
#include "player/catalog.h"
#include "player/cli_options.h"
#include "player/monkey_session.h"
#include "player/names.h"
#include "player/node_list.h"
#include "player/number_text.h"
#include "player/run_command.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/serve.h"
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

// The parser's complaint about words it did not take, in the player's words: an option given
// to a command it does not belong to says which it belongs to.
std::string extraWords(const std::string& word, bool subcommand) {
    if (word.rfind("--", 0) == 0) {
        const std::string name = word.substr(0, word.find('='));
        if (const OptionSpec* spec = findOption(name)) {
            return name + " is only for " + commandsOf(spec->only);
        }
        std::vector<std::string> names;
        for (const OptionSpec& o : commandLineOptions()) {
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

// "Options of every command: --out, --trace, ... (vellumire --help)".
std::string commonOptionsFooter() {
    std::string out = "Options of every command:";
    const char* separator = " ";
    for (const OptionSpec& o : commandLineOptions()) {
        if (o.only == OptionFor::Any) {
            out += separator + std::string(o.name);
            separator = ", ";
        }
    }
    return out + " (vellumire --help)";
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
    CLI::App* serve = app.add_subcommand(
        "serve", "answer JSON requests a line on standard input (docs/protocol.md)");
    CLI::App* list = app.add_subcommand(
        "list", "list the names a script can use: screens, nodes, host, keys, sounds, images");
    CLI::App* monkey = app.add_subcommand(
        "monkey",
        "random play with the game's rules checked every frame; a broken rule is "
        "shrunk to a short script");
    for (CLI::App* sub : {run, play, serve, list, monkey}) {
        sub->set_help_flag("-h,--help", "this help");
        sub->footer(commonOptionsFooter());
    }
    run->add_option("SCRIPT", cl.scriptPaths,
                    "script files or folders (run -- SCRIPT for a name starting with -)")
        ->required()
        ->type_name("");
    list->add_option("WHAT", cl.listWhat, "screens, nodes, host, keys, sounds or images")
        ->required()
        ->type_name("");
    list->add_option("SCRIPT", cl.scriptPath, "list nodes: the script to run first")->type_name("");
    for (const OptionSpec& spec : commandLineOptions()) {
        const OptionFor only = spec.only;
        const bool forRun =
            only == OptionFor::Run || only == OptionFor::RunOrServe || only == OptionFor::Filmed;
        const bool forPlay = only == OptionFor::Play || only == OptionFor::Filmed;
        const bool forServe = only == OptionFor::RunOrServe || only == OptionFor::Filmed;
        if (forRun) {
            spec.add(*run, spec, cl.options);
        }
        if (forPlay) {
            spec.add(*play, spec, cl.options);
        }
        if (forServe) {
            spec.add(*serve, spec, cl.options);
        }
        if (spec.only == OptionFor::List) {
            spec.add(*list, spec, cl.options);
        }
        if (spec.only == OptionFor::Monkey) {
            spec.add(*monkey, spec, cl.options);
        }
        if (spec.only == OptionFor::Any || spec.only == OptionFor::Movie ||
            spec.only == OptionFor::Tour) {
            spec.add(app, spec, cl.options);
        }
        // Each command takes (and its help lists) the options of every command too, and run and
        // play the movie's.
        if (spec.only == OptionFor::Any) {
            for (CLI::App* sub : {run, play, serve, list, monkey}) {
                spec.add(*sub, spec, cl.options);
            }
        }
        if (spec.only == OptionFor::Movie) {
            spec.add(*run, spec, cl.options);
            spec.add(*play, spec, cl.options);
            spec.add(*serve, spec, cl.options);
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
                    : serve->parsed()  ? serve->help()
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
        *error = extraWords(word, run->parsed() || play->parsed() || serve->parsed() ||
                                      list->parsed() || monkey->parsed());
        return false;
    } catch (const CLI::RequiredError& e) {
        *error =
            list->parsed() ? "'list' needs what to list: " + joinedTopics() : std::string(e.what());
        return false;
    } catch (const CLI::ParseError& e) {
        *error = e.what();
        return false;
    }
    cl.mode = run->parsed()      ? Mode::Run
              : play->parsed()   ? Mode::Play
              : serve->parsed()  ? Mode::Serve
              : list->parsed()   ? Mode::List
              : monkey->parsed() ? Mode::Monkey
                                 : Mode::Tour;
    if (cl.mode != Mode::Tour && !cl.options.tourMovie) {
        *error = "--no-movie is only for " + commandsOf(OptionFor::Tour);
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
    suite.jobs = cl.options.jobs > 0 ? cl.options.jobs : 1;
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
    if (cl.options.listAt > 0) {
        std::erase_if(parsed.script.commands,
                      [&cl](const ScriptCommand& c) { return c.line > cl.options.listAt; });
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
                << (cl.options.listAt > 0 ? "line " + std::to_string(cl.options.listAt)
                                          : std::string("the script"))
                << (result.exitCode != 0 ? " (it stopped at a failure)" : "")
                << "; [N] counts the matches on the screen\n";
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        console.out << printable(line) << "\n";
    }
    return result.exitCode;
}

int runMonkeyMode(const CommandLine& cl, const Console& console) {
    if (!cl.options.monkeyReplay.empty()) {
        std::string error;
        const std::string broken =
            replayMonkeyScript(cl.options.monkeyReplay, cl.options.outDir, {}, &error);
        if (!error.empty()) {
            console.err << "vellumire: " << printable(error) << "\n";
            return 2;
        }
        if (!broken.empty()) {
            console.out << printable(cl.options.monkeyReplay) << ": breaks a rule at "
                        << printable(broken) << "\n";
            return 1;
        }
        console.out << printable(cl.options.monkeyReplay) << ": every frame kept the rules\n";
        return 0;
    }
    MonkeyOptions m;
    m.seed = cl.options.seed;
    m.seconds = cl.options.monkeySeconds;
    m.screen = cl.options.monkeyScreen;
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

std::string scriptCommandsText() {
    std::string out =
        R"(script commands (one a line, '#' starts a comment, "quoted words" may hold spaces; points are
engine points of the 768 x 1024 design space, origin bottom left):
)";
    constexpr std::string_view kOr = ", or ";
    for (const CommandSpec& c : scriptCommands()) {
        std::string_view usage = c.usage;
        for (bool more = true; more;) {
            const size_t cut = usage.find(kOr);
            more = cut != std::string_view::npos;
            std::string line = "  " + std::string(usage.substr(0, cut));
            if (c.launch == LaunchRule::BeforeLaunch) {
                line.resize(std::max<size_t>(line.size() + 3, 48), ' ');
                line += "before launch";
            }
            out += line + "\n";
            usage = more ? usage.substr(cut + kOr.size()) : std::string_view();
        }
    }
    return out;
}

std::string helpText() {
    return usageText() + scriptCommandsText() +
           R"(selectors: IMAGE or "GLOB*.png" ('*', '?', [12], [a-c], [!x]), CLASS or class=GLOB, tag=N,
text="TEXT", each with [N] (also after a quoted word: "Level-*.png"[2])
TIMEOUT: seconds of game time, 10 when not given; shots and dumps go inside DIR.
A failed check or wait stops the script (unless --keep-going); so does a tap whose node is not
on the screen or is covered by a button that takes the touch first, a tap, drag, rub or back key
while the game's input is off (--force sends it anyway), and a shot or dump that cannot be
written. See docs/player.md and, for each screen and activity, docs/activities.md.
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
            const bool suite = cl.scriptPaths.size() > 1 || cl.options.jobs > 0 ||
                               fs::is_directory(cl.scriptPaths.front(), ec);
            return suite ? runSuiteOf(cl, console)
                         : runScriptFile(cl.scriptPath, cl.options, console);
        }
        case Mode::List:
            return runList(cl, console);
        case Mode::Monkey:
            return runMonkeyMode(cl, console);
        case Mode::Play:
            return runPlay(cl.options);
        case Mode::Serve:
            return runServe(cl.options, STDIN_FILENO, STDOUT_FILENO, console);
        case Mode::Tour:
            return runDemoTour(cl.options, console);
    }
    return 2;
}

}  // namespace player
