/*
 * One table drives both the parsing and the help of the command line. A row of kOptions ties an
 * option's spelling, group and help to a function that registers it with CLI11 and binds it to a
 * field of Options, so a parse writes straight into that struct. The builders above the table
 * attach the checks the rows share. The functions below it only read the rows: commandLineOptions
 * and findOption hand them out, commandsOf words a group for messages, and usageText lays them out
 * under the headings of kGroups. A new option therefore needs one row, and a new group also needs
 * a heading and a phrase.
 */
#include "player/cli_options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "player/movie.h"
#include "player/render.h"

namespace player {

namespace {

// A CLI11 validator answers with an error text, and an empty answer means the word is accepted;
// the other validators here keep to the same rule.
CLI::Validator notEmpty() {
    return {[](const std::string& v) { return v.empty() ? "must not be empty" : std::string(); },
            "", ""};
}

// A number that is finite ("nan" and "inf" read as numbers but no range holds them).
CLI::Validator finiteNumber() {
    // The conversion comes first in the condition because `d` is worth testing only once it has
    // succeeded. For "abc" the message reads "'abc' is not a number".
    return {[](const std::string& v) {
                double d = 0;
                return CLI::detail::lexical_cast(v, d) && std::isfinite(d)
                           ? std::string()
                           : "'" + v + "' is not a number";
            },
            "", ""};
}

// Only the yes or no of movieFormatOf counts here; `format` is just a place for it to write to and
// is dropped.
CLI::Validator movieFile() {
    return {[](const std::string& v) {
                MovieFormat format = MovieFormat::Mp4;
                return movieFormatOf(v, &format) ? std::string()
                                                 : "writes a .mp4 or .webm file, not '" + v + "'";
            },
            "", ""};
}

// CLI11 keeps a reference to `field` and writes to it during the parse, so the Options must
// outlive the app's parsing. The option is returned so that a row can chain further checks, as
// --movie does.
CLI::Option* text(CLI::App& app, const OptionSpec& spec, std::string& field) {
    return app.add_option(spec.name, field, spec.help)->type_name(spec.value)->check(notEmpty());
}

// A number from `lo` to `hi`; a fractional one must be finite too.
template <class Field, class Bound>
CLI::Option* ranged(CLI::App& app, const OptionSpec& spec, Field& field, Bound lo, Bound hi) {
    // CLI11 converts the word to the type of `field`, so the range below comes on top of what that
    // type can hold.
    CLI::Option* option = app.add_option(spec.name, field, spec.help)->type_name(spec.value);
    if constexpr (std::is_floating_point_v<Field>) {
        // Every ordering comparison with NaN is false, so a range test alone is no guard against
        // it. Integer fields skip this step, which keeps large int64_t values from being judged
        // through a double.
        option->check(finiteNumber());
    }
    // Both ends are included. `Bound` is deduced from the two limits together, so a row must pass
    // them with the same type, hence int64_t{0} beside the int64_t maximum.
    return option->check(CLI::Range(lo, hi));
}

// Shared by --scale and --movie-scale so that both keep the same limits. At the lower one, 0.05,
// the 768 x 1024 picture comes to 38.4 x 51.2.
CLI::Option* scale(CLI::App& app, const OptionSpec& spec, double& field) {
    return ranged(app, spec, field, kMinCliScale, kMaxScale);
}

// CLI11 would otherwise let a flag carry a value; with the override disabled, `--report=false` is
// refused instead of being read as off.
CLI::Option* flag(CLI::App& app, const OptionSpec& spec, bool& field) {
    return app.add_flag(spec.name, field, spec.help)->disable_flag_override();
}

// The most scripts a suite runs at once, and the longest monkey session (simulated seconds).
constexpr int kMaxJobs = 64;
// One day, 24 * 3600; at 60 frames a second that is 5,184,000 frames.
constexpr double kMaxMonkeySeconds = 86400;
// The largest node bound the monkey's rules take (as check-rules does).
constexpr int64_t kMaxBound = 1000000000;

// The lambdas capture nothing, so they convert to the plain function pointer in OptionSpec and the
// table can be constexpr. Each receives its own row back as `s`, which saves repeating the name
// and help. Rows of one group appear in the help in the order they have here.
constexpr OptionSpec kOptions[] = {
    {"--out", OptionFor::Any, "DIR", "where traces, dumps and shots go (default ./vellumire-out)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.outDir); }},
    {"--trace", OptionFor::Any, "FILE",
     "the trace (default DIR/trace.jsonl); '-' for standard output",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.tracePath); }},
    {"--store", OptionFor::Any, "FILE",
     "the settings file, kept from run to run (default: a fresh DIR/settings.txt)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.storePath); }},
    {"--assets", OptionFor::Any, "DIR", "real art that overrides the placeholder pack name by name",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.assetsDir); }},
    {"--seed", OptionFor::Any, "N", "seed of the random source, 0 to 4294967295 (default 1)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // No range is checked here: the limits come from the type of the field that CLI11
         // converts to, so changing that type changes what is accepted.
         return a.add_option(s.name, o.seed, s.help)->type_name(s.value);
     }},
    {"--scale", OptionFor::Any, "F",
     "size of shots and of the window relative to 768 x 1024 (default 0.5)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return scale(a, s, o.scale); }},
    {"--keep-going", OptionFor::Run, nullptr,
     "go on after a failed check or wait instead of stopping there",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return flag(a, s, o.keepGoing); }},
    {"--report", OptionFor::RunOrServe, nullptr, "write DIR/report.html",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return flag(a, s, o.report); }},
    {"--junit", OptionFor::RunOrServe, "FILE", "write a JUnit XML result to FILE",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.junitPath); }},
    {"--record", OptionFor::Play, "FILE", "write what is played as a script, line by line",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.recordPath); }},
    {"--exit-after-frames", OptionFor::Play, "N", "close the window by itself after N frames",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         return ranged(a, s, o.exitAfterFrames, int64_t{0}, std::numeric_limits<int64_t>::max());
     }},
    {"--movie", OptionFor::Filmed, "FILE",
     "a movie of every frame: FILE.mp4 (H.264) or FILE.webm (VP9)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // This check is added to the one for an empty word that text() has already attached.
         return text(a, s, o.moviePath)->check(movieFile());
     }},
    {"--movie-fps", OptionFor::Movie, "N", "frames a second of the movie, 1 to 60 (default 30)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         return ranged(a, s, o.movieFps, 1, kMaxMovieFps);
     }},
    {"--movie-scale", OptionFor::Movie, "F",
     "size of the movie relative to 768 x 1024 (default: --scale)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return scale(a, s, o.movieScale); }},
    {"--jobs", OptionFor::Run, "N", "a suite: run N scripts at once, 1 to 64 (-j N)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // The short form has to be spelled out because the row's name holds only "--jobs", the
         // spelling that findOption and the help use. The range refuses 0 and 65.
         return a.add_option("-j,--jobs", o.jobs, s.help)
             ->type_name(s.value)
             ->check(CLI::Range(1, kMaxJobs));
     }},
    {"--baseline", OptionFor::RunOrServe, "DIR",
     "the pictures expect-shot compares with (DIR/NAME.png)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.baselineDir); }},
    {"--update-baseline", OptionFor::RunOrServe, nullptr,
     "expect-shot writes its picture into the baseline folder",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return flag(a, s, o.updateBaseline); }},
    {"--at", OptionFor::List, "LINE", "list nodes: after that line of the script (default its end)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // Script lines count from 1, so 0 is refused during the parse.
         return ranged(a, s, o.listAt, int64_t{1}, std::numeric_limits<int64_t>::max());
     }},
    {"--seconds", OptionFor::Monkey, "S", "seconds of play on the game's clock (default 60)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // The small lower limit refuses zero and negative times while still allowing fractions of
         // a second.
         return ranged(a, s, o.monkeySeconds, 1e-3, kMaxMonkeySeconds);
     }},
    {"--screen", OptionFor::Monkey, "CLASS", "stay on this screen class (default the front ones)",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.monkeyScreen); }},
    {"--replay", OptionFor::Monkey, "FILE", "replay a script with the rules checked every frame",
     [](CLI::App& a, const OptionSpec& s, Options& o) { return text(a, s, o.monkeyReplay); }},
    {"--max-nodes", OptionFor::Monkey, "N", "most nodes in the scene, 1 up (default 5000)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         return ranged(a, s, o.monkeyMaxNodes, int64_t{1}, kMaxBound);
     }},
    {"--max-growth", OptionFor::Monkey, "N",
     "most nodes a visit of a screen adds to its first frame's (default 64)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         return ranged(a, s, o.monkeyMaxGrowth, int64_t{1}, kMaxBound);
     }},
    {"--input-off", OptionFor::Monkey, "S",
     "most seconds the game's input may stay off, 0 to 3600 (default 3)",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // The bounds must be doubles: CLI11's Range converts the word to their type, so with the
         // ints 0 and 3600 a value such as 2.5 would be refused.
         return ranged(a, s, o.monkeyInputOff, 0.0, 3600.0);
     }},
    {"--no-movie", OptionFor::Tour, nullptr, "leave out DIR/tour.mp4",
     [](CLI::App& a, const OptionSpec& s, Options& o) {
         // A bound flag would store true when given, but this option has to turn a setting off, so
         // a callback does it. The callback holds a reference to the Options, which must still
         // exist when the parse runs it.
         return a
             .add_flag_callback(
                 s.name, [&o] { o.tourMovie = false; }, s.help)
             ->disable_flag_override();
     }},
};

