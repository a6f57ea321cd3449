/*
 * Turns the words of the command line into a CommandLine and runs the command they name; with no
 * command it runs the demo tour. parseCommandLine builds the parser from the shared option table,
 * fills a local CommandLine and hands it over only once the whole line has passed its checks.
 * runCli then picks the command by mode and returns its exit code, or prints the error and returns
 * 2.
 */
#include "player/cli.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "player/cli_options.h"
#include "player/commands.h"
#include "player/run_command.h"
#include "player/serve.h"
#include "player/tour_runner.h"
#include "player/window.h"

#ifndef VELLUMIRE_VERSION
#define VELLUMIRE_VERSION "0.0.0"
#endif

namespace player {

namespace fs = std::filesystem;

// Returns true with *out set, or false with *error set and *out untouched. Help and version are
// successes too, but they write only the mode (and the help text) into *out and leave its other
// fields as the caller had them.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
    CommandLine cl;
    CLI::App app{"The Vellumire desktop player: the demo tour, scripts and a play window.",
                 "vellumire"};
    app.set_help_flag("-h,--help", "this help");
    app.set_version_flag("--version", VELLUMIRE_VERSION);
    // Lets a word that a command does not know go up to the app and be matched there. It has to
    // come before the add_subcommand calls, because CLI11 copies the setting into each subcommand
    // when it is created.
    app.fallthrough();
    // None or one command. Once one is found, a further command name is an ordinary word: `run
    // play` runs a script called play.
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
    // Positionals fill in the order they are added, so WHAT must stay ahead of SCRIPT: `list nodes
    // a.txt` puts nodes in listWhat and a.txt in scriptPath.
    list->add_option("WHAT", cl.listWhat, "screens, nodes, host, keys, sounds or images")
        ->required()
        ->type_name("");
    list->add_option("SCRIPT", cl.scriptPath, "list nodes: the script to run first")->type_name("");
    // One option may be added to several parsers, and all of them write to the same cl.options, so
    // it does not matter which of them matched it.
    for (const OptionSpec& spec : commandLineOptions()) {
        const OptionFor only = spec.only;
        // Filmed covers run, play and serve, and so appears in all three tests; RunOrServe appears
        // in two.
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
        // Options added to the app itself are the ones accepted ahead of a command name or with no
        // command at all. Tour options are added only here.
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
    // CLI11 also reports help and version by throwing, and all its types caught here derive from
    // ParseError. The special cases must therefore stand before the ParseError handler, or
    // `--help` would end as an error.
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out->mode = Mode::Help;
        // The text stays empty when no command was given; runCli then prints the general help
        // instead.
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
            // Only two dashes make an option here; an unknown `-x` counts as a plain word.
            return w.rfind("--", 0) == 0;
        });
        // The "?" keeps back() from being called on an empty list.
        const std::string word = option != extras.end() ? *option
                                 : extras.empty()       ? std::string("?")
                                                        : extras.back();
        *error = unparsedWordText(word, run->parsed() || play->parsed() || serve->parsed() ||
                                            list->parsed() || monkey->parsed());
        return false;
    } catch (const CLI::RequiredError& e) {
        *error = list->parsed() ? "'list' needs what to list: " + listTopicsText()
                                : std::string(e.what());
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
    // Fallthrough lets `run a.txt --no-movie` parse, so the option can be turned down only here,
    // once the mode is known. This relies on tourMovie starting out true; otherwise each command
    // but the tour would fail at this point.
    if (cl.mode != Mode::Tour && !cl.options.tourMovie) {
        *error = "--no-movie is only for " + commandsOf(OptionFor::Tour);
        return false;
    }
    if (cl.mode == Mode::Run) {
        // SCRIPT is required, so there is at least one path. A single script is run from
        // scriptPath, a suite from scriptPaths.
        cl.scriptPath = cl.scriptPaths.front();
    }
    if (cl.mode == Mode::List && !checkListArguments(cl, error)) {
        return false;
    }
    *out = std::move(cl);
    return true;
}

std::string versionText() {
    return std::string("vellumire ") + VELLUMIRE_VERSION + "\n";
}

int runCli(const std::vector<std::string>& args, const Console& console) {
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(args, &cl, &error)) {
        // The message can quote words from the command line, so it passes through printable first.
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
            // Two paths, a job count above 0 or a folder make a suite: `run a.txt` runs one
            // script, while the same file with 2 jobs goes to the suite. The error code form of
            // is_directory gives false for a missing path instead of throwing, so runScriptFile
            // gets to deal with it.
            const bool suite = cl.scriptPaths.size() > 1 || cl.options.jobs > 0 ||
                               fs::is_directory(cl.scriptPaths.front(), ec);
            return suite ? runSuiteCommand(cl, console)
                         : runScriptFile(cl.scriptPath, cl.options, console);
        }
        case Mode::List:
            return runListCommand(cl, console);
        case Mode::Monkey:
            return runMonkeyCommand(cl, console);
        case Mode::Play:
            return runPlay(cl.options);
        case Mode::Serve:
            return runServe(cl.options, STDIN_FILENO, STDOUT_FILENO, console);
        case Mode::Tour:
            return runDemoTour(cl.options, console);
    }
    // Reached only if the mode matches none of the cases; the result is the same as for a bad
    // command line.
    return 2;
}

}  // namespace player
