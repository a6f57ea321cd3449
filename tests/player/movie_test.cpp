// Movies of runs, read back with the ffmpeg tools: frame count, size and length follow the game
// clock and the frame rate, the same script gives the same frames, the frames show what a shot
// shows, and an encoder that is missing, fails or finds the disk full gives a clear error and no
// partial file.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "player/cli.h"
#include "player/movie.h"
#include "player/play_session.h"
#include "player/runner.h"
#include "player/script.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// A status of -1 means no exit status was had: the pipe did not open, or the child did not exit by
// itself. A shell's own statuses run from 0 to 255, so -1 cannot be confused with one of them.
struct Command {
    int status = -1;
    std::string output;
};

// Runs `command` through the shell; its exit status and standard output.
Command shell(const std::string& command) {
    Command c;
    // The pipe carries standard output alone. Error text reaches `output` if the command itself
    // says 2>&1, as the disk-full and size-limit tests do.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return c;
    }
    char buffer[1 << 16];
    size_t n = 0;
    // Reads until end of file, so the child can write more than the pipe holds without blocking.
    // Appending by length keeps zero bytes, which the raw pixels from decoded() are full of.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        c.output.append(buffer, n);
    }
    // pclose waits for the child and returns a wait status, not an exit code. WIFEXITED tells a
    // normal exit from death by a signal, and WEXITSTATUS then takes the code out.
    const int status = pclose(pipe);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

// Makes one shell word of any string by putting it in single quotes, where the shell expands
// nothing. A single quote inside closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char ch : s) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

// What the container says of a movie's video stream.
// Whether a working file of the movie `name` (".NAME.part" and after it the run's own part) is
// in `dir`.
bool workingFileIn(const fs::path& dir, const std::string& name) {
    // rfind with position 0 can match at the start of the name alone, so this is a prefix test:
    // for m.mp4 both ".m.mp4.part" and ".m.mp4.part.7" count. The iterator throws if `dir` does
    // not exist.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("." + name + ".part", 0) == 0) {
            return true;
        }
    }
    return false;
}

// Filled in by probe(). A field ffprobe does not report keeps its default, so a file that is
// missing or unreadable shows as -1 frames and a size of 0 by 0, which no expectation here
// accepts.
struct Probe {
    std::string codec, pixelFormat, rate;
    int width = 0, height = 0;
    int64_t frames = -1;
    double duration = -1;
};

Probe probe(const std::string& file) {
    // -count_frames makes ffprobe decode the stream and count, so nb_read_frames is what can
    // really be read back and not a number taken from the header. The output format gives plain
    // key=value lines, with no section lines around them.
    const Command c = shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,pix_fmt,r_frame_rate,width,height,nb_read_frames:format=duration "
        "-of default=nw=1 " +
        quoted(file));
    Probe p;
    std::istringstream lines(c.output);
    std::string line;
    while (std::getline(lines, line)) {
        // The order of the lines does not matter, as each is told by its key. Without a '=' the
        // position is npos, and npos + 1 wraps to 0, so key and value are both the whole line.
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name") {
            p.codec = value;
        } else if (key == "pix_fmt") {
            p.pixelFormat = value;
        } else if (key == "r_frame_rate") {
            p.rate = value;
        } else if (key == "width") {
            // The number conversions throw on text such as the N/A ffprobe prints for an unknown
            // value, which ends the test with the exception instead of passing on a wrong number.
            p.width = std::stoi(value);
        } else if (key == "height") {
            p.height = std::stoi(value);
        } else if (key == "nb_read_frames") {
            p.frames = std::stoll(value);
        } else if (key == "duration") {
            p.duration = std::stod(value);
        }
    }
    return p;
}

// Every decoded frame of a movie (or the pixels of a picture) as packed RGB bytes.
std::string decoded(const std::string& file) {
    // Raw video has no header and no gaps between frames, so frame k starts at k * width * height
    // * 3. At 384 by 512 a frame is 589,824 bytes. The final "-" sends it all to standard output,
    // where shell() collects it.
    return shell("ffmpeg -v error -i " + quoted(file) + " -f rawvideo -pix_fmt rgb24 -").output;
}

