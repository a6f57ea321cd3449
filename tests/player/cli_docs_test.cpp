// docs/player.md shows the command line's options and the script's commands as the program
// knows them: its block of options is the help's, its table of commands the language's.
#include <cstddef>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "player/cli_options.h"
#include "player/script.h"
#include "temp_dir.h"

namespace player {
namespace {

// The text between the "```" line after `heading` and the closing one.
std::string blockAfter(const std::string& doc, const std::string& heading) {
    const size_t at = doc.find(heading + "\n```\n");
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at + heading.size() + 5;
    const size_t end = doc.find("```\n", from);
    return end == std::string::npos ? "" : doc.substr(from, end - from);
}

// The first word of every `...` form in the first cell of the table rows after `heading`.
std::set<std::string> commandWordsOfTable(const std::string& doc, const std::string& heading) {
    std::set<std::string> words;
    size_t at = doc.find("\n" + heading + "\n");
    if (at == std::string::npos) {
        return words;
    }
    at = doc.find("\n|", at);
    while (at != std::string::npos && doc.compare(at, 2, "\n|") == 0) {
        const size_t lineEnd = doc.find('\n', at + 1);
        const std::string line = doc.substr(at + 1, lineEnd - at - 1);
        const size_t cellEnd = line.find(" | ");
        const std::string cell = line.substr(0, cellEnd);
        for (size_t open = cell.find('`'); open != std::string::npos;) {
            const size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) {
                break;
            }
            const std::string form = cell.substr(open + 1, close - open - 1);
            words.insert(form.substr(0, form.find(' ')));
            open = cell.find('`', close + 1);
        }
        at = lineEnd;
    }
    return words;
}

TEST(PlayerDocs, CommandLineBlockIsTheHelpsOwn) {
    const std::string doc = player_test::readFile(VELLUMIRE_PLAYER_DOC);
    const std::string block = blockAfter(doc, "## Command line");
    ASSERT_FALSE(block.empty()) << "no block of options after \"## Command line\"";
    EXPECT_EQ(block, usageText()) << "docs/player.md and the option table differ";
}

TEST(PlayerDocs, CommandTableNamesEveryCommandOfTheLanguageAndNoOther) {
    const std::string doc = player_test::readFile(VELLUMIRE_PLAYER_DOC);
    std::set<std::string> language;
    for (const CommandSpec& c : scriptCommands()) {
        language.insert(c.word);
    }
    EXPECT_EQ(commandWordsOfTable(doc, "### Commands"), language);
}

}  // namespace
}  // namespace player
