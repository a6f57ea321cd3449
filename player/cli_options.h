#pragma once
// The player's command-line options, each written once: its name, the commands it belongs to,
// its value and help, and how CLI11 reads and checks it. The parser, `--help`, each command's
// own help and docs/player.md's list of options all come from this table.
#include <span>
#include <string>
#include <string_view>

#include "player/options.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace player {

// Which commands an option belongs to. Movie and Tour options are read by the program as a
// whole (the tour has no command word); Tour ones are refused after `run`, `play` or `serve`.
// List and Monkey ones belong to `list` and `monkey`.
enum class OptionFor { Any, Run, RunOrServe, Play, Filmed, Movie, Tour, List, Monkey };

struct OptionSpec {
    const char* name;
    OptionFor only;
    const char* value;  // what its value is, for the help; null for a flag (takes no value)
    const char* help;
    // Adds the option to `app`, read into `options` with CLI11's checks.
    CLI::Option* (*add)(CLI::App& app, const OptionSpec& spec, Options& options);
    [[nodiscard]] bool isFlag() const { return value == nullptr; }
};

// Smallest --scale (the largest is the renderer's kMaxScale).
inline constexpr double kMinCliScale = 0.05;

std::span<const OptionSpec> commandLineOptions();
// The option of that name ("--seed"); null for none.
const OptionSpec* findOption(std::string_view name);
// The commands an option belongs to, as messages name them ("'vellumire run'").
std::string commandsOf(OptionFor only);

// The usage lines and the options, grouped by the commands they belong to: the start of
// `--help`, and the block docs/player.md shows.
std::string usageText();

// The parser's messages (cli_messages.cpp): a word it did not take (`subcommand`: after a
// command), where an option given to a command it does not belong to says which it belongs to;
// and the footer of each command's help, "Options of every command: --out, ... (vellumire --help)".
std::string unparsedWordText(const std::string& word, bool subcommand);
std::string commonOptionsFooter();

}  // namespace player
