#include "player/cli.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>

#include "player/cli_options.h"
#include "player/run_command.h"
#include "player/script.h"
#include "player/serve.h"
#include "player/tour_runner.h"
#include "player/window.h"

#ifndef VELLUMIRE_VERSION
#define VELLUMIRE_VERSION "0.0.0"
#endif

namespace player {

namespace {

// The parser's complaint about words it did not take, in the player's words: an option given
// to a command it does not belong to says which it belongs to.
std::string extraWords(const std::string& word, bool subcommand) {
    if (word.rfind("--", 0) == 0) {
        const std::string name = word.substr(0, word.find('='));
        if (const OptionSpec* spec = findOption(name)) {
            return name + " is only for " + commandsOf(spec->only);
        }
        return "unknown option '" + name + "'";
    }
    if (!subcommand) {
        return "unknown command '" + word + "'";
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
    CLI::App* serve = app.add_subcommand(
        "serve", "answer JSON requests a line on standard input (docs/protocol.md)");
    for (CLI::App* sub : {run, play, serve}) {
        sub->set_help_flag("-h,--help", "this help");
        sub->footer(commonOptionsFooter());
    }
    run->add_option("SCRIPT", cl.scriptPath,
                    "the script file (run -- SCRIPT for a name starting with -)")
        ->required()
        ->type_name("");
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
        if (!forRun && !forPlay && !forServe) {
            spec.add(app, spec, cl.options);
        }
    }
    // The parser takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out->mode = Mode::Help;
        out->help = run->parsed()     ? run->help()
                    : play->parsed()  ? play->help()
                    : serve->parsed() ? serve->help()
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
        *error = extraWords(word, run->parsed() || play->parsed() || serve->parsed());
        return false;
    } catch (const CLI::ParseError& e) {
        *error = e.what();
        return false;
    }
    cl.mode = run->parsed()     ? Mode::Run
              : play->parsed()  ? Mode::Play
              : serve->parsed() ? Mode::Serve
                                : Mode::Tour;
    if (cl.mode != Mode::Tour && !cl.options.tourMovie) {
        *error = "--no-movie is only for " + commandsOf(OptionFor::Tour);
        return false;
    }
    *out = std::move(cl);
    return true;
}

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
           R"(selectors: IMAGE or "GLOB*.png", CLASS or class=GLOB, tag=N, text="TEXT", each with [N]
TIMEOUT: seconds of game time, 10 when not given; shots and dumps go inside DIR.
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
            return runScriptFile(cl.scriptPath, cl.options, console);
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