// The heading of each group in the help, in the order shown.
struct Group {
    // Compared for equality only, so a wider group does not repeat the options of a narrower one.
    OptionFor only;
    const char* heading;
};
// Each OptionFor value needs a row here; the options of a group without one would be left out of
// the help with no error.
constexpr Group kGroups[] = {
    {OptionFor::Any, "options of every command:"},
    {OptionFor::Run, "run only:"},
    {OptionFor::RunOrServe, "run and serve:"},
    {OptionFor::Play, "play only:"},
    {OptionFor::Filmed, "run, play and serve:"},
    {OptionFor::Movie, "the movie (run, play, serve and the demo tour):"},
    {OptionFor::Tour, "the demo tour only:"},
    {OptionFor::List, "list only:"},
    {OptionFor::Monkey, "monkey only:"},
};

// Help lines put their text after this column, or three spaces after a longer name.
constexpr size_t kHelpColumn = 19;

}  // namespace

// The table has static storage, so this span, and the pointers findOption returns, stay valid for
// the whole run.
std::span<const OptionSpec> commandLineOptions() {
    return kOptions;
}

// The whole name must match: "--jobs=4" and "-j" find nothing, which is why unparsedWordText cuts
// a word at its '=' before asking.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& o : kOptions) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

// The result completes a sentence such as "--seconds is only for 'vellumire monkey'". With no
// default case, compilers can warn when a new group lacks a phrase.
std::string commandsOf(OptionFor only) {
    switch (only) {
        case OptionFor::Play:
            return "'vellumire play'";
        case OptionFor::RunOrServe:
            return "'vellumire run' and 'vellumire serve'";
        case OptionFor::Filmed:
            return "'vellumire run', 'vellumire play' and 'vellumire serve'";
        case OptionFor::Tour:
            return "the demo tour ('vellumire' without a command)";
        case OptionFor::Run:
            return "'vellumire run'";
        case OptionFor::List:
            return "'vellumire list nodes'";
        case OptionFor::Monkey:
            return "'vellumire monkey'";
        case OptionFor::Any:
        case OptionFor::Movie:
            break;
    }
    return "every command";
}