// The game clock at the end of a run: the "t" of the trace's last event.
double gameSeconds(const std::string& tracePath) {
    const std::string trace = player_test::readFile(tracePath);
    // The search starts one before the last character, so it passes over the newline that ends the
    // trace and finds the one before the last event. With a single event it finds npos, and npos +
    // 1 is 0: the whole text is parsed.
    const size_t last = trace.rfind('\n', trace.size() - 2);
    return nlohmann::json::parse(trace.substr(last + 1)).at("t").get<double>();
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because the text getenv points to may be
        // changed by it.
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back the earlier value, or removes the variable if there was none. It runs on an early
    // return from a failed ASSERT too, so later tests in the process do not inherit the setting.
    ~ScopedEnv() {
        if (hadOld_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life, and could undo
    // a setting made in between.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was set to an empty string from one that was not set at all; `old_` is
    // empty in both cases.
    bool hadOld_ = false;
};

// GoogleTest builds a new fixture for each test, so every test gets its own temporary directory
// and can reuse names such as m.mp4 without meeting another test's files.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. A machine without the tools
        // thus gives a failure that says what to install, not a skip that could go unnoticed.
        if (shell("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null").status != 0) {
            GTEST_FAIL() << "ffmpeg and ffprobe are needed: install them with "
                            "scripts/install-deps.sh";
        }
    }

    // `options` is taken by value, so setting outDir here leaves the caller's copy alone and one
    // Options can serve several runs. The movie path is the caller's to set; left empty, the run
    // makes no movie.
    RunResult run(const std::string& text, const std::string& outName, Options options) {
        options.outDir = dir_ / outName;
        return runScript(parseScript(text, "movie.txt").script, options);
    }

    player_test::TempDir dir_;
};

// 182 game frames: 3.0333 s.
constexpr const char* kShortScript = "launch\nwait 2\ntap 384 200\nwait 1\n";
// The game runs 60 frames a second: the two waits make 120 + 60 = 180 frames, and the other 2 come
// from the rest of the script. Changing the script means changing this number as well.
constexpr int64_t kShortScriptFrames = 182;

// Runs one script at several rates and scales and compares three accounts of the movie: what the
// run reports, what ffprobe reads from the file, and what the game clock in the trace implies.
TEST_F(MovieTest, FramesSizeAndLengthFollowTheGameClockAndTheFrameRate) {
    struct Case {
        const char* file;
        int fps;
        double scale;
        const char* codec;
        int width, height;  // as the container has them (odd sizes padded)
    };
    // The sizes come from a full picture of 768 by 1024. At scale 0.3 that is 230.4 by 307.2, cut
    // to 230 by 307, and the odd height is padded to 308 because yuv420p halves the colour planes
    // and needs even sides. The upper-case .MP4 shows that the ending is matched without case.
    const Case cases[] = {
        {.file = "default.mp4",
         .fps = 30,
         .scale = 0.5,
         .codec = "h264",
         .width = 384,
         .height = 512},
        {.file = "every-frame.mp4",
         .fps = 60,
         .scale = 0.25,
         .codec = "h264",
         .width = 192,
         .height = 256},
        {.file = "odd-rate-odd-size.MP4",
         .fps = 25,
         .scale = 0.3,
         .codec = "h264",
         .width = 230,
         .height = 308},
        {.file = "web.webm", .fps = 20, .scale = 0.5, .codec = "vp9", .width = 384, .height = 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Options options;
        options.movieFps = c.fps;
        options.movieScale = c.scale;
        options.moviePath = dir_ / c.file;
        const RunResult r = run(kShortScript, std::string("out-") + c.file, options);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        const double game = gameSeconds(r.tracePath);
        // Fixes the game's length first, since the expected frame counts below are worked out from
        // it.
        ASSERT_NEAR(game, kShortScriptFrames / 60.0, 1e-6);
        // Integer division drops a last movie frame the game did not fill: 182 * 30 / 60 = 91 and
        // 182 * 60 / 60 = 182 come out even, while 182 * 25 / 60 = 75.8 gives 75 and 182 * 20 / 60
        // = 60.7 gives 60.
        const int64_t expectedFrames = kShortScriptFrames * c.fps / 60;
        EXPECT_EQ(r.moviePath, options.moviePath);
        EXPECT_EQ(r.movieFrames, expectedFrames);

        const Probe p = probe(options.moviePath);
        EXPECT_EQ(p.codec, c.codec);
        EXPECT_EQ(p.pixelFormat, "yuv420p");
        EXPECT_EQ(p.rate, std::to_string(c.fps) + "/1");
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.frames, expectedFrames);
        EXPECT_NEAR(p.duration, static_cast<double>(expectedFrames) / c.fps, 0.002);
        // The dropped remainder must be shorter than one movie frame. At 25 fps the movie lasts 75
        // / 25 = 3.0 s against 3.0333 s of game, a gap of 0.033 s where 0.04 s is allowed.
        EXPECT_LT(std::fabs(p.duration - game), 1.0 / c.fps);
        // Nothing of the encoder's work is left beside the movie.
        EXPECT_FALSE(workingFileIn(dir_.path(), c.file));
    }
}

