#include <string>
#include <vector>

#include "player/cli_options.h"
#include "player/names.h"

namespace player {

// The parser's complaint about words it did not take, in the player's words: an option given
// to a command it does not belong to says which it belongs to.
std::string unparsedWordText(const std::string& word, bool subcommand) {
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

}  // namespace player