std::string usageText() {
    std::string out = R"(usage:
  vellumire                     run the built-in demo tour headless; writes ./vellumire-out/
  vellumire run SCRIPT [opts]   run a script headless (run -- SCRIPT for a name starting with -)
  vellumire run A B DIR... [-j N] [opts]
                                a suite: each script (a folder: its *.txt) in a process of its
                                own, N at once, into DIR/index.html and one JUnit result
  vellumire play [opts]         open a window and play with the mouse (needs a display)
  vellumire serve [opts]        answer JSON requests a line on standard input (docs/protocol.md)
  vellumire list screens|host|keys|sounds|images
                                the names a script can use
  vellumire list nodes SCRIPT [--at LINE]
                                the nodes on the screen after the script, a selector each
  vellumire monkey [--seed N] [--seconds S] [--screen CLASS] [--max-nodes N]...
                                random play with the game's rules checked every frame; a broken
                                rule (or a crash) is shrunk to DIR/monkey-shrunk.txt, which
                                vellumire run replays to it
  vellumire monkey --replay FILE   a script replayed with those rules checked
  vellumire COMMAND --help      every option of one command
  vellumire --help | --version
)";
    // The groups set the order of the headings, and for each one the whole table is scanned again
    // for its rows.
    for (const Group& g : kGroups) {
        out += std::string(g.heading) + "\n";
        for (const OptionSpec& o : kOptions) {
            if (o.only != g.only) {
                continue;
            }
            // The null value of a flag must not reach the string's `+`, which needs a real C
            // string.
            std::string line =
                std::string("  ") + o.name + (o.isFlag() ? "" : " ") + (o.isFlag() ? "" : o.value);
            // "  --seed N" has 10 characters and gets 9 spaces to reach column 19. "
            // --update-baseline" has exactly 19, where padding would be zero and the help would
            // touch the name, so it takes the three spaces. The comparison also keeps the unsigned
            // subtraction from wrapping.
            line += line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                              : std::string(3, ' ');
            out += line + o.help + "\n";
        }
    }
    return out;
}

}  // namespace player