// Checks repeatability at three levels, trace, decoded pixels and file bytes, then runs without a
// movie to show that filming does not alter what the game does.
TEST_F(MovieTest, TheSameScriptGivesTheSameMovieAndTheSameTraceAsWithoutOne) {
    std::vector<std::string> traces, frames, files;
    for (const char* name : {"first", "second"}) {
        Options options;
        options.moviePath = dir_ / (std::string(name) + ".mp4");
        const RunResult r = run(kShortScript, name, options);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        traces.push_back(player_test::readFile(r.tracePath));
        frames.push_back(decoded(options.moviePath));
        files.push_back(player_test::readFile(options.moviePath));
    }
    // At the default 30 fps and half size this is 91 frames of 589,824 bytes. The check comes
    // first because two failed decodes would both be empty and so compare equal.
    ASSERT_EQ(frames[0].size(), size_t{384} * 512 * 3 * (kShortScriptFrames / 2));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both operands, which are tens of
    // megabytes of binary data.
    EXPECT_TRUE(frames[0] == frames[1]) << "two runs decoded to different frames";
    EXPECT_TRUE(files[0] == files[1]) << "two runs wrote different bytes";
    const RunResult without = run(kShortScript, "without", Options{});
    ASSERT_EQ(without.exitCode, 0) << without.error;
    EXPECT_EQ(player_test::readFile(without.tracePath), traces[0]);
    EXPECT_TRUE(without.moviePath.empty());
}

// Films the same script that another run plays without a movie. Filming draws many more frames, so
// a message logged at drawing time would make the two traces differ.
TEST_F(MovieTest, RefusedRealArtIsLoggedWhenTheGameAsksNotWhenAFrameIsDrawn) {
    // A font that is no font: the description screen's label names it.
    const fs::path art = dir_ / "art";
    fs::create_directories(art / "fonts");
    player_test::writeFile(art / "fonts/Marker Felt.ttf", "<html>a web page</html>");
    constexpr const char* kScript = "goto Description_screen\nwait 0.5\n";
    Options options;
    options.assetsDir = art.string();
    const RunResult without = run(kScript, "without", options);
    ASSERT_EQ(without.exitCode, 0) << without.error;
    options.moviePath = dir_ / "with.mp4";
    const RunResult with = run(kScript, "with", options);
    ASSERT_EQ(with.exitCode, 0) << with.error;
    const std::string trace = player_test::readFile(without.tracePath);
    EXPECT_TRUE(player_test::readFile(with.tracePath) == trace)
        << "the movie changed the trace:\n"
        << player_test::readFile(with.tracePath);
    // The line must occur once and not again after its first place. As the two traces were found
    // equal, counting in one of them covers both runs.
    const std::string line = "cannot read real art fonts/Marker Felt.ttf";
    const size_t first = trace.find(line);
    ASSERT_NE(first, std::string::npos) << trace.substr(0, 2000);
    EXPECT_EQ(trace.find(line, first + 1), std::string::npos) << "logged twice";
}

// At 30 fps the three seconds of running game give 90 frames. Had the two seconds in the
// background been filmed, there would be 150. The restart adds to the same movie file and does not
// begin a new one.
TEST_F(MovieTest, TimeTheGameDoesNotRunIsLeftOutAndARestartGoesOnFilming) {
    Options options;
    options.moviePath = dir_ / "m.mp4";
    const RunResult r =
        run("launch\nwait 1\nbackground\nwait 2\nforeground\nwait 1\nrestart\nwait 1\n", "out",
            options);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // 1 s, the background not at all, 1 s, then 1 s of the game launched again.
    EXPECT_EQ(r.movieFrames, 90);
    const Probe p = probe(options.moviePath);
    EXPECT_EQ(p.frames, 90);
    EXPECT_NEAR(p.duration, 3.0, 0.002);
}

// Mean absolute difference of two RGB pictures of the same size over their top `rows` rows.
double difference(const std::string& a, const std::string& b, int width, int rows) {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(rows) * 3;
    // A picture too small to compare gets the value the search for the best frame starts from, so
    // its strict comparison does not choose it.
    if (a.size() < n || b.size() < n) {
        return 1e9;
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // char may be signed, so each byte goes through unsigned char first. Otherwise a byte of
        // 200 would count as -56, and its distance from 100 would be 156 and not 100.
        sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                        static_cast<int>(static_cast<unsigned char>(b[i])));
    }
    return sum / static_cast<double>(n);
}

