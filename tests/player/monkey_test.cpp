// vellumire monkey: a planted fault found, shrunk, written and reproduced from the file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/settings_store.h"
#include "player/monkey_session.h"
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
    EXPECT_EQ(commandLines(shrunk), r.shrunk.size());

    // The file alone reproduces it: with the planted rule it breaks again, without it it holds.
    std::string error;
    const std::string again = replayMonkeyScript(r.shrunkPath, (dir.path() / "replay").string(),
                                                 plantRatingFault, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(again.find("planted: the game was rated"), std::string::npos) << again;
    EXPECT_EQ(replayMonkeyScript(r.shrunkPath, (dir.path() / "replay").string(), {}, &error), "");
    EXPECT_EQ(error, "");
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
