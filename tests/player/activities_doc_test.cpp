// The scripts of docs/activities.md run as they stand: every block marked `vellumire` is a whole
// script that must parse and run to its end with every check held.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_run_fixture.h"

namespace player {
namespace {

struct DocScript {
    std::string heading;  // the section it stands in
    int line = 0;         // where its block starts in the page
    std::string text;
};

// The `vellumire` blocks of a Markdown page, each with the heading above it. A block left open
// at the end of the page is reported as such.
std::vector<DocScript> scriptsOf(const std::string& page, std::string* error) {
    std::vector<DocScript> out;
    std::istringstream in(page);
    std::string line, heading;
    bool inside = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!inside && line.rfind("## ", 0) == 0) {
            heading = line.substr(3);
        } else if (!inside && line == "```vellumire") {
            inside = true;
            out.push_back({heading, number, ""});
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            out.back().text += line + "\n";
        }
    }
    if (inside) {
        *error = "the block at line " + std::to_string(out.back().line) + " is never closed";
    }
    return out;
}

std::string readPage() {
    std::ifstream in(VELLUMIRE_ACTIVITIES_DOC, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ActivitiesDoc, ScriptsAreFoundWithTheirSections) {
    std::string error;
    const auto scripts = scriptsOf(
        "# t\n## One\n```vellumire\nlaunch\n```\ntext\n```\nnot a script\n```\n"
        "## Two\n```vellumire\nwait 1\nframes 2\n```\n```vellumire\nback\n",
        &error);
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].heading, "One");
    EXPECT_EQ(scripts[0].text, "launch\n");
    EXPECT_EQ(scripts[1].heading, "Two");
    EXPECT_EQ(scripts[1].line, 11);
    EXPECT_EQ(scripts[1].text, "wait 1\nframes 2\n");
    EXPECT_EQ(error, "the block at line 15 is never closed");
}

class ActivitiesDocTest : public player_test::ScriptRunTest {};

TEST_F(ActivitiesDocTest, EveryScriptOfThePageRunsGreen) {
    const std::string page = readPage();
    ASSERT_FALSE(page.empty()) << "cannot read " << VELLUMIRE_ACTIVITIES_DOC;
    std::string error;
    const auto scripts = scriptsOf(page, &error);
    EXPECT_EQ(error, "");
    // Each activity of the game has its example: the spa, makeup and dress-up sections.
    for (const char* section :
         {"Spa: tools", "Makeup: rows and pages", "Dress-up: pages and rewards"}) {
        const bool found = std::any_of(scripts.begin(), scripts.end(),
                                       [&](const DocScript& s) { return s.heading == section; });
        EXPECT_TRUE(found) << "no script under '" << section << "'";
    }
    for (const DocScript& s : scripts) {
        SCOPED_TRACE("docs/activities.md:" + std::to_string(s.line) + " (" + s.heading + ")");
        const ParseResult parsed = parseScript(s.text, "activities.md");
        ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
        const RunResult r = run(s.text, dir_.path() / std::to_string(s.line));
        EXPECT_EQ(r.exitCode, 0) << messages_.str() << r.error;
        EXPECT_EQ(r.expectsFailed, 0);
        EXPECT_GT(r.expectsHeld, 0) << "a script of the page checks nothing";
    }
}

}  // namespace
}  // namespace player
