// vellumire monkey: a planted fault found, shrunk, written and reproduced from the file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/settings_store.h"
#include "player/cli.h"
#include "player/monkey_session.h"
#include "player/script.h"
#include "temp_dir.h"

namespace player {
namespace {

using player_test::TempDir;

// The fault planted for the test: rating the game (the rate popup's rate button) counts as a
// broken rule. The monkey on the activity selection heads for the rate gate by its lures.
void plantRatingFault(monkey::Invariants& inv) {
    inv.extra = [](Driver&) {
        return engine::SettingsStore::getInstance()->getIntegerForKey("chack_lock_level") == 2
                   ? std::string("planted: the game was rated")
                   : std::string();
    };
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t commandLines(const std::string& script) {
    size_t n = 0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        n += !line.empty() && line[0] != '#' ? 1 : 0;
    }
    return n;
}

TEST(Monkey, FindsAPlantedFaultAndWritesAShrunkScriptThatReproducesIt) {
    TempDir dir;
    MonkeyOptions options;
    options.seed = 3;
    options.seconds = 120;
    options.screen = "level_screen";
    options.outDir = (dir.path() / "out").string();
    options.configure = plantRatingFault;
    const MonkeyResult r = runMonkey(options);
    ASSERT_EQ(r.exitCode, 1) << r.error << " played " << r.played << " s";
    EXPECT_NE(r.failure.find("planted: the game was rated"), std::string::npos) << r.failure;
    EXPECT_TRUE(r.replayBroke);
    ASSERT_FALSE(r.shrunkPath.empty()) << r.error;

    const std::string session = readAll(r.sessionPath);
    const std::string shrunk = readAll(r.shrunkPath);
    EXPECT_EQ(shrunk.rfind("# frame ", 0), 0u) << "the file says which rule broke:\n" << shrunk;
    EXPECT_LT(commandLines(shrunk), commandLines(session));
    EXPECT_EQ(commandLines(shrunk), r.shrunk.size() + 1) << "the commands and the check-rules line";

    // The file alone reproduces it: with the planted rule it breaks again, without it it holds.
    std::string error;
    const std::string again = replayMonkeyScript(r.shrunkPath, (dir.path() / "replay").string(),
                                                 plantRatingFault, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(again.find("planted: the game was rated"), std::string::npos) << again;
    EXPECT_EQ(replayMonkeyScript(r.shrunkPath, (dir.path() / "replay").string(), {}, &error), "");
    EXPECT_EQ(error, "");
}

// A planted fault of each kind is found in a child process, shrunk to a script that breaks the
// same rule, and that script alone fails under a plain `vellumire run`: the crash (the planted
// abort goes with the run, as a game fault would) and a tightened bound (the script's
// check-rules line carries it).
TEST(Monkey, ACrashOrATightenedBoundIsShrunkToAScriptThatFailsUnderRun) {
    const struct {
        const char* name;
        std::function<void(monkey::Invariants&)> configure;
        monkey::Limits limits;
        const char* failure;    // in the broken rule
        const char* rulesLine;  // the shrunk script's
        bool plainRunFails;     // `vellumire run FILE`, without the planted fault
    } cases[] = {
        {"an abort after 2 s on the activity selection",
         [](monkey::Invariants& inv) {
             inv.extra = [](Driver& d) {
                 if (d.sceneName() == "level_screen" && d.time() > 2) {
                     std::abort();
                 }
                 return std::string();
             };
         },
         {},
         "the game crashed: signal 6 (",
         "check-rules\n",
         false},
        {"at most 30 nodes", {}, {.maxNodes = 30}, "nodes", "check-rules max-nodes=30\n", true},
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's report is the failure, without its addresses.
        {"a use after free after 2 s on the activity selection",
         [](monkey::Invariants& inv) {
             inv.extra = [](Driver& d) {
                 if (d.sceneName() == "level_screen" && d.time() > 2) {
                     auto* gone = new volatile int(1);
                     delete gone;
                     return std::to_string(*gone);
                 }
                 return std::string();
             };
         },
         {},
         "the game crashed: AddressSanitizer: heap-use-after-free",
         "check-rules\n",
         false},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MonkeyOptions options;
        options.seed = 3;
        options.seconds = 120;
        options.screen = "level_screen";
        options.outDir = (dir.path() / "out").string();
        options.configure = c.configure;
        options.limits = c.limits;
        options.maxShrinkReplays = 120;
        const MonkeyResult r = runMonkey(options);
        ASSERT_EQ(r.exitCode, 1) << r.error << " played " << r.played << " s";
        EXPECT_NE(r.failure.find(c.failure), std::string::npos) << r.failure;
        EXPECT_TRUE(r.replayBroke) << r.failure;
        EXPECT_TRUE(r.runBroke) << r.failure;
        ASSERT_FALSE(r.shrunkPath.empty()) << r.error;
        const std::string session = readAll(r.sessionPath);
        const std::string shrunk = readAll(r.shrunkPath);
        EXPECT_LT(commandLines(shrunk), commandLines(session)) << shrunk;
        EXPECT_NE(shrunk.find("\n" + std::string(c.rulesLine)), std::string::npos) << shrunk;
        if (c.plainRunFails) {
            std::ostringstream out, err;
            const int status = runCli({"run", r.shrunkPath, "--out", (dir.path() / "run").string()},
                                      Console{out, err});
            EXPECT_EQ(status, 1) << out.str() << err.str();
            EXPECT_NE(err.str().find("every frame keeping the rules"), std::string::npos)
                << err.str();
            EXPECT_NE(err.str().find(c.failure), std::string::npos) << err.str();
        }
    }
}

// check-rules in a script: the bounds it takes, and the words it refuses before anything runs.
TEST(Monkey, CheckRulesTakesItsBoundsAndRefusesBadOnes) {
    const struct {
        const char* words;
        const char* error;  // "" when taken
    } cases[] = {
        {"", ""},
        {"max-nodes=10 max-growth=5 input-off=0.5", ""},
        {"max-nodes=0", "max-nodes '0' is not a whole number"},
        {"max-nodes=1.5", "is not a whole number"},
        {"input-off=-1", "is not a number of seconds"},
        {"max-nodes", "max-nodes needs a value"},
        {"max-nodes=3 max-nodes=4", "max-nodes is given twice"},
        {"nodes=3", "expected max-nodes=N, max-growth=N or input-off=SECONDS, not 'nodes=3'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const ParseResult parsed =
            parseScript("check-rules " + std::string(c.words) + "\nlaunch\n", "t.txt");
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
            std::vector<std::string> words;
            std::istringstream in(c.words);
            for (std::string w; in >> w;) {
                words.push_back(w);
            }
            monkey::Limits limits;
            std::string error;
            ASSERT_TRUE(monkey::parseLimits(words, &limits, &error)) << error;
            EXPECT_EQ(monkey::rulesLine(limits),
                      "check-rules" + std::string(*c.words ? " " : "") + c.words);
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_NE(parsed.errors.front().find(c.error), std::string::npos)
                << parsed.errors.front();
        }
    }
    EXPECT_FALSE(parseScript("launch\ncheck-rules\n", "t.txt").ok()) << "only before launch";
}

// The rule a failure names, without its numbers: what a shorter script must break again.
TEST(Monkey, RuleOfDropsWhereAndHowMuch) {
    EXPECT_EQ(monkey::ruleOf("frame 32 (t 0.533333): the scene holds 5001 nodes"),
              "the scene holds # nodes");
    EXPECT_EQ(monkey::ruleOf("frame 9 (t 0.1): the scene holds 31 nodes"),
              monkey::ruleOf("frame 700 (t 11.6): the scene holds 40 nodes"));
    EXPECT_NE(monkey::ruleOf("frame 9 (t 0.1): the scene holds 31 nodes"),
              monkey::ruleOf("frame 9 (t 0.1): level_screen has grown by 65 nodes since t 0"));
    EXPECT_EQ(monkey::ruleOf("the game crashed: signal 6 (Aborted)"),
              "the game crashed: signal # (Aborted)");
}

TEST(Monkey, ACleanSessionKeepsEveryRuleAndWritesItsScript) {
    TempDir dir;
    MonkeyOptions options;
    options.seed = 11;
    options.seconds = 20;
    options.screen = "Makeup_screen_playarea";
    options.outDir = (dir.path() / "out").string();
    const MonkeyResult r = runMonkey(options);
    EXPECT_EQ(r.exitCode, 0) << r.failure << r.error;
    EXPECT_GE(r.played, 20);
    EXPECT_GT(r.frames, 1000u);
    EXPECT_EQ(r.shrunkPath, "");
    // The session as played replays with every rule kept.
    std::string error;
    EXPECT_EQ(replayMonkeyScript(r.sessionPath, (dir.path() / "replay").string(), {}, &error), "");
    EXPECT_EQ(error, "");
}

TEST(Monkey, BadInputIsRefusedWithTheReason) {
    TempDir dir;
    const struct {
        const char* screen;
        const char* message;
    } cases[] = {
        {"spa", "no screen class 'spa'; one of: Loading_Screen"},
        {"level-screen", "did you mean 'level_screen'?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        MonkeyOptions options;
        options.screen = c.screen;
        options.outDir = (dir.path() / "out").string();
        const MonkeyResult r = runMonkey(options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
    std::string error;
    EXPECT_EQ(
        replayMonkeyScript((dir.path() / "none.txt").string(), dir.path().string(), {}, &error),
        "");
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace player
