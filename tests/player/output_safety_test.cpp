// What the player writes stays inside its output folder and off the settings file: links on the
// way are not followed, a link at a file is replaced rather than written through, FIFOs do not
// hang it, outputs that would overwrite the store or the trace are refused, a failed write (a
// full disk, a file-size limit) leaves no part of a file, and hostile bytes in what it echoes
// reach neither the trace's script text nor the terminal raw.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/cli.h"
#include "player/console.h"
#include "player/script.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using player_test::readFile;
using player_test::writeFile;

class OutputSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(out_);
        fs::create_directories(outside_);
        writeFile(victim_, "precious");
    }
    int run(const std::string& script, std::vector<std::string> extra = {}) {
        writeFile(dir_.path() / "s.txt", script);
        std::vector<std::string> args = {"run", dir_ / "s.txt", "--out", out_};
        args.insert(args.end(), extra.begin(), extra.end());
        out.str("");
        err.str("");
        return runCli(args, {out, err, false});
    }
    bool anyTemporaryLeft() const {
        for (const auto& e : fs::recursive_directory_iterator(out_)) {
            if (e.path().filename().string().find(".tmp.") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    player_test::TempDir dir_;
    std::string out_ = dir_ / "out";
    std::string outside_ = dir_ / "outside";
    std::string victim_ = dir_ / "outside/victim.txt";
    std::ostringstream out, err;
};

TEST_F(OutputSafetyTest, ALinkedFolderInsideTheOutputFolderIsNotFollowed) {
    fs::create_directory_symlink(outside_, out_ + "/sub");
    EXPECT_EQ(run("launch\nshot sub/escape.png\ndump sub/escape.json\nshot sub/new/deeper.png\n",
                  {"--keep-going"}),
              1);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1)
        << "something was written outside the output folder";
    EXPECT_NE(err.str().find("sub is a symbolic link"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("escape.json"), std::string::npos) << err.str();
    // A real folder of the output folder still takes shots, made on the way.
    EXPECT_EQ(run("launch\nshot real/deeper/ok.png\n"), 0) << err.str();
    EXPECT_TRUE(fs::is_regular_file(out_ + "/real/deeper/ok.png"));
}

TEST_F(OutputSafetyTest, ALinkAtAnOutputFileIsReplacedNotWrittenThrough) {
    fs::create_symlink(victim_, out_ + "/v.png");
    fs::create_symlink(victim_, out_ + "/v.json");
    EXPECT_EQ(run("launch\nshot v.png\ndump v.json\n"), 0) << err.str();
    EXPECT_EQ(readFile(victim_), "precious");
    EXPECT_FALSE(fs::is_symlink(out_ + "/v.png"));
    EXPECT_EQ(readFile(out_ + "/v.png").substr(1, 3), "PNG");
    EXPECT_EQ(readFile(out_ + "/v.json").front(), '{');
    EXPECT_FALSE(anyTemporaryLeft());
}

TEST_F(OutputSafetyTest, ALinkedOrSpecialTraceFileIsRefusedWithoutHanging) {
    fs::create_symlink(victim_, out_ + "/trace.jsonl");
    EXPECT_EQ(run("launch\n"), 2);
    EXPECT_EQ(readFile(victim_), "precious");
    EXPECT_NE(err.str().find("trace.jsonl is a symbolic link"), std::string::npos) << err.str();
    fs::remove(out_ + "/trace.jsonl");
    ASSERT_EQ(::mkfifo((out_ + "/trace.jsonl").c_str(), 0600), 0);
    EXPECT_EQ(run("launch\n"), 2);
    EXPECT_NE(err.str().find("trace.jsonl is not a regular file"), std::string::npos) << err.str();
    // A hard link is another name of the file outside: it would be truncated and written too.
    fs::remove(out_ + "/trace.jsonl");
    fs::create_hard_link(victim_, out_ + "/trace.jsonl");
    EXPECT_EQ(run("launch\n"), 2);
    EXPECT_EQ(readFile(victim_), "precious");
    EXPECT_NE(err.str().find("trace.jsonl has other names"), std::string::npos) << err.str();
}

TEST_F(OutputSafetyTest, OutputsThatWouldOverwriteTheStoreOrTheTraceAreRefused) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> options;  // the store is given after them
        std::string store;
        int exitCode;
    };
    const std::string store = dir_ / "keep/settings.txt";
    const Case cases[] = {
        {"trace is the store", "launch\n", {"--trace", store}, store, 2},
        {"trace is the store's copy", "launch\n", {"--trace", store + ".bak"}, store, 2},
        {"trace is the store through a link",
         "launch\n",
         {"--trace", dir_ / "link/settings.txt"},
         store,
         2},
        {"shot is the store", "launch\nshot s.png\n", {}, out_ + "/s.png", 1},
        {"dump is the trace", "launch\ndump t.json\n", {"--trace", out_ + "/t.json"}, store, 1},
        {"movie is the store",
         "launch\n",
         {"--movie", dir_ / "keep/s.mp4"},
         dir_ / "keep/s.mp4",
         2},
        {"movie is the store through a link",
         "launch\n",
         {"--movie", dir_ / "link/s.mp4"},
         dir_ / "keep/s.mp4",
         2},
        {"report is the store", "launch\n", {"--report"}, out_ + "/report.html", 2},
        {"JUnit result is the store", "launch\n", {"--junit", store}, store, 2},
        {"JUnit result is the trace",
         "launch\n",
         {"--trace", out_ + "/t.xml", "--junit", out_ + "/t.xml"},
         store,
         2},
        {"movie is the trace",
         "launch\n",
         {"--trace", out_ + "/t.mp4", "--movie", out_ + "/t.mp4"},
         store,
         2},
    };
    fs::create_directories(dir_ / "keep");
    fs::create_directory_symlink(dir_ / "keep", dir_ / "link");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store holding an unlock, written by an earlier run.
        fs::remove_all(out_);
        fs::remove_all(dir_ / "keep");
        fs::create_directories(dir_ / "keep");
        fs::create_directories(out_);
        ASSERT_EQ(run("store-int temp 1\nstore-bool tail true\nlaunch\n", {"--store", c.store}), 0)
            << err.str();
        ASSERT_NE(readFile(c.store).find("bool tail true"), std::string::npos);

        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--store", c.store});
        EXPECT_EQ(run(c.script, options), c.exitCode);
        EXPECT_NE(err.str().find("refusing to write"), std::string::npos) << err.str();
        EXPECT_NE(readFile(c.store).find("bool tail true"), std::string::npos);
    }
    // The demo tour's own files, DIR/tour.mp4, tour.png and report.html, named as the store.
    for (const char* file : {"tour.mp4", "tour.png", "report.html"}) {
        SCOPED_TRACE(file);
        const std::string tourStore = out_ + "/" + file;
        ASSERT_EQ(run("store-int temp 1\nstore-bool tail true\nlaunch\n", {"--store", tourStore}),
                  0)
            << err.str();
        err.str("");
        EXPECT_EQ(runCli({"--out", out_, "--store", tourStore}, {out, err, false}), 2);
        EXPECT_NE(err.str().find("refusing to write "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(tourStore + ": it is the settings file"), std::string::npos)
            << err.str();
        EXPECT_NE(readFile(tourStore).find("bool tail true"), std::string::npos);
    }
}

