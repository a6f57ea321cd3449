// The interactive session driven by synthetic mouse and key events: what the game receives,
// what is recorded, and that the recording replays to the same trace and pictures.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/play_session.h"
#include "player/recorder.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/trace.h"
#include "player/window.h"
#include "render_test_support.h"

namespace {

using render_test::TempDir;

// The recording and the output folder sit side by side in the temporary folder: sub "play" gives
// the folder play and the file play.txt. At scale 0.5 the window is 384 x 512 pixels for the 768 x
// 1024 engine points, so one window pixel is two points.
player::Options optionsIn(const TempDir& dir, const std::string& sub) {
    player::Options o;
    o.outDir = dir.file(sub);
    o.recordPath = dir.file(sub + ".txt");
    o.scale = 0.5;
    return o;
}

std::vector<std::string> traceFileLines(const std::string& path) {
    std::vector<std::string> out;
    // A file that cannot be opened gives an empty list, not a failure, so callers check for
    // emptiness before they compare.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Parses a session's recording and runs it headless with `options`.
player::RunResult replay(const std::string& recording, const std::string& recordPath,
                         const player::Options& options) {
    const player::ParseResult parsed = player::parseScript(recording, recordPath);
    // The inner condition keeps front() from being called on an empty error list. A parse failure
    // is recorded but does not stop the run, because an ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front()) << "\n" << recording;
    return player::runScript(parsed.script, options);
}

TEST(PlaySession, WindowPixelsBecomeEnginePointsAsRecorded) {
    TempDir dir;
    player::PlaySession session(optionsIn(dir, "out"));
    struct Case {
        double px, py;
        float x, y;
    };
    // Points are window pixels times two with y flipped: (192, 412) gives x 384 and y 1024 - 824 =
    // 200. Positions outside the window are clamped to its edges, even huge ones, and results are
    // rounded to three decimals: 100.12345 * 2 = 200.2469 becomes 200.247.
    const Case cases[] = {
        {0, 0, 0, 1024},
        {384, 512, 768, 0},
        {192, 412, 384, 200},
        {-50, 9000, 0, 0},
        {100.12345, 0.5, 200.247f, 1023},
        {1e300, -1e300, 768, 1024},
    };
    for (const Case& c : cases) {
        const engine::Vec2 p = session.toEngine(c.px, c.py);
        // The comparison is exact, because the game must receive the very value that the
        // recording's three decimals will give back on replay.
        EXPECT_EQ(p.x, c.x) << c.px;
        EXPECT_EQ(p.y, c.y) << c.py;
    }
    EXPECT_EQ(player::Recorder::pointText({200.2468f, 0}), "200.247 0.000");
    // A tiny negative value is written without its sign, as 0.000 and not -0.000.
    EXPECT_EQ(player::Recorder::pointText({-0.0001f, 5}), "0.000 5.000");
}

TEST(PlaySession, NothingHappensBeforeStart) {
    TempDir dir;
    player::PlaySession session(optionsIn(dir, "out"));
    // A press before start() is dropped silently, while a key is refused with a message for the
    // player.
    session.mouseDown(10, 10);
    EXPECT_FALSE(session.isPressed());
    std::string message;
    EXPECT_FALSE(session.key(player::PlayKey::Shot, &message));
    EXPECT_FALSE(message.empty());
}

// Plays a short session in the window's way: the loading screen, the main menu's play button
// pressed with a small slide, a shot and a dump, back, the app in the background and back,
// a reward, and a touch still held when the window closes.
void playSession(player::PlaySession& s) {
    for (int i = 0; i < 11 * 60; ++i) {
        s.frame();
    }
    s.mouseDown(192.3, 412.1);  // the play button at (384, 200)
    s.frame();
    // The slide ends at engine point (387.4, 201.6), only a few points from where the press began.
    s.mouseMove(193.7, 411.2);
    s.mouseMove(193.7, 411.2);  // no move: not delivered, not recorded
    s.frame();
    s.mouseUp(193.7, 411.2);
    for (int i = 0; i < 90; ++i) {
        s.frame();
    }
    std::string message;
    EXPECT_TRUE(s.key(player::PlayKey::Shot, &message)) << message;
    EXPECT_TRUE(s.key(player::PlayKey::Dump, &message)) << message;
    EXPECT_TRUE(s.key(player::PlayKey::Back, &message)) << message;
    s.frame();
    EXPECT_TRUE(s.key(player::PlayKey::Background, &message));
    // Frames keep arriving while the app is in the background, so the replay has to treat those
    // ten in the same way.
    for (int i = 0; i < 10; ++i) {
        s.frame();
    }
    EXPECT_TRUE(s.key(player::PlayKey::Foreground, &message));
    EXPECT_TRUE(s.key(player::PlayKey::Reward, &message));
    s.frame();
    // This press at engine point (40, 984) has no matching release. One test expects finish() to
    // lift it, the other expects it to be the recording's last line.
    s.mouseDown(20, 20);
    s.frame();
}

TEST(PlaySession, TheRecordingReplaysToTheSameTraceAndShots) {
    struct Case {
        const char* what;
        bool earlierSession;  // the settings file was left by an earlier session
    };
    for (const Case c : {Case{"first run", false}, Case{"settings from before", true}}) {
        TempDir dir;
        const player::Options options = optionsIn(dir, "play");
        if (c.earlierSession) {
            // The earlier session uses the same options, so its settings stay in the folder where
            // the second session starts. It is finished and destroyed before that one is created.
            player::PlaySession before(options);
            std::string error;
            ASSERT_TRUE(before.start(&error)) << error;
            for (int i = 0; i < 30; ++i) {
                before.frame();
            }
            ASSERT_TRUE(before.finish(&error)) << error;
        }
        std::vector<std::string> played;
        {
            player::PlaySession session(options);
            std::string error;
            ASSERT_TRUE(session.start(&error)) << c.what << ": " << error;
            playSession(session);
            ASSERT_TRUE(session.finish(&error)) << error;
        }
        played = traceFileLines(player::tracePathOf(options));
        ASSERT_FALSE(played.empty()) << c.what;

        const std::string recording = render_test::readFile(options.recordPath);
        // Settings found at the start must be in the recording as "store-" lines, since the replay
        // runs in a folder of its own without that file. A first run must have no such lines.
        EXPECT_EQ(recording.find("store-") != std::string::npos, c.earlierSession) << recording;
        // The press at pixel (192.3, 412.1) becomes x 384.6 and y 1024 - 824.2 = 199.8.
        EXPECT_NE(recording.find("down 384.600 199.800"), std::string::npos) << recording;
        EXPECT_NE(recording.find("\nup 40.000 984.000\n"), std::string::npos)
            << "the held touch is lifted at the end:\n"
            << recording;
        // Only the output folder is set, so all else the replay needs comes from the recording or
        // from the defaults. The separate folder also keeps the played trace and pictures from
        // being overwritten.
        player::Options replayOptions;
        replayOptions.outDir = dir.file("replay");
        const player::RunResult result = replay(recording, options.recordPath, replayOptions);
        ASSERT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(traceFileLines(player::tracePathOf(replayOptions)), played) << c.what << "\n"
                                                                              << recording;
        EXPECT_EQ(result.finalScene, "HelloWorld") << "play, then back to the main menu";
        const std::string shotPlayed = render_test::readFile(dir.file("play/shot-001.png"));
        // Without this check two empty strings would pass the comparison below.
        EXPECT_FALSE(shotPlayed.empty());
        EXPECT_EQ(render_test::readFile(dir.file("replay/shot-001.png")), shotPlayed) << c.what;
        EXPECT_EQ(render_test::readFile(dir.file("replay/dump-001.json")),
                  render_test::readFile(dir.file("play/dump-001.json")));
    }
}

TEST(PlaySession, AKilledSessionLeavesARecordingThatReplaysUpToItsLastCommand) {
    TempDir dir;
    const player::Options options = optionsIn(dir, "play");
    // The session runs in a child process so that SIGKILL ends it alone and the test can go on to
    // read what it left on disk.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The session dies without finishing: no end event, no closing of its files.
        player::PlaySession session(options);
        std::string error;
        if (!session.start(&error)) {
            // _exit skips destructors and exit handlers, so the child does not clean up the
            // temporary folder that the parent still needs. The status 3 shows up in the parent's
            // failure message.
            _exit(3);
        }
        playSession(session);
        for (int i = 0; i < 45; ++i) {
            session.frame();  // after the last command: not in the recording
        }
        // SIGKILL cannot be caught and discards whatever is still buffered in the process, so only
        // what was already handed to the system survives.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    // Waiting for the child guarantees that nobody is writing the files any more when they are
    // read below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    const std::string recording = render_test::readFile(options.recordPath);
    ASSERT_FALSE(recording.empty());
    // The expected line with both its newlines is 21 characters long. The 46 frames run after that
    // press, one in playSession and 45 here, leave no "frames" line.
    EXPECT_EQ(recording.substr(recording.size() - 21), "\ndown 40.000 984.000\n")
        << "the last command is the last line:\n"
        << recording;
    player::Options replayOptions;
    replayOptions.outDir = dir.file("replay");
    const player::RunResult result = replay(recording, options.recordPath, replayOptions);
    ASSERT_EQ(result.exitCode, 0) << result.error;
    std::vector<std::string> replayed = traceFileLines(player::tracePathOf(replayOptions));
    ASSERT_FALSE(replayed.empty());
    EXPECT_NE(replayed.back().find("\"type\":\"end\""), std::string::npos);
    // The replay finishes properly and so writes an end event that the killed session never
    // reached; it is removed before the comparison.
    replayed.pop_back();
    // The killed session's trace holds every event up to its last command, and then some.
    const std::vector<std::string> played = traceFileLines(player::tracePathOf(options));
    // This keeps played[i] in range in the loop below, and the minimum of 500 events makes sure
    // that the common part is a substantial one.
    ASSERT_GE(played.size(), replayed.size());
    EXPECT_GT(replayed.size(), 500u);
    for (size_t i = 0; i < replayed.size(); ++i) {
        ASSERT_EQ(played[i], replayed[i]) << "line " << i + 1;
    }
}

TEST(Recorder, LongPausesAreSplitIntoFramesTheScriptAccepts) {
    player::Recorder r;
    r.seed(7);
    r.launch();
    // Five frames more than one "frames" command may hold, so the pause must come out as two
    // commands: the maximum, then 5.
    for (int64_t i = 0; i < player::kMaxFrames + 5; ++i) {
        r.frame();
    }
    r.back();
    r.frame();
    const std::string text = r.text();
    EXPECT_NE(text.find("frames " + std::to_string(player::kMaxFrames) + "\nframes 5\nback\n"),
              std::string::npos)
        << text;
    // Frames not yet followed by a command are included in text() too.
    EXPECT_NE(text.find("back\nframes 1\n"), std::string::npos) << text;
    const player::ParseResult parsed = player::parseScript(text, "recorded.txt");
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
}

TEST(Recorder, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    player::Recorder r;
    std::string error;
    EXPECT_FALSE(r.write(dir.file("no/such/folder.txt"), &error));
    EXPECT_FALSE(error.empty());
}

// Puts an environment variable back as it was.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            had_ = true;
            // The value is copied before unsetenv, which may invalidate the pointer from getenv. A
            // variable that was set but empty still counts as set and is restored as empty.
            value_ = v;
        }
        unsetenv(name);
    }
    ~EnvGuard() {
        // A variable that was not set at the start is left alone.
        if (had_) {
            setenv(name_, value_.c_str(), 1);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    bool had_ = false;
    std::string value_;
};

TEST(RunPlay, WithoutADisplayItSaysSoAndExitsWithTwo) {
    // Both variables are removed, since either one could lead to a display on the machine that
    // runs the tests.
    EnvGuard display("DISPLAY");
    EnvGuard wayland("WAYLAND_DISPLAY");
    TempDir dir;
    ::testing::internal::CaptureStderr();
    const int status = player::runPlay(optionsIn(dir, "out"));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(message.find("no display"), std::string::npos) << message;
    // The refusal comes before any trace file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/trace.jsonl")));
}

}  // namespace
