// The script runner on small scripts against the real game, through the driver.
#include "player/runner.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "script_run_fixture.h"

namespace player {
namespace {

namespace fs = std::filesystem;

using RunnerTest = player_test::ScriptRunTest;

// The runner keeps its events in order, so the launch is checked as a sequence: temp2, temp, then
// the reset keys, with a flush after each write. A key written without its own flush, or keys
// written in another order, make the two lists differ.
TEST_F(RunnerTest, LaunchWritesTheFirstRunKeysAndTheEndEventHoldsThem) {
    const RunResult r = run("launch\n");
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::pair<std::string, std::string>> expected = {
        {"int", "temp2"}, {"flush", ""}, {"int", "temp"}, {"flush", ""}};
    for (const char* key : gs::kFirstRunResetKeys) {
        expected.push_back({"bool", key});
        expected.push_back({"flush", ""});
    }
    std::vector<std::pair<std::string, std::string>> seen;
    for (const TraceEvent& e : ofType(r, "store")) {
        // A flush names no key, so the lookup falls back to an empty string, which is what the
        // expected flush entries hold.
        seen.push_back({e.fields.value("op", ""), e.fields.value("key", "")});
    }
    EXPECT_EQ(seen, expected);

    // The assertion must come first: back() on an empty list is undefined behaviour.
    ASSERT_FALSE(r.events.empty());
    // The end event carries the whole store as it stood when the run finished, so the values are
    // read from it and not pieced together from the store events.
    const TraceEvent& end = r.events.back();
    EXPECT_EQ(end.type(), "end");
    EXPECT_EQ(end.fields["scene"], "Loading_Screen");
    EXPECT_EQ(end.fields["store"]["temp"], 1);
    EXPECT_EQ(end.fields["store"]["temp2"], 1);
    for (const char* key : gs::kFirstRunResetKeys) {
        EXPECT_EQ(end.fields["store"][key], false) << key;
    }
    EXPECT_TRUE(fs::exists(dir_ / "settings.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "trace.jsonl"));
}

TEST_F(RunnerTest, TenSecondsOfLoadingLeadToTheMainMenu) {
    // The waits bracket the ten second mark: at 9.9 s (594 frames) the loading screen must still
    // be up, and 0.2 s (12 frames) later, at 10.1 s, the menu must have replaced it.
    const RunResult r =
        run("launch\nwait 9.9\nexpect-scene Loading_Screen\nwait 0.2\nexpect-scene HelloWorld\n");
    EXPECT_EQ(r.exitCode, 0) << messages_.str();
    EXPECT_EQ(r.expectsHeld, 2);
    EXPECT_EQ(r.expectsFailed, 0);
    EXPECT_EQ(r.scenes, (std::vector<std::string>{"Loading_Screen", "HelloWorld"}));
    EXPECT_EQ(r.finalScene, "HelloWorld");
    for (const TraceEvent& e : ofType(r, "expect")) {
        EXPECT_EQ(e.fields["ok"], true);
    }
}

// A wait is turned into frames of 1/60 s, rounded up: 0.0501 s is 3.006 frames and takes 4. A tap
// takes 2 frames and a drag of 5 takes 6, while down, move, up, back and reward step none. Between
// background and foreground neither wait nor frames advances the count.
TEST_F(RunnerTest, TimeMovesInWholeFramesOfTheCommandsThatStepIt) {
    const struct {
        const char* script;
        uint64_t frames;
    } cases[] = {
        {"launch\nwait 0\n", 0},
        {"launch\nwait 0.00000001\n", 1},  // any time at all is at least one frame
        {"launch\nwait 0.05\n", 3},        // exactly 3 frames, not 4 by rounding
        {"launch\nwait 0.0501\n", 4},
        {"launch\nwait 1\n", 60},
        {"frames 7\n", 7},
        {"down 1 10 10\nmove 1 20 20\nup 1 20 20\nback\nreward\n", 0},
        {"tap 10 10\n", 2},
        {"drag 10 10 100 100 5\n", 6},
        {"launch\nbackground\nwait 2\nframes 3\nforeground\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = run(c.script);
        // A failed assertion leaves the whole test, so the cases after it do not run; the checks
        // below it let the loop go on.
        ASSERT_EQ(r.exitCode, 0) << messages_.str();
        // The last event is stamped with the frame the run ended on, so it gives the total that
        // the script stepped.
        EXPECT_EQ(r.events.back().frame, c.frames);
        EXPECT_NEAR(r.events.back().t, static_cast<double>(c.frames) / 60, 1e-9);
    }
}

// Each script holds exactly one failure, on its last line. The value's type counts as well as the
// value: temp holds int 1, so both 2 and true fail against it. A tap-image that finds no node is
// counted and recorded as a failed expect too.
TEST_F(RunnerTest, AFailingExpectGivesExitOneAndSaysWhy) {
    const struct {
        const char* script;
        int line;
        const char* found;
    } cases[] = {
        {"launch\nexpect-scene HelloWorld\n", 2, "scene \"Loading_Screen\""},
        {"launch\nexpect-key temp 2\n", 2, "the store holds int 1"},
        {"launch\nexpect-key temp true\n", 2, "the store holds int 1"},
        {"launch\nexpect-key makeuplens true\n", 2, "the store holds bool false"},
        {"launch\nexpect-key no_such_key 0\n", 2, "the store has no key no_such_key"},
        {"launch\n\nexpect-log \"no such line\"\n", 3, "last log line \"native_app_init\""},
        {"goto HelloWorld\nframes 1\ntap-image no-such-image.png 2\n", 3, "0 on the screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The fixture empties messages_ at the start of a run, so the text searched below belongs
        // to this case alone.
        const RunResult r = run(c.script);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.expectsFailed, 1);
        const std::vector<TraceEvent> expects = ofType(r, "expect");
        ASSERT_EQ(expects.size(), 1u);
        EXPECT_EQ(expects[0].fields["ok"], false);
        const std::string what = expects[0].fields.value("what", "");
        EXPECT_EQ(what.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << what;
        const std::string found = expects[0].fields.value("found", "");
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
        EXPECT_NE(messages_.str().find("test.txt:" + std::to_string(c.line) + ": "),
                  std::string::npos)
            << messages_.str();
        // A failed expect still lets the trace be closed with its end event.
        EXPECT_EQ(r.events.back().type(), "end");
    }
}

// One press of back logs the text once. The first expect uses it up, the second finds nothing
// newer and fails, and the third holds because back was pressed again.
TEST_F(RunnerTest, ExpectLogLooksOnlyAfterTheLastOneThatHeld) {
    // The second expect fails by design; the run has to carry on past it for the third one to be
    // reached.
    base_.keepGoing = true;
    const RunResult r =
        run("launch\nback\nexpect-log \"You pressed back button\"\n"
            "expect-log \"You pressed back button\"\n"
            "back\nexpect-log \"You pressed back button\"\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.expectsHeld, 2);
    EXPECT_EQ(r.expectsFailed, 1);
    const std::vector<TraceEvent> expects = ofType(r, "expect");
    ASSERT_EQ(expects.size(), 3u);
    EXPECT_EQ(expects[0].fields["ok"], true);
    EXPECT_EQ(expects[1].fields["ok"], false);
    EXPECT_EQ(expects[2].fields["ok"], true);
}

// The first case finds the scale line although the back line came later, since no expect has held
// yet. In the second case the back line holds first and moves the mark beyond the older scale
// line, so looking for that one afterwards fails.
TEST_F(RunnerTest, AnExpectLogThatHoldsMovesTheMarkForEveryText) {
    // The banner's scale is logged during the wait; the back key's line after it.
    const struct {
        const char* script;
        int held, failed;
    } cases[] = {
        {"launch\nwait 5.1\nback\nexpect-log \"Get Scale Height 1.000000\"\n", 1, 0},
        {"launch\nwait 5.1\nback\nexpect-log \"You pressed back button\"\n"
         "expect-log \"Get Scale Height 1.000000\"\n",
         1, 1},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.script);
        EXPECT_EQ(r.expectsHeld, c.held) << c.script << messages_.str();
        EXPECT_EQ(r.expectsFailed, c.failed) << c.script;
    }
}

// The dump is taken right before the tap with no frame between them, so the box it shows is the
// one the tap aims at.
TEST_F(RunnerTest, TapImageTapsTheCentreOfTheNodesBox) {
    const RunResult r =
        run("goto HelloWorld\nwait 1\ndump menu.json\ntap-image video_ads_button.png\n");
    EXPECT_EQ(r.exitCode, 0) << messages_.str();
    const auto dump = nlohmann::json::parse(player_test::readFile(dir_ / "menu.json"));
    std::vector<nlohmann::json> boxes;
    // A std::function is used because the lambda calls itself by name to go down the tree.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node["image"] == "video_ads_button.png") {
            boxes.push_back(node["box"]);
        }
        for (const auto& child : node["children"]) {
            walk(child);
        }
    };
    walk(dump["root"]);
    // With a single match there is no doubt about which node the tap chose.
    ASSERT_EQ(boxes.size(), 1u);
    // Elements 0 and 2 are the x of two opposite corners, 1 and 3 their y. A box of [100, 200,
    // 300, 260] would have its centre at 200, 230.
    const double cx = (boxes[0][0].get<double>() + boxes[0][2].get<double>()) / 2;
    const double cy = (boxes[0][1].get<double>() + boxes[0][3].get<double>()) / 2;

    const std::vector<TraceEvent> touches = ofType(r, "touch");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fields["phase"], "began");
    EXPECT_EQ(touches[1].fields["phase"], "ended");
    for (const TraceEvent& t : touches) {
        EXPECT_NEAR(t.fields["x"].get<double>(), cx, 1e-3);
        EXPECT_NEAR(t.fields["y"].get<double>(), cy, 1e-3);
    }
    // The tap reached the game's video button: its click and the input pause.
    bool clicked = false;
    for (const TraceEvent& e : ofType(r, "effect")) {
        clicked = clicked || e.fields["file"] == "click.mp3";
    }
    EXPECT_TRUE(clicked);
    const std::vector<TraceEvent> input = ofType(r, "input");
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(input.back().fields["enabled"], false);
    // The input must be switched off in the very frame in which the touch began, not in the frame
    // of its end.
    EXPECT_EQ(input.back().frame, touches[0].frame);
}

TEST_F(RunnerTest, DumpOfTheMainMenuHasTheScreenLayerAndDrawOrder) {
    // The test does not create the folder sub itself; the dump has to do that.
    const RunResult r = run("goto HelloWorld\nframes 1\ndump sub/menu.json\n");
    ASSERT_EQ(r.exitCode, 0) << messages_.str();
    const auto dump = nlohmann::json::parse(player_test::readFile(dir_ / "sub/menu.json"));
    EXPECT_EQ(dump["scene"], "HelloWorld");
    const auto& root = dump["root"];
    ASSERT_FALSE(root["children"].empty());
    EXPECT_EQ(root["children"][0]["class"], "HelloWorld");
    int nodes = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        ++nodes;
        for (const char* key : {"kind", "image", "class", "x", "y", "z", "tag", "anchor", "scale_x",
                                "scale_y", "rotation", "opacity", "visible", "box", "children"}) {
            EXPECT_TRUE(node.contains(key)) << key;
        }
        EXPECT_EQ(node["box"].size(), 4u);
        // Starting at the smallest int lets the first child pass whatever its z is. Siblings may
        // share a z, but one must not be lower than the one before it.
        int z = std::numeric_limits<int>::min();
        for (const auto& child : node["children"]) {
            EXPECT_GE(child["z"].get<int>(), z) << "children out of draw order";
            z = child["z"].get<int>();
            walk(child);
        }
    };
    walk(root);
    // A tree of just a few nodes would satisfy the checks above too easily, so the walk must have
    // met more than five.
    EXPECT_GT(nodes, 5);
}

// The two runs write to different folders, so an output path that found its way into the trace
// would also break the equality. The script mixes touches, waits, backgrounding, rewards from both
// routes and a dump to cover many kinds of event.
TEST_F(RunnerTest, TheSameScriptGivesTheSameTraceByteForByte) {
    const char* script =
        "host getScaleLevel ()F answer 0.9\n"
        "seed 7\n"
        "launch\n"
        "wait 10.5\n"
        "tap 384 200\n"
        "frames 5\n"
        "drag 100 100 300 300 4\n"
        "down 1 50 60\nmove 1 55 65\nup 1 55 65\n"
        "back\n"
        "background\nwait 1\nforeground\n"
        "reward thread\nreward\n"
        "wait 2.5\n"
        "dump d.json\n";
    player_test::TempDir other;
    const RunResult a = run(script, dir_.path() / "a");
    const RunResult b = run(script, other.path());
    ASSERT_EQ(a.exitCode, 0) << messages_.str();
    ASSERT_EQ(b.exitCode, 0);
    const std::string traceA = player_test::readFile(dir_.path() / "a" / "trace.jsonl");
    // Two empty or nearly empty traces would be equal too; the size rules that out.
    EXPECT_GT(traceA.size(), 1000u);
    EXPECT_EQ(traceA, player_test::readFile(other.path() / "trace.jsonl"));
    EXPECT_EQ(player_test::readFile(dir_.path() / "a" / "d.json"),
              player_test::readFile(other.path() / "d.json"));

    // Every line is a JSON object that starts with t (at most six decimals), frame and type.
    const std::regex head(
        R"re(^\{"t":-?[0-9]+(\.[0-9]{1,6})?(e[-+]?[0-9]+)?,"frame":[0-9]+,"type":")re");
    std::istringstream lines(traceA);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(std::regex_search(line, head)) << line;
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    // The trace has one line for each event kept in memory, so neither list may hold something the
    // other lacks.
    EXPECT_EQ(count, a.events.size());

    // The clock stands still in the background.
    const std::vector<TraceEvent> life = ofType(a, "lifecycle");
    ASSERT_EQ(life.size(), 2u);
    // A wait of one second lies between the two events, yet they carry the same time.
    EXPECT_EQ(life[0].t, life[1].t);
}

// With temp already stored the launch is no first run, so makeuplens keeps its true; on an empty
// store the launch sets it to false. temp2 is not prepared by the script, so the launch has to
// write it.
TEST_F(RunnerTest, StoreAndHostCommandsPrepareTheLaunch) {
    const RunResult r =
        run("store-int temp 1\nstore-bool makeuplens true\n"
            "host getScaleLevel ()F absent\n"
            "launch\nexpect-key makeuplens true\nexpect-key temp2 1\nwait 5.1\n");
    EXPECT_EQ(r.exitCode, 0) << messages_.str();
    // Without this flag the loop would pass when the game never asked for the method.
    bool askedAndMissing = false;
    for (const TraceEvent& e : ofType(r, "host")) {
        if (e.fields["method"] == "getScaleLevel") {
            EXPECT_EQ(e.fields["found"], false);
            askedAndMissing = true;
        }
    }
    EXPECT_TRUE(askedAndMissing);

    // There is no launch command here: wait launches the game itself, after the host answer has
    // been set.
    const RunResult answered = run(
        "host getScaleLevel ()F answer 0.5\nwait 5.1\nexpect-log \"Get Scale Height 0.500000\"\n",
        dir_.path() / "answered");
    EXPECT_EQ(answered.exitCode, 0) << messages_.str();
}

// The first three runs share one output folder, so anything left there by one could reach the
// next.
TEST_F(RunnerTest, EveryRunStartsFromAnEmptyStoreUnlessOneIsNamed) {
    // An unlock saved by one run into a folder does not reach the next run into it.
    ASSERT_EQ(run("store-int chack_lock_level 2\nlaunch\n").exitCode, 0);
    const RunResult fresh = run("launch\nexpect-key temp 1\n");
    EXPECT_EQ(fresh.exitCode, 0) << messages_.str();
    EXPECT_FALSE(ofType(fresh, "store").empty()) << "the first-run keys are written again";
    // This script never launches the game; it fails because the store of the new run lacks the
    // key.
    EXPECT_NE(run("expect-key chack_lock_level 2\n").exitCode, 0) << "the unlock leaked";

    // A settings file named on purpose is kept from run to run.
    base_.storePath = dir_ / "kept.txt";
    ASSERT_EQ(run("store-int chack_lock_level 2\nlaunch\n").exitCode, 0);
    // The second run finds temp and the unlock from the first in the named file, so the launch has
    // nothing to write and its trace has no store event.
    const RunResult second = run("launch\nexpect-key chack_lock_level 2\n");
    EXPECT_EQ(second.exitCode, 0) << messages_.str();
    EXPECT_TRUE(ofType(second, "store").empty()) << "a later launch writes no key";
}

// The first shot comes before any launch, so it has an empty scene name and frame 0, but an image
// is still written. eventCount places a shot among the run's events: it grows from one shot to the
// next and cannot exceed the total.
TEST_F(RunnerTest, ShotsAreWrittenAndRecorded) {
    const RunResult r = run("shot first.png\ngoto HelloWorld\nframes 2\nshot deep/er/menu.png\n");
    ASSERT_EQ(r.exitCode, 0) << messages_.str();
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0].file, "first.png");
    EXPECT_EQ(r.shots[0].scene, "");
    EXPECT_EQ(r.shots[0].frame, 0u);
    EXPECT_EQ(r.shots[1].file, "deep/er/menu.png");
    EXPECT_EQ(r.shots[1].scene, "HelloWorld");
    EXPECT_EQ(r.shots[1].frame, 2u);
    EXPECT_LE(r.shots[1].eventCount, r.events.size());
    EXPECT_GT(r.shots[1].eventCount, r.shots[0].eventCount);
    for (const char* file : {"first.png", "deep/er/menu.png"}) {
        // The first eight bytes of a PNG file are a fixed signature.
        EXPECT_EQ(player_test::readFile(dir_.path() / file).substr(0, 8), "\x89PNG\r\n\x1a\n")
            << file;
    }
}

