// Selectors, honest taps, waits, checks, fail fast and restart, on small scripts against the
// real game.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/runner.h"
#include "script_run_fixture.h"

namespace player {
namespace {

// Each test hands a short script to the fixture's run() and judges the run by what it leaves
// behind: exit code, counts of held, failed and skipped lines, traced events, the step record and
// the printed messages. Most tests walk a table of scripts, one run for each row. Where a script
// should fail, failure() picks the text of its one failed check out of the trace. Options set in
// base_ apply to the runs that follow in the same test, so the place where keepGoing is switched
// on matters.
class ChecksTest : public player_test::ScriptRunTest {
protected:
    // The one failed check of a run: its "found" text (and the run stopped there).
    std::string failure(const RunResult& r) {
        std::string found;
        // Checks that held also leave an "expect" event, so only those with ok false count; a
        // second failed one is reported because the first already filled the text.
        for (const TraceEvent& e : ofType(r, "expect")) {
            if (e.fields["ok"] == false) {
                EXPECT_TRUE(found.empty()) << "more than one check failed";
                found = e.fields.value("found", "");
            }
        }
        EXPECT_EQ(r.exitCode, 1) << messages_.str();
        return found;
    }
};

// The picture names are those showing after wait 3, which is 180 frames at 60 a second; another
// wait may land on another picture of the play button's animation.
TEST_F(ChecksTest, SelectorsFindTheMainMenusNodes) {
    // One failing selector would otherwise stop the script and hide the results of those after it.
    base_.keepGoing = true;
    const RunResult r =
        run("goto HelloWorld\nwait 3\n"
            "expect-count \"Play_Button_Anim_*.png\" 1\n"  // a glob
            "expect \"Play_Button_Anim_?.png\" image == Play_Button_Anim_5.png\n"
            "expect \"image=Play_Button_Anim_5.png\" kind == sprite\n"
            "expect-count HelloWorld 1\n"  // a screen class
            "expect-count class=Baby_setting_panel 1\n"
            "expect HelloWorld class == HelloWorld\n"
            "expect tag=3 image == Sound-On.png\n"  // the sound button's tag
            "expect-count tag=3 1\n"
            "expect \"*.png[2]\" image == Tittle.png\n"  // [N] in draw order
            "expect Sound-On.png kind == menu_item\n"
            "expect Sound-On.png image ~ \"Sound-*\"\n"
            "expect Setting-Button.png box == \"[642.4, 142.4, 757.6, 257.6]\"\n"
            "expect Setting-Button.png x >= 0\n"
            "expect-count no-such.png 0\n");
    EXPECT_EQ(r.exitCode, 0) << messages_.str();
    EXPECT_EQ(r.expectsHeld, 14);

    // Tapping Level-3.png brings up the rating popup, whose labels can be found by their text,
    // whole or as a glob.
    const RunResult popup =
        run("goto level_screen\nframes 1\ntap Level-3.png\nwait-for rateus_button.png\n"
            "expect text=\"Rate This Game\" kind == label\n"
            "expect-count \"text=*Unlock*\" 1\n"
            "expect-count Rate_Us_Popup_screen 1\n");
    EXPECT_EQ(popup.exitCode, 0) << messages_.str();
}

// A tap that goes through leaves two touch events, down and up. Rows with two taps therefore
// expect 2, not 4: the first tap is delivered and the second refused. Rows whose only tap is
// refused expect 0.
TEST_F(ChecksTest, ATapByNodeRefusesANodeAnotherTakesTheTouchFrom) {
    const struct {
        const char* what;
        const char* script;
        const char* found;  // "" when the tap goes through
        size_t touches;     // touch events in the trace
    } cases[] = {
        {"folded column: the settings button lies over the sound button",
         "goto HelloWorld\nframes 1\ntap Sound-On.png\n",
         "covered by menu_item \"Setting-Button.png\" (tag 1) at 700, 200", 0},
        {"--force taps anyway", "goto HelloWorld\nframes 1\ntap Sound-On.png --force\n", "", 2},
        {"a popup's full-screen button lies over the activity pictures",
         "goto level_screen\nframes 1\ntap Level-3.png\nframes 1\ntap Level-1.png\n",
         "covered by menu_item \"level_Background.png\" (tag 1000)", 2},
        {"a button switched off for 1 s after a press",
         "goto HelloWorld\nframes 1\ntap Setting-Button.png\ntap Setting-Button.png\n",
         "takes no touch now", 2},
        {"a button on top is free", "goto HelloWorld\nframes 1\ntap Setting-Button.png\n", "", 2},
        {"tap-image is a tap by node too", "goto HelloWorld\nframes 1\ntap-image Sound-On.png\n",
         "covered by menu_item \"Setting-Button.png\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run(c.script);
        // A refused tap delivers nothing.
        EXPECT_EQ(ofType(r, "touch").size(), c.touches);
        // An empty text marks a tap that must succeed, so there is no failure to look up.
        if (*c.found == '\0') {
            EXPECT_EQ(r.exitCode, 0) << messages_.str();
            continue;
        }
        const std::string found = failure(r);
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
        // The refusal itself tells the script's writer how to get past it.
        EXPECT_NE(found.find("--force taps anyway"), std::string::npos) << found;
    }
}

// The frame is the time limit at 60 frames a second: 0.5 s stops on 30, 0.2 s on 12, 0.25 s on 15.
// With no limit given the wait lasts 10 s, hence 600. The row with [2] asks for a second match
// where there is one, so it runs out although the button is showing.
TEST_F(ChecksTest, AWaitThatTimesOutSaysWhatItSawLast) {
    const struct {
        const char* script;
        const char* expected;
        const char* found;
        uint64_t frame;  // where the run stopped
    } cases[] = {
        {"goto HelloWorld\nwait-for no-such.png 0.5\n", "no-such.png on the screen within 0.5 s",
         "after 0.5 s: 0 on the screen (scene \"HelloWorld\")", 30},
        {"goto HelloWorld\nwait-for Setting-Button.png gone 0.2\n",
         "Setting-Button.png gone from the screen within 0.2 s", ": 1 on the screen", 12},
        {"goto HelloWorld\nwait-for Setting-Button.png[2]\n",
         "Setting-Button.png[2] on the screen within 10 s", ": 1 on the screen", 600},
        {"launch\nwait-scene HelloWorld 1\n", "scene HelloWorld within 1 s",
         "after 1 s: scene \"Loading_Screen\"", 60},
        {"launch\nwait-log \"never said\" 0.25\n", "the log line \"never said\" within 0.25 s",
         "last log line", 15},
        {"launch\nwait-log ~ \"never*said\" 0.25\n",
         "a log line holding \"never*said\" within 0.25 s", "last log line", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = run(c.script);
        const std::string found = failure(r);
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
        const std::vector<TraceEvent> expects = ofType(r, "expect");
        // Must stop the test here if it fails, since the lines below read the first element.
        ASSERT_EQ(expects.size(), 1u);
        EXPECT_EQ(expects[0].fields.value("expected", ""), c.expected);
        EXPECT_EQ(expects[0].frame, c.frame);
    }
}

// The 11 s limit leaves a second to spare after the loading screen. Nothing presses back, so the
// second wait fails and supplies the one failure that failure() expects.
TEST_F(ChecksTest, AWaitStopsOnTheFrameItHolds) {
    const RunResult r =
        run("launch\nwait-scene HelloWorld 11\nwait-log \"You pressed back button\" 0.1\n");
    // The loading screen's 10 s end on frame 600; the wait looks before every frame it steps.
    ASSERT_GE(ofType(r, "expect").size(), 1u);
    const TraceEvent scene = ofType(r, "expect")[0];
    EXPECT_EQ(scene.fields["ok"], true);
    // The wait held on the very frame the latest scene change was traced, not a frame later.
    EXPECT_EQ(scene.frame, ofType(r, "scene").back().frame);
    EXPECT_NE(failure(r).find("last log line"), std::string::npos);

    const RunResult already = run("goto HelloWorld\nwait-scene HelloWorld\n");
    EXPECT_EQ(already.exitCode, 0);
    EXPECT_EQ(already.events.back().frame, 0u) << "a wait that holds at once steps no frame";
}

// Each script ends in a check that fails. The last row shows that a log check which holds uses up
// what it has seen: the same pattern asked again finds no line left. The row that closes the popup
// shows a count telling nodes on the screen from those hidden or off it.
TEST_F(ChecksTest, EveryCheckSaysWhatItFound) {
    const struct {
        const char* script;
        const char* found;
    } cases[] = {
        {"goto HelloWorld\nwait 3\nexpect Play_Button_Anim_5.png scale_x == 2\n",
         "scale_x 1 on sprite \"Play_Button_Anim_5.png\""},
        {"goto HelloWorld\nexpect Sound-On.png visible == false\n", "visible true on menu_item"},
        {"goto HelloWorld\nexpect Setting-Button.png y > 100\n", "y 0 on menu_item"},
        {"goto HelloWorld\nexpect no-such.png x == 1\n", "0 nodes match no-such.png"},
        {"goto HelloWorld\nexpect Sound-On.png[2] x == 1\n", "1 nodes match Sound-On.png"},
        {"goto HelloWorld\nexpect-count Sound-On.png 2\n", "1 on the screen"},
        {"goto level_screen\nframes 1\ntap Level-3.png\ntap Setting_close.png\nframes 1\n"
         "expect-count rateus_button.png 1\n",
         "0 on the screen, 1 off it or hidden"},
        {"goto HelloWorld\nwait 0.5\nexpect-host rateUs\n", "0 calls; the last host call was "},
        {"goto HelloWorld\nwait 1.1\nexpect-host moreGames 2\n", "1 call;"},
        {"goto HelloWorld\nexpect-sound no-such.mp3\n", "last sound SeaSide (1).mp3"},
        {"expect-sound no-such.mp3\n", "no sound since the last sound check that held"},
        {"goto HelloWorld\nexpect-volume music 0\n", "music volume 0.5"},
        {"goto HelloWorld\nexpect-log ~ \"nothing*here\"\n", "last log line"},
        {"launch\nexpect-log ~ native\nexpect-log ~ native\n",
         "no log line since the last log check that held"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string found = failure(run(c.script));
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
        EXPECT_NE(messages_.str().find("expected "), std::string::npos) << messages_.str();
    }
}

// The button's x is 0, so 0.4 is within 0.5 of it and 0.6 is not. A box is compared number by
// number: its bottom values 642.4, 142.4, 757.6 and 257.6 each lie 0.4 from "642 142 758 258", but
// 259 is 1.4 away from the last, which fails the whole check.
TEST_F(ChecksTest, NearHoldsWithinTheScriptsToleranceOnly) {
    const struct {
        const char* check;
        bool holds;
    } cases[] = {
        {"expect Setting-Button.png x ~= 0.4 0.5", true},
        {"expect Setting-Button.png x ~= -0.4 0.5", true},
        {"expect Setting-Button.png x ~= 0.6 0.5", false},
        {"expect Setting-Button.png x == 0.4", false},
        {"expect Setting-Button.png box ~= \"642 142 758 258\" 0.5", true},
        {"expect Setting-Button.png box ~= \"642 142 758 259\" 0.5", false},
        {"expect Setting-Button.png box == \"642 142 758 258\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        const RunResult r = run(std::string("goto HelloWorld\n") + c.check + "\n");
        EXPECT_EQ(r.exitCode, c.holds ? 0 : 1) << messages_.str();
        const std::vector<TraceEvent> expects = ofType(r, "expect");
        ASSERT_EQ(expects.size(), 1u);
        const std::string expected = expects[0].fields.value("expected", "");
        // The message must name the tolerance for ~= and leave it out for ==.
        const bool near = std::string(c.check).find("~=") != std::string::npos;
        EXPECT_EQ(expected.find(" within 0.5") != std::string::npos, near) << expected;
    }
}

// The scene check on the second line fails because the loading screen is still up. That leaves
// three lines, which are skipped in the first run and carried out in the second.
TEST_F(ChecksTest, AFailureStopsTheScriptUnlessToldToKeepGoing) {
    const char* script =
        "launch\nexpect-scene HelloWorld\nwait 5\nexpect-scene Loading_Screen\nshot late.png\n";
    // This run goes before the one that keeps going: both look for late.png in the same folder,
    // and a picture already made there would spoil the check that none was taken.
    const RunResult stopped = run(script);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.expectsFailed, 1);
    EXPECT_EQ(stopped.expectsHeld, 0);
    EXPECT_EQ(stopped.skipped, 3);
    // A stopped run still closes its trace with an "end" event.
    EXPECT_EQ(stopped.events.back().type(), "end");
    EXPECT_EQ(stopped.events.back().frame, 0u) << "the lines after the failure ran";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "late.png"));
    EXPECT_NE(
        messages_.str().find("test.txt:2: expect-scene HelloWorld: expected scene HelloWorld; "
                             "found scene \"Loading_Screen\""),
        std::string::npos)
        << messages_.str();
    EXPECT_NE(messages_.str().find("3 lines not run"), std::string::npos) << messages_.str();
    ASSERT_EQ(stopped.record.steps.size(), 6u);  // five lines and the end
    EXPECT_EQ(stopped.record.steps[1].verdict, Verdict::Failed);
    EXPECT_EQ(stopped.record.steps[2].verdict, Verdict::Skipped);

    // The first failure still decides the exit code, though the rest runs: wait 5 steps 300
    // frames, the loading screen is still showing then, so the second check holds and the picture
    // is taken.
    base_.keepGoing = true;
    const RunResult going = run(script);
    EXPECT_EQ(going.exitCode, 1);
    EXPECT_EQ(going.expectsFailed, 1);
    EXPECT_EQ(going.expectsHeld, 1);
    EXPECT_EQ(going.skipped, 0);
    EXPECT_EQ(going.events.back().frame, 300u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "late.png"));
}

// Tapping the rating button stores chack_lock_level 2, which must outlast the restart and leave no
// lock on the level screen. The host's answer of 0.5, given once at the top, must also still apply
// afterwards, as the last log check shows.
TEST_F(ChecksTest, ARestartIsANewProcessOnTheSameStore) {
    const RunResult r =
        run("host getScaleLevel ()F answer 0.5\n"
            "goto level_screen\nframes 1\ntap Level-3.png\nwait-for rateus_button.png\n"
            "tap rateus_button.png\nexpect-key chack_lock_level 2\nwait 2\n"
            "restart\n"
            "expect-scene Loading_Screen\nexpect-key chack_lock_level 2\n"
            "goto level_screen\nframes 1\nexpect-count Level_lock.png 0\n"
            "wait 5.1\nexpect-log \"Get Scale Height 0.500000\"\n");
    EXPECT_EQ(r.exitCode, 0) << messages_.str();
    const std::vector<TraceEvent> restarts = ofType(r, "restart");
    ASSERT_EQ(restarts.size(), 1u);
    // The restart event carries the old process's clock, which wait 2 alone has moved on by 120
    // frames.
    EXPECT_GT(restarts[0].frame, 120u);
    // The new process's clock starts at 0, and its launch finds the first run done.
    size_t at = 0;
    // The loop needs no bound because exactly one restart event was asserted above.
    while (r.events[at].type() != "restart") {
        ++at;
    }
    ASSERT_LT(at + 1, r.events.size());
    EXPECT_EQ(r.events[at + 1].frame, 0u);
    for (size_t i = at; i < r.events.size(); ++i) {
        EXPECT_NE(r.events[i].fields.value("key", ""), "makeuplens") << "first-run keys again";
    }
    // The run's timeline goes on across the restart.
    EXPECT_GT(r.record.totalTime, 7.0);
    // The time before it is about 2 s and after it about 5.1 s, so a total over 7 needs both
    // parts. The scene list likewise keeps both processes, each opening on the loading screen.
    EXPECT_EQ(r.scenes, (std::vector<std::string>{"Loading_Screen", "level_screen",
                                                  "Loading_Screen", "level_screen"}));
}

// Two seconds are 120 frames with more than two events on each, over 240 in all, yet the step must
// keep fewer than 12 entries.
TEST_F(ChecksTest, TheRecordFoldsEventsRepeatedFrameAfterFrame) {
    const RunResult r = run("goto HelloWorld\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.record.steps.size(), 3u);  // two lines and the end
    const StepRecord& wait = r.record.steps[1];
    EXPECT_EQ(wait.line, 2);
    EXPECT_GT(wait.eventCount, 240u);
    EXPECT_LT(wait.events.size(), 12u);
    bool folded = false;
    for (const FoldedEvent& e : wait.events) {
        if (e.type == "host" && e.text.find("getScaleLevel") != std::string::npos) {
            EXPECT_GE(e.count, 119);
            // The count must equal the span of frames, one call on each with no gap: frames 1 to
            // 120 would give 120.
            EXPECT_EQ(e.lastFrame - e.firstFrame + 1, static_cast<uint64_t>(e.count));
            folded = true;
        }
    }
    // Without this the test would pass if no getScaleLevel entry were found at all.
    EXPECT_TRUE(folded);
}

}  // namespace
}  // namespace player
