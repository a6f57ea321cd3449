// Taps, drags, rubs and keys against the game's input switch; drags and rubs by selector;
// expect-shot against a baseline folder.
#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/native_libs.h"
#include "player/runner.h"
#include "script_run_fixture.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Adds a way to read a run's failure text to the shared script fixture. The tests pass a script to
// run() and look at the exit code and the trace events; settings changed in base_ carry over to
// the later runs of the same test.
class TouchCommandsTest : public player_test::ScriptRunTest {
protected:
    // The found text of the run's failed check, "" when none failed.
    std::string failure(const RunResult& r) {
        // The first failed check in trace order wins. A failed check without a found text would
        // also give "", so the tests that expect success look at the exit code too.
        for (const TraceEvent& e : ofType(r, "expect")) {
            if (e.fields["ok"] == false) {
                return e.fields.value("found", "");
            }
        }
        return "";
    }
};

// The spa's soap stage played to its end: the game switches its input off for 1 s while the
// soap flies back (frames 200 to 260).
constexpr const char* kSoapDone =
    "goto spa_screen_playarea\nwait-for Soap-button-1.png\ntap Soap-button-1.png\nwait 1.1\n"
    "drag Soap-use.png 380 580 160\nwait-for Soap-use.png gone\n";

TEST_F(TouchCommandsTest, InputOffRefusesTouchesAndKeysWithTheReason) {
    // Input goes off at frame 200, which is 3.333333 s at 60 frames a second, and stays off for 60
    // frames. The 0.5 s timeout therefore ends after about 30 frames, while input is still off.
    // The two taps that are sent are told apart by the node's x: 1000 when the game ignored the
    // tap, 630 when it acted on it.
    const struct {
        const char* what;
        const char* then;
        const char* found;  // "" when the run holds
        // Touch events beyond those of the soap stage itself: 0 when the command is refused, 2 for
        // a tap, which is a press and a lift.
        size_t touchesAfter;
    } cases[] = {
        {"a tap by node", "tap Shower-Button.png\n", "input is off since frame 200 (t 3.333333 s)",
         0},
        {"a tap at a point", "tap 415.949 140\n", "wait-input waits for it", 0},
        {"a drag by node", "drag Shower-Button.png 300 600 3\n", "--force sends it anyway", 0},
        {"a drag between points", "drag 630 458 300 600 3\n", "takes no touch or key now", 0},
        {"a rub", "rub Shower-Button.png 3\n", "input is off since frame 200", 0},
        {"the back key", "back\n", "input is off since frame 200", 0},
        {"forced, the tap is sent (and the game ignores it)",
         "tap Shower-Button.png --force\nwait 1.1\nexpect Shower-use.png x ~= 1000 1\n", "", 2},
        {"wait-input, then the tap goes through",
         "wait-input\ntap Shower-Button.png\nwait 1.1\nexpect Shower-use.png x ~= 630 1\n", "", 2},
        {"wait-input gives up after its timeout", "wait-input 0.5\n",
         "after 0.5 s: the game's input is off since frame 200", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The soap stage alone gives the number of touches to subtract, so the count below belongs
        // to the added command. This relies on the stage sending the same touches in both runs.
        const RunResult before = run(kSoapDone);
        ASSERT_EQ(before.exitCode, 0) << messages_.str();
        const size_t touches = ofType(before, "touch").size();
        const RunResult r = run(std::string(kSoapDone) + c.then);
        // An empty found text stands for success, so it also selects the expected exit code.
        EXPECT_EQ(r.exitCode, *c.found == '\0' ? 0 : 1) << messages_.str();
        const std::string found = failure(r);
        // Searching for "" matches any text, so for the cases that hold this line proves nothing
        // and the exit code above is the real check.
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
        // The sizes are unsigned: a second run with fewer touches would wrap to a huge number and
        // fail here.
        EXPECT_EQ(ofType(r, "touch").size() - touches, c.touchesAfter);
    }
}

TEST_F(TouchCommandsTest, DragsAndRubsStartAtTheNodeAndKeepTheCoverRule) {
    // The drag and rub cases that hold confirm their effect through the soap nodes in the script
    // itself. The refused ones compare the reason, including the --force wording, which differs
    // between a drag and a rub.
    const struct {
        const char* what;
        const char* script;
        const char* found;  // "" when the run holds
    } cases[] = {
        {"a drag from the tool to a point does the soap stage", kSoapDone, ""},
        {"a drag from the tool to a node does it too",
         "goto spa_screen_playarea\nwait-for Soap-button-1.png\ntap Soap-button-1.png\nwait 1.1\n"
         "drag Soap-use.png Soap_Mask.png 160\nwait-for Soap-use.png gone\n"
         "expect Soap_Mask.png opacity == 255\n",
         ""},
        {"a rub presses the node and moves over it",
         "goto spa_screen_playarea\nwait-for Soap-button-1.png\ntap Soap-button-1.png\nwait 1.1\n"
         "rub Soap-use.png 40\nexpect Soap_Mask.png opacity > 0\n",
         ""},
        {"a covered node is refused", "goto HelloWorld\nframes 1\ndrag Sound-On.png 100 100\n",
         "covered by menu_item \"Setting-Button.png\" (tag 1) at 700, 200, which takes the touch "
         "first (--force drags anyway)"},
        {"so is a rub", "goto HelloWorld\nframes 1\nrub Sound-On.png\n", "(--force rubs anyway)"},
        {"a drag's start must be on the screen",
         "goto HelloWorld\nframes 1\ndrag no-such.png 1 1\n", "0 on the screen"},
        {"and its end node too", "goto HelloWorld\nframes 1\ndrag Setting-Button.png no-such.png\n",
         "0 on the screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run(c.script);
        EXPECT_EQ(r.exitCode, *c.found == '\0' ? 0 : 1) << messages_.str();
        const std::string found = failure(r);
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
    }
    // A rub is a press, N moves a frame apart and a lift at the centre.
    const RunResult r = run("goto HelloWorld\nframes 1\nrub Setting-Button.png 6\n");
    const std::vector<TraceEvent> touches = ofType(r, "touch");
    // Six moves plus the press and the lift make 8. Stopping here on another count also keeps
    // front() and back() off an empty list.
    ASSERT_EQ(touches.size(), 8u);
    EXPECT_EQ(touches.front().fields["phase"], "began");
    EXPECT_EQ(touches.back().fields["phase"], "ended");
    EXPECT_EQ(touches.front().fields["x"], touches.back().fields["x"]);
    // The moves fall on frames 1 to 6 after the press and the lift on frame 7.
    EXPECT_EQ(touches.back().frame - touches.front().frame, 7u);
}

TEST_F(TouchCommandsTest, AFailedWaitLogShowsTheLastDistinctLines) {
    // The text is never logged, so the wait runs out after 0.5 s and its failure message has to
    // show what was logged instead.
    const RunResult r = run("goto HelloWorld\nwait 2\nwait-log \"never said\" 0.5\n");
    const std::string found = failure(r);
    // The banner's per-frame lines take one place each, the earlier lines stay in view.
    EXPECT_NE(found.find("last log line \""), std::string::npos) << found;
    EXPECT_NE(found.find("the other lines before it, newest first:"), std::string::npos) << found;
    EXPECT_NE(found.find("Get Scale Height"), std::string::npos) << found;
    // Finding the same position from both ends means the line is listed once. The check above is
    // needed first, because a missing line would give npos from both ends and pass here.
    EXPECT_EQ(found.find("Get Scale Height"), found.rfind("Get Scale Height")) << found;
}

TEST_F(TouchCommandsTest, ExpectShotFailsOnAChangeAndHoldsWithinItsTolerance) {
    const fs::path baseline = dir_.path() / "baseline";
    // The runs below take their options from base_, so the baseline folder applies until it is
    // cleared at the end of the test.
    base_.baselineDir = baseline.string();
    // The main menu's play button grows for 2.5 s: a shot at 2.4 s differs from one at 3 s in the
    // button's block only.
    base_.updateBaseline = true;
    // In update mode the shot is stored as the baseline. At 3 s the button has stopped growing, so
    // later shots at 3 s can match it.
    ASSERT_EQ(run("goto HelloWorld\nwait 3\nexpect-shot menu\n").exitCode, 0) << messages_.str();
    EXPECT_TRUE(fs::exists(baseline / "menu.png"));
    // Left on, the next runs would store their shots instead of comparing them, and the failing
    // cases would not fail.
    base_.updateBaseline = false;
    // The 100000 case holds yet still reports the changed pixels, so a tolerance does not hide a
    // difference. The last case asks for a shot that has no stored baseline, which is a failure
    // and not a silent pass.
    const struct {
        const char* script;
        bool holds;
        const char* found;
    } cases[] = {
        {"goto HelloWorld\nwait 3\nexpect-shot menu\n", true, "the same pixels"},
        {"goto HelloWorld\nwait 2.4\nexpect-shot menu\n", false, "pixels changed (at most 0 may)"},
        {"goto HelloWorld\nwait 2.4\nexpect-shot menu 100000\n", true,
         "pixels changed (at most "
         "100000 may)"},
        {"goto HelloWorld\nwait 3\nexpect-shot other\n", false, "(--update-baseline writes it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = run(c.script);
        EXPECT_EQ(r.exitCode, c.holds ? 0 : 1) << messages_.str();
        const std::vector<TraceEvent> expects = ofType(r, "expect");
        // These scripts hold a single check, so the one expect event must be the shot's.
        ASSERT_EQ(expects.size(), 1u);
        EXPECT_NE(expects[0].fields.value("found", "").find(c.found), std::string::npos)
            << expects[0].fields.value("found", "");
    }
    // A failed comparison leaves its diff picture beside the shot, and the report shows it.
    const RunResult r = run("goto HelloWorld\nwait 2.4\nexpect-shot menu\n");
    EXPECT_TRUE(fs::exists(dir_.path() / "menu.diff.png"));
    EXPECT_NE(failure(r).find("the changed pixels in menu.diff.png"), std::string::npos);

    // A block of 2 x 2 pixels planted into the baseline: 4 pixels changed, held by a tolerance
    // of 4.
    cairo_surface_t* planted = cairo_image_surface_create_from_png((baseline / "menu.png").c_str());
    ASSERT_EQ(cairo_surface_status(planted), CAIRO_STATUS_SUCCESS);
    cairo_t* cr = cairo_create(planted);
    cairo_set_source_rgb(cr, 1, 0, 0);
    // The rectangle lies on whole pixel edges, so there is no blending at its border and exactly 4
    // pixels change: x 20 and 21, y 30 and 31.
    cairo_rectangle(cr, 20, 30, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    // This overwrites the stored baseline, so from here on a shot at 3 s differs from it in the
    // planted block.
    ASSERT_EQ(cairo_surface_write_to_png(planted, (baseline / "menu.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(planted);
    // The 227 is the largest channel gap between pure red and what the menu draws at that spot, so
    // a change to the picture there changes this number.
    EXPECT_NE(failure(run("goto HelloWorld\nwait 3\nexpect-shot menu\n"))
                  .find("4 pixels changed (at most 0 may), by up to 227 in a channel, within x 20 "
                        "to 21, y 30 to 31"),
              std::string::npos)
        << messages_.str();
    // The limit is inclusive: 4 changed pixels hold under 4 and fail under 3.
    EXPECT_EQ(run("goto HelloWorld\nwait 3\nexpect-shot menu 4\n").exitCode, 0) << messages_.str();
    EXPECT_EQ(run("goto HelloWorld\nwait 3\nexpect-shot menu 3\n").exitCode, 1);

    // With no baseline folder set, the check has to fail and name the option that is needed.
    base_.baselineDir.clear();
    EXPECT_NE(failure(run("goto HelloWorld\nexpect-shot menu\n")).find("--baseline DIR"),
              std::string::npos);
}

TEST_F(TouchCommandsTest, AnUnknownNameInACheckSaysWhichNamesAreNear) {
    // The misspelt names cover images, screen classes, sounds, host methods and store keys. A
    // difference in letter case alone counts as unknown, as with "helloworld", and several near
    // names are listed together, as with the three Play_Button_Anim pictures.
    const struct {
        const char* script;
        const char* found;
    } cases[] = {
        {"goto HelloWorld\nwait-for Setting-Buton.png 0.1\n",
         "the game has no image \"Setting-Buton.png\"; did you mean 'Setting-Button.png'?; "
         "`vellumire list images` shows them all"},
        {"goto HelloWorld\nexpect-count Play_Button_Anim_9.png 1\n",
         "did you mean 'Play_Button_Anim_1.png', 'Play_Button_Anim_2.png' or "
         "'Play_Button_Anim_3.png'?"},
        {"goto HelloWorld\ntap Setting-Buton.png\n", "did you mean 'Setting-Button.png'?"},
        {"goto HelloWorld\nexpect-scene helloworld\n",
         "the game has no screen class \"helloworld\"; did you mean 'HelloWorld'?"},
        {"goto HelloWorld\nwait 1\nexpect-sound clik.mp3\n",
         "the game has no sound \"clik.mp3\"; did you mean 'click.mp3'?"},
        {"goto HelloWorld\nexpect-host rateus\n",
         "the game has no host method \"rateus\"; did you mean 'rateUs'?"},
        {"launch\nexpect-key chack_lock_levl 2\n",
         "the store has no key chack_lock_levl; did you mean 'chack_lock_level'?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string found = failure(run(c.script));
        // The expected texts are not empty, so a run without a failed check would fail here as
        // well.
        EXPECT_NE(found.find(c.found), std::string::npos) << found;
    }
    // Known names and globs get no such note.
    for (const char* script : {"goto HelloWorld\nwait-for \"Nothing*.png\" 0.1\n",
                               "goto HelloWorld\nexpect-count Level-1.png 1\n",
                               "goto HelloWorld\nexpect-host rateUs\n"}) {
        SCOPED_TRACE(script);
        const std::string found = failure(run(script));
        // These scripts must still fail, for the ordinary reason that nothing matched. Without
        // this line, a run that passed would give an empty text and slip through the check below.
        EXPECT_FALSE(found.empty());
        EXPECT_EQ(found.find("the game has no"), std::string::npos) << found;
    }
}

}  // namespace
}  // namespace player