// Runs the real program under a file-size limit of `kilobytes`; its exit status, or -1 when a
// signal ended it.
int runLimited(int kilobytes, const std::string& args, std::string* output) {
    const std::string command = "ulimit -f " + std::to_string(kilobytes) + "; exec '" +
                                VELLUMIRE_PROGRAM + "' " + args + " 2>&1";
    std::FILE* pipe = popen(("bash -c \"" + command + "\"").c_str(), "r");
    if (pipe == nullptr) {
        return -2;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output->append(buffer, n);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(OutputSafetyTest, AFileSizeLimitFailsTheWriteWithoutPartsOrASignal) {
    // The trace and the settings file fit in 8 KB; a shot does not.
    writeFile(dir_.path() / "s.txt", "launch\nwait 1\nshot big.png\nexpect-scene Loading_Screen\n");
    std::string output;
    const int status =
        runLimited(8, "run '" + (dir_ / "s.txt") + "' --out '" + out_ + "'", &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("shot big.png: expected the shot big.png written; found cannot write"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("File too large"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out_ + "/big.png"));
    EXPECT_NE(readFile(out_ + "/trace.jsonl").find("\"type\":\"end\""), std::string::npos);
    EXPECT_FALSE(anyTemporaryLeft());
}

TEST(EchoedText, ControlBytesReachTheTerminalEscaped) {
    EXPECT_EQ(printable("plain text, ünïcode"), "plain text, ünïcode");
    EXPECT_EQ(printable(std::string("a\x1b[2Jb\0c\r\x7f", 10)), "a\\x1b[2Jb\\x00c\\x0d\\x7f");

    player_test::TempDir dir;
    static constexpr char kScript[] =
        "\x1b]0;owned\x07\nlaunch\nexpect-scene \"\x1b[31m\"\ntap 1\0 2\n";
    writeFile(dir.path() / "s.txt", std::string(kScript, sizeof kScript - 1));
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"run", dir / "s.txt", "--out", dir / "out"}, {out, err, false}), 2);
    EXPECT_NE(err.str().find("unknown command '\\x1b]0;owned\\x07'"), std::string::npos)
        << err.str();
    for (const char c : err.str()) {
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
}

TEST(EchoedText, EveryWordReadsBackFromTheCommandText) {
    // The command text is what the trace's "what" quotes: read again it must give the same words.
    const std::string line = "expect-log \"a\rb\t#c d\"";
    const ParseResult first = parseScript(line + "\n", "s.txt");
    ASSERT_TRUE(first.ok()) << first.errors.front();
    const ParseResult again = parseScript(first.script.commands[0].text + "\n", "s.txt");
    ASSERT_TRUE(again.ok()) << again.errors.front();
    ASSERT_EQ(again.script.commands.size(), 1u);
    std::vector<std::string> a, b;
    std::string error;
    ASSERT_TRUE(splitWords(first.script.commands[0].text, &a, &error)) << error;
    ASSERT_TRUE(splitWords(line, &b, &error)) << error;
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace player