// A file stands where the output path needs a folder, so neither the shot nor the dump can be
// written. Each counts as a failed expect, which needs keepGoing for the second to be reached, and
// a shot that failed is left out of the shots list.
TEST_F(RunnerTest, AShotThatCannotBeWrittenFailsTheRun) {
    base_.keepGoing = true;
    player_test::writeFile(dir_.path() / "blocker", "a file, not a folder");
    const RunResult r = run("launch\nshot blocker/a.png\ndump blocker/b.json\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.expectsFailed, 2);
    EXPECT_TRUE(r.shots.empty());
}

// Exit code 2 marks a run that could not be set up, apart from the 1 of a failed expect.
TEST_F(RunnerTest, ASetupThatCannotWorkStopsBeforeAnythingRuns) {
    player_test::writeFile(dir_.path() / "file", "x");
    const ParseResult parsed = parseScript("launch\n", "s.txt");
    // The pointer to member picks which one path option is spoiled; null leaves them at their
    // defaults, for the case where the output folder itself is the obstacle.
    const auto options = [&](const char* out, std::string Options::*field, const char* path) {
        Options o;
        o.outDir = dir_ / out;
        if (field != nullptr) {
            o.*field = dir_ / path;
        }
        return o;
    };
    // The output paths differ from case to case, so a trace left by one cannot be taken for
    // another's.
    const struct {
        const char* what;
        Options options;
    } cases[] = {
        {"store under a file", options("out1", &Options::storePath, "file/settings.txt")},
        {"missing assets folder", options("out2", &Options::assetsDir, "no-such-art")},
        {"output under a file", options("file/out", nullptr, "")},
        {"trace in a missing folder", options("out3", &Options::tracePath, "x/t.jsonl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // runScript is called directly because the fixture's run() would replace the output folder
        // under test. A trace file that exists but is empty is accepted below.
        const RunResult r = runScript(parsed.script, c.options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.error.empty());
        // The game never launched: no trace was written.
        EXPECT_EQ(fs::exists(tracePathOf(c.options)) ? fs::file_size(tracePathOf(c.options)) : 0u,
                  0u);
    }
}

}  // namespace
}  // namespace player