// Finds the movie frame nearest to the shot among all 120, where checking frame 59 alone could
// miss a shift: if the movie ran one frame early or late, a neighbour would fit better.
TEST_F(MovieTest, EachFrameShowsWhatAShotAtItsEndShows) {
    // Movie frame k of a 30 fps movie ends at (k + 1) / 30 s: frame 59 shows the game at 2 s.
    Options options;
    options.moviePath = dir_ / "m.mp4";
    options.movieFps = 30;
    const RunResult r = run("launch\nwait 2\nshot at-2s.png\nwait 2\n", "out", options);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const std::string shot = decoded(dir_ / "out/at-2s.png");
    const std::string movie = decoded(options.moviePath);
    const size_t frameBytes = size_t{384} * 512 * 3;
    ASSERT_EQ(shot.size(), frameBytes);
    // Four seconds at 30 fps. This must hold before the loop, which cuts out frames by offset and
    // would otherwise reach past the end of the data.
    ASSERT_EQ(movie.size(), frameBytes * 120);
    // The bottom rows hold the sound caption, which a shot does not have.
    const int rows = 440;
    double best = 1e9;
    int bestFrame = -1;
    for (int k = 0; k < 120; ++k) {
        // Rows are stored from the top down, so comparing the first 440 of 512 leaves out the 72
        // at the bottom. On equal differences the strict comparison below keeps the earlier frame.
        const double d = difference(movie.substr(frameBytes * k, frameBytes), shot, 384, rows);
        if (d < best) {
            best = d;
            bestFrame = k;
        }
    }
    EXPECT_EQ(bestFrame, 59);
    // The encoding is lossy and halves the colour resolution, so even the right frame differs a
    // little from the shot. The limit is a mean of 3 steps on the scale of 0 to 255.
    EXPECT_LT(best, 3.0) << "the movie's frame is far from the shot";
}

// Both links lead to a file outside the output directory. If the run opened either path for
// writing, the text in that file would be lost.
TEST_F(MovieTest, ALinkAtTheMovieOrAtItsWorkingFileIsReplacedNotWrittenThrough) {
    const std::string victim = dir_ / "victim.txt";
    player_test::writeFile(victim, "precious");
    // The run would come too late to make this directory, as the links have to lie in it before
    // the run starts.
    fs::create_directories(dir_ / "out");
    Options options;
    options.moviePath = dir_ / "out/m.mp4";
    fs::create_symlink(victim, options.moviePath);
    fs::create_symlink(victim, dir_ / "out/.m.mp4.part");
    const RunResult r = run(kShortScript, "out", options);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(player_test::readFile(victim), "precious");
    // is_symlink looks at the entry itself and does not follow it, so this shows that the link was
    // replaced by a real file.
    EXPECT_FALSE(fs::is_symlink(options.moviePath));
    EXPECT_EQ(probe(options.moviePath).frames, kShortScriptFrames / 2);
    // The run's working file has a name of its own: a link at another name is left as it is,
    // never written through, and no working file stays.
    EXPECT_TRUE(fs::is_symlink(dir_ / "out/.m.mp4.part"));
    // The prefix ends in a dot, so it fits the run's own working names but not the planted link
    // ".m.mp4.part". workingFileIn() would count that link and cannot be used here.
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
        EXPECT_EQ(entry.path().filename().string().rfind(".m.mp4.part.", 0), std::string::npos)
            << entry.path();
    }
}

TEST_F(MovieTest, AMissingEncoderIsAClearErrorAndLeavesNothing) {
    // Names the encoder the player is to start, here a path with nothing at it. The ffmpeg calls
    // of this file's own helpers go through PATH and are not affected.
    const ScopedEnv env("VELLUMIRE_FFMPEG", dir_ / "no-such-ffmpeg");
    Options options;
    options.moviePath = dir_ / "m.mp4";
    const RunResult r = run(kShortScript, "out", options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("cannot start the movie encoder"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("install ffmpeg"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(options.moviePath));
    EXPECT_FALSE(workingFileIn(dir_.path(), "m.mp4"));
}

TEST_F(MovieTest, AnEncoderThatFailsMidwayLeavesNoPartialFileAndTheOldMovieStands) {
    // Stands in for the encoder: takes some frames, writes part of its file and gives up.
    const std::string fake = dir_ / "failing-ffmpeg";
    // The loop leaves the last argument, the output path, in $last. The script swallows 2,000,000
    // bytes of frames, writes a partial file there, puts a message on standard error and exits
    // with 1, so the run sees both a broken pipe and a failure status.
    player_test::writeFile(fake,
                           "#!/bin/sh\n"
                           "for last; do :; done\n"
                           "head -c 2000000 >/dev/null\n"
                           "printf partial >\"$last\"\n"
                           "echo 'fake encoder: out of luck' >&2\n"
                           "exit 1\n");
    // Without the execute permission the script could not be started, and the test would meet the
    // missing-encoder error instead.
    fs::permissions(fake, fs::perms::owner_all);
    const ScopedEnv env("VELLUMIRE_FFMPEG", fake);
    Options options;
    options.moviePath = dir_ / "m.mp4";
    // An earlier movie lies at the target, so the test can tell whether the target is left alone
    // until the new movie is complete.
    player_test::writeFile(options.moviePath, "the movie of an earlier run");
    const RunResult r = run(kShortScript, "out", options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("the movie " + options.moviePath + " could not be written"),
              std::string::npos)
        << r.error;
    // The encoder's own standard error has to reach the user, since it holds the actual cause.
    EXPECT_NE(r.error.find("fake encoder: out of luck"), std::string::npos) << r.error;
    EXPECT_FALSE(workingFileIn(dir_.path(), "m.mp4"));
    EXPECT_EQ(player_test::readFile(options.moviePath), "the movie of an earlier run");
    // The trace was still written whole.
    EXPECT_NEAR(gameSeconds(r.tracePath), kShortScriptFrames / 60.0, 1e-6);
}

TEST_F(MovieTest, AFullDiskIsAClearErrorWithExitTwoAndNoPartialFile) {
    // Some systems do not let an ordinary user make a namespace. This tries it with a harmless
    // command and skips the test, as the player is not at fault there.
    if (shell("unshare -rm true 2>/dev/null").status != 0) {
        GTEST_SKIP() << "no mount namespace to make a small disk in";
    }
    const std::string script = dir_ / "long.txt";
    player_test::writeFile(script, "launch\nwait 20\n");
    const std::string disk = dir_ / "disk";
    // The mount needs an existing directory. The --out directory lies outside this small disk, so
    // the movie alone runs out of room and the trace does not.
    fs::create_directories(disk);
    // In a mount namespace of its own, a 64 KiB disk for the movie; the listing of the disk is
    // taken before the namespace (and the disk) goes.
    const Command c = shell(
        "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; "
        "\"$2\" run \"$3\" --out \"$4\" --movie \"$1/m.mp4\" 2>&1; echo \"status=$?\"; "
        "echo listing:; ls -A \"$1\"' sh " +
        quoted(disk) + " " + quoted(VELLUMIRE_PROGRAM) + " " + quoted(script) + " " +
        quoted(dir_ / "out"));
    // 99 comes from the failed mount in the inner shell. The program's own exit status cannot
    // arrive this way, because the listing runs last, so it is echoed as "status=" and looked for
    // in the output.
    if (c.status == 99) {
        GTEST_SKIP() << "cannot mount a small disk: " << c.output;
    }
    EXPECT_NE(c.output.find("status=2\n"), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("could not be written"), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("No space left on device"), std::string::npos) << c.output;
    // The marker "listing:\n" is 9 characters long, and what follows it is the output of ls. The
    // -A option shows names that begin with a dot, so a forgotten working file would appear.
    const std::string listing = c.output.substr(c.output.find("listing:\n") + 9);
    EXPECT_EQ(listing, "") << "left on the full disk: " << listing;
}

TEST_F(MovieTest, AFileSizeLimitIsAClearErrorWithExitTwoAndNoCutMovie) {
    // Three seconds of full-size frames make about 100 KB of movie; the trace needs 3 KB.
    const std::string script = dir_ / "short.txt";
    player_test::writeFile(script, "launch\nwait 3\n");
    const std::string movie = dir_ / "out/m.mp4";
    // The unit of ulimit -f is 512 or 1024 bytes depending on the shell, so the limit is 16 or 32
    // KiB: above the trace and below the movie in either case. exec puts the program in the
    // shell's place, so its exit status is the one read, and the encoder it starts inherits the
    // limit.
    const Command c = shell("ulimit -f 32; exec " + quoted(VELLUMIRE_PROGRAM) + " run " +
                            quoted(script) + " --out " + quoted(dir_ / "out") + " --movie " +
                            quoted(movie) + " --movie-scale 1 --movie-fps 60 2>&1");
    EXPECT_EQ(c.status, 2) << c.output;
    EXPECT_NE(c.output.find("the movie " + movie + " could not be written"), std::string::npos)
        << c.output;
    EXPECT_NE(c.output.find("File too large"), std::string::npos) << c.output;
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_FALSE(workingFileIn(dir_.path() / "out", "m.mp4"));
}

// Drives a play session frame by frame, with no script. 90 game frames at 60 a second are 1.5 s,
// which at 20 fps makes 30 movie frames, one for every three.
TEST_F(MovieTest, ThePlayWindowsFramesMakeAMovieToo) {
    Options options;
    options.outDir = dir_ / "play";
    options.moviePath = dir_ / "play.mp4";
    options.movieFps = 20;
    PlaySession session(options);
    std::string error;
    ASSERT_TRUE(session.start(&error)) << error;
    EXPECT_NE(session.whereText().find("movie: " + options.moviePath), std::string::npos);
    for (int i = 0; i < 90; ++i) {
        // The button goes down before frame 30 and up before frame 40, so the press lasts ten
        // frames at one place.
        if (i == 30) {
            session.mouseDown(192, 400);
        } else if (i == 40) {
            session.mouseUp(192, 400);
        }
        session.frame();
    }
    // The movie is probed after finish(), which has to close it first; until then the file is not
    // complete.
    ASSERT_TRUE(session.finish(&error)) << error;
    const Probe p = probe(options.moviePath);
    EXPECT_EQ(p.frames, 30);
    EXPECT_EQ(p.width, 384);
    EXPECT_NEAR(p.duration, 1.5, 0.002);
}

// Checks parsing alone: no game and no encoder is started, so this test needs neither the fixture
// nor ffmpeg.
TEST(MovieCommandLine, OptionsAreCheckedWhereTheyAreGiven) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // "" when the line is good
    };
    // The cases cover the endings in either letter case, a name that is "mp4" with no dot, both
    // sides of the 1 to 60 range for whole frame rates, and each option given to a command that
    // does not take it.
    const Case cases[] = {
        {{"run", "s.txt", "--movie", "m.mp4", "--movie-fps", "60", "--movie-scale", "0.25"}, ""},
        {{"run", "s.txt", "--movie", "m.WEBM"}, ""},
        {{"play", "--movie", "m.mp4"}, ""},
        {{"--no-movie", "--movie-fps", "15"}, ""},
        {{"run", "s.txt", "--movie", "m.avi"}, "--movie: writes a .mp4 or .webm file"},
        {{"run", "s.txt", "--movie", "mp4"}, "--movie: writes a .mp4 or .webm file"},
        {{"run", "s.txt", "--movie-fps", "0"}, "--movie-fps: Value 0 not in range 1 to 60"},
        {{"run", "s.txt", "--movie-fps", "61"}, "--movie-fps: Value 61 not in range 1 to 60"},
        {{"run", "s.txt", "--movie-fps", "29.97"}, "--movie-fps: Value 29.97 not in range 1 to 60"},
        {{"run", "s.txt", "--movie-scale", "9"}, "--movie-scale: Value 9 not in range 0.05"},
        {{"--movie", "m.mp4"},
         "--movie is only for 'vellumire run', 'vellumire play' and 'vellumire serve'"},
        {{"serve", "--movie", "m.webm"}, ""},
        {{"run", "s.txt", "--no-movie"}, "--no-movie is only for the demo tour"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        // Made anew for each case, so no option from an earlier line can carry over.
        CommandLine cl;
        std::string error;
        const bool ok = parseCommandLine(c.args, &cl, &error);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            // Looks for the expected text anywhere in the message, so wording around it may change
            // without breaking the test.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(
        parseCommandLine({"run", "s.txt", "--scale", "1", "--movie", "m.mp4"}, &cl, &error));
    // Half size is the movie's usual scale, as the 384-pixel width in the tests above shows, so
    // 1.0 here can come from --scale alone. The frame rate has no such source and stays at its
    // default.
    EXPECT_EQ(movieSettingsOf(cl.options, cl.options.moviePath).scale, 1.0)
        << "the movie takes the shots' scale when it is not given its own";
    EXPECT_EQ(movieSettingsOf(cl.options, cl.options.moviePath).fps, kDefaultMovieFps);
}

}  // namespace
}  // namespace player
