// Runs that share nothing by accident, and outputs written where they point: a second run into a
// folder or onto a store another run has open is refused at once, two runs onto one movie each
// make a whole one, outputs named outside the output folder go through links and into FIFOs and
// devices, outputs that are one file are refused, and what a killed run leaves is cleaned by the
// next one. The concurrent rows run the real program; a first run is held in the middle of its
// script by a trace FIFO that the test stops reading.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "player/cli.h"
#include "player/console.h"
#include "temp_dir.h"

extern char** environ;

namespace player {
namespace {

namespace fs = std::filesystem;
using player_test::readFile;
using player_test::writeFile;

// The real program, started with its output and errors in files.
struct Program {
    pid_t pid = -1;
    std::string output, errors;  // files

    static Program start(const std::vector<std::string>& args, const std::string& logs) {
        Program p;
        p.output = logs + ".out";
        p.errors = logs + ".err";
        std::vector<std::string> all = {VELLUMIRE_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, p.output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, p.errors.c_str(), O_WRONLY | O_CREAT, 0600);
        EXPECT_EQ(posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return p;
    }
    // Its exit status, or -1 when a signal ended it.
    int wait() {
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Frames of the first video stream of a movie, as the decoder counts them; -1 when it cannot be
// decoded.
int movieFrames(const std::string& path) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 "
        "-show_entries stream=nb_read_frames -of default=nw=1:nk=1 '" +
        path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    const int status = pclose(pipe);
    return status == 0 && n > 0 ? std::atoi(buffer) : -1;
}

// Names in `dir` starting with `prefix`.
std::vector<std::string> namesStarting(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// A pid no process has: one of a child that has been waited for.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class RunIsolationTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return dir_ / name; }
    player_test::TempDir dir_;

protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    // A first run held in the middle of its script: its trace goes into a FIFO that is opened
    // but not read, so the run waits on a full pipe with its folder and its store open.
    Program holdFirstRun(const std::vector<std::string>& extra) {
        const std::string fifo = path("held-trace");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        heldReader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(heldReader_, 0);
        writeFile(path("long.txt"), "launch\nwait 120\ntap 384 200\nwait 1\n");
        std::vector<std::string> args = {"run", path("long.txt"), "--trace", fifo};
        args.insert(args.end(), extra.begin(), extra.end());
        Program first = Program::start(args, path("first"));
        // Full when the pipe holds its 64 KB and more does not come.
        int held = 0;
        for (int i = 0; i < 2000; ++i) {
            ::ioctl(heldReader_, FIONREAD, &held);
            if (held >= 65536) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(held, 65536) << "the first run never filled its trace pipe";
        return first;
    }
    // Lets the held run go on: its trace is read to the end.
    void releaseFirstRun() {
        ::fcntl(heldReader_, F_SETFL, 0);
        char buffer[65536];
        while (::read(heldReader_, buffer, sizeof buffer) > 0) {
        }
        ::close(heldReader_);
        heldReader_ = -1;
    }

    int heldReader_ = -1;
};

// While a first run is held with its folder and store open, a second run is started beside it.
TEST_F(RunIsolationTest, ASecondRunOnWhatARunHoldsIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> second;  // the second run's options (the script is short)
        int exitCode;
        const char* message;  // in its errors; "" for none
    };
    const std::string out = path("out"), store = path("store/settings.txt");
    fs::create_directories(path("store"));
    const Case cases[] = {
        {"the same output folder", {"--out", out}, 2, "is in use by another run"},
        {"the same store", {"--out", path("other"), "--store", store}, 2, "is in use by another"},
        {"the store through a link",
         {"--out", path("other2"), "--store", path("ln/settings.txt")},
         2,
         "is in use by another"},
        {"nothing shared", {"--out", path("apart"), "--store", path("apart.txt")}, 0, ""},
    };
    fs::create_directory_symlink(path("store"), path("ln"));
    Program first = holdFirstRun({"--out", out, "--store", store});
    // What the first run keeps in its folder and beside its store, and a write of it in progress.
    writeFile(store + ".tmp.live", "being written");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("short.txt"), "store-int mine 2\nlaunch\n");
        std::vector<std::string> args = {"run", path("short.txt")};
        args.insert(args.end(), c.second.begin(), c.second.end());
        Program second = Program::start(args, path("second" + std::to_string(++n)));
        EXPECT_EQ(second.wait(), c.exitCode) << readFile(second.errors);
        if (*c.message != '\0') {
            EXPECT_NE(readFile(second.errors).find(c.message), std::string::npos)
                << readFile(second.errors);
        }
        EXPECT_TRUE(fs::exists(store + ".tmp.live")) << "the first run's file was taken";
    }
    releaseFirstRun();
    EXPECT_EQ(first.wait(), 0) << readFile(first.errors);
    EXPECT_NE(readFile(store).find("int"), std::string::npos) << "the first run's store";
    EXPECT_EQ(readFile(store).find("mine"), std::string::npos) << "the second run's key got in";
}

// Two runs onto one movie at once: each encodes into a working file of its own, and the movie
// left is a whole one of whichever finished last; no working file stays.
TEST_F(RunIsolationTest, TwoRunsOntoOneMovieEachMakeAWholeOne) {
    const std::string movie = path("movies/m.mp4");
    fs::create_directories(path("movies"));
    Program first = holdFirstRun({"--out", path("a"), "--movie", movie, "--movie-scale", "0.1"});
    writeFile(path("short.txt"), "launch\nwait 1\n");
    Program second = Program::start(
        {"run", path("short.txt"), "--out", path("b"), "--movie", movie, "--movie-scale", "0.1"},
        path("second"));
    EXPECT_EQ(second.wait(), 0) << readFile(second.errors);
    EXPECT_EQ(movieFrames(movie), 30);
    releaseFirstRun();
    EXPECT_EQ(first.wait(), 0) << readFile(first.errors);
    EXPECT_GT(movieFrames(movie), 30 * 120);
    EXPECT_TRUE(namesStarting(path("movies"), ".m.mp4.part").empty());
}

// A player killed while filming takes its encoder with it; the working file it leaves is removed
// by the next movie of that name.
TEST_F(RunIsolationTest, AKilledPlayerTakesItsEncoderAlongAndItsWorkingFileGoesNextTime) {
    const std::string movie = path("m.mp4");
    writeFile(path("long.txt"), "launch\nwait 3600\n");
    Program player = Program::start(
        {"run", path("long.txt"), "--out", path("out"), "--movie", movie, "--movie-scale", "0.1"},
        path("player"));
    // The encoder: the player's child.
    pid_t encoder = -1;
    for (int i = 0; i < 1000 && encoder < 0; ++i) {
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(") ") == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(line.rfind(") ") + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == player.pid) {
                encoder = static_cast<pid_t>(std::stol(e.path().filename().string()));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(encoder, 0) << "no encoder started";
    ::kill(player.pid, SIGKILL);
    EXPECT_EQ(player.wait(), -1);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(encoder) + "/stat");
        std::string line;
        gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << "the encoder " << encoder << " outlived its player";
    EXPECT_EQ(namesStarting(dir_.path().string(), ".m.mp4.part.").size(), 1u);

    writeFile(path("short.txt"), "launch\nwait 1\n");
    Program next = Program::start(
        {"run", path("short.txt"), "--out", path("out"), "--movie", movie, "--movie-scale", "0.1"},
        path("next"));
    EXPECT_EQ(next.wait(), 0) << readFile(next.errors);
    EXPECT_EQ(movieFrames(movie), 30);
    EXPECT_TRUE(namesStarting(dir_.path().string(), ".m.mp4.part").empty());
}

// Runs the player in this process; its exit status, with what it printed.
struct CliRun {
    int status = -1;
    std::string out, err;
};
CliRun runHere(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRun r;
    r.status = runCli(args, {out, err, false});
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A JUnit result named outside the output folder goes where its path points; inside the folder
// the folder's rules hold (a link there is replaced, never written through).
TEST_F(RunIsolationTest, ANamedResultIsWrittenWhereItsPathPoints) {
    struct Case {
        const char* name;
        std::string junit;                               // the --junit path
        std::function<void(RunIsolationTest&)> prepare;  // what is at it
        int exitCode;
        // What must hold afterwards (with the run's errors for its messages).
        std::function<void(RunIsolationTest&, const CliRun&)> check;
    };
    const auto isJunit = [](const std::string& text) {
        return text.rfind("<?xml", 0) == 0 && text.find("</testsuites>") != std::string::npos;
    };
    std::string fromFifo;
    std::thread fifoReader;
    const Case cases[] = {
        {"a link to a file elsewhere", path("link.xml"),
         [](RunIsolationTest& t) {
             writeFile(t.path("target.xml"), "old");
             fs::create_symlink(t.path("target.xml"), t.path("link.xml"));
         },
         0,
         [&](RunIsolationTest& t, const CliRun&) {
             EXPECT_TRUE(fs::is_symlink(t.path("link.xml")));
             EXPECT_TRUE(isJunit(readFile(t.path("target.xml"))));
         }},
        {"a link to a file not made yet", path("dangling.xml"),
         [](RunIsolationTest& t) {
             fs::create_directories(t.path("later"));
             fs::create_symlink("later/made.xml", t.path("dangling.xml"));
         },
         0,
         [&](RunIsolationTest& t, const CliRun&) {
             EXPECT_TRUE(fs::is_symlink(t.path("dangling.xml")));
             EXPECT_TRUE(isJunit(readFile(t.path("later/made.xml"))));
         }},
        {"a FIFO", path("fifo.xml"),
         [&](RunIsolationTest& t) {
             ASSERT_EQ(::mkfifo(t.path("fifo.xml").c_str(), 0600), 0);
             fifoReader = std::thread([&fromFifo, at = t.path("fifo.xml")] {
                 std::ifstream in(at, std::ios::binary);
                 fromFifo.assign(std::istreambuf_iterator<char>(in), {});
             });
         },
         0,
         [&](RunIsolationTest& t, const CliRun&) {
             fifoReader.join();
             EXPECT_TRUE(isJunit(fromFifo)) << fromFifo;
             struct stat st {};
             EXPECT_EQ(::stat(t.path("fifo.xml").c_str(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
         }},
        {"a character device", "/dev/null", [](RunIsolationTest&) {}, 0,
         [](RunIsolationTest&, const CliRun&) {
             struct stat st {};
             EXPECT_EQ(::stat("/dev/null", &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         }},
        {"a folder", path("folder.xml"),
         [](RunIsolationTest& t) { fs::create_directories(t.path("folder.xml")); }, 2,
         [](RunIsolationTest&, const CliRun& r) {
             EXPECT_NE(r.err.find("it is a folder"), std::string::npos) << r.err;
         }},
        {"what a killed run left beside it", path("left.xml"),
         [](RunIsolationTest& t) {
             writeFile(t.path("left.xml.tmp." + std::to_string(deadPid()) + ".1"), "<?xml cut");
             writeFile(t.path("left.xml.tmp." + std::to_string(::getpid()) + ".7"), "live");
         },
         0,
         [&](RunIsolationTest& t, const CliRun&) {
             EXPECT_TRUE(isJunit(readFile(t.path("left.xml"))));
             EXPECT_EQ(
                 namesStarting(t.dir_.path().string(), "left.xml.tmp."),
                 std::vector<std::string>{"left.xml.tmp." + std::to_string(::getpid()) + ".7"});
         }},
        {"a link inside the output folder", path("out/in.xml"),
         [](RunIsolationTest& t) {
             writeFile(t.path("victim.xml"), "precious");
             fs::create_directories(t.path("out"));
             fs::create_symlink(t.path("victim.xml"), t.path("out/in.xml"));
         },
         0,
         [&](RunIsolationTest& t, const CliRun&) {
             EXPECT_EQ(readFile(t.path("victim.xml")), "precious");
             EXPECT_FALSE(fs::is_symlink(t.path("out/in.xml")));
             EXPECT_TRUE(isJunit(readFile(t.path("out/in.xml"))));
         }},
    };
    writeFile(path("s.txt"), "launch\nexpect-scene Loading_Screen\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        const CliRun r = runHere({"run", path("s.txt"), "--out", path("out"), "--junit", c.junit});
        EXPECT_EQ(r.status, c.exitCode) << r.err;
        c.check(*this, r);
    }
}

// Outputs that are one file would lose one of them: refused before anything runs. Names that
// only start like the store's are not its files.
TEST_F(RunIsolationTest, OutputsThatAreOneFileAreRefused) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> options;
        int exitCode;
        const char* message;
    };
    const std::string out = path("out");
    fs::create_directories(out);
    fs::create_directories(path("elsewhere"));
    const Case cases[] = {
        {"movie and result",
         "launch\n",
         {"--movie", path("m.mp4"), "--junit", path("m.mp4")},
         2,
         "it is the movie "},
        {"report and result",
         "launch\n",
         {"--report", "--junit", out + "/report.html"},
         2,
         "it is the report "},
        {"result and a dump of the script",
         "launch\ndump d.json\n",
         {"--junit", out + "/d.json"},
         2,
         "the script writes it as the dump "},
        {"result and a shot through a linked folder",
         "launch\nshot s.png\n",
         {"--junit", path("viaLink/s.png")},
         2,
         "the script writes it as the shot "},
        {"a shot named after the store", "launch\nshot settings.txt.png\n", {}, 0, ""},
        {"a shot beside the store's copy", "launch\nshot settings.txt.bak.png\n", {}, 0, ""},
    };
    fs::create_directory_symlink(out, path("viaLink"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("s.txt"), c.script);
        std::vector<std::string> args = {"run", path("s.txt"), "--out", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = runHere(args);
        EXPECT_EQ(r.status, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.exitCode == 2) {
            EXPECT_FALSE(fs::exists(path("m.mp4")));
            EXPECT_FALSE(fs::exists(out + "/report.html"));
        }
    }
    EXPECT_TRUE(fs::is_regular_file(out + "/settings.txt.png"));
}

// Hostile bytes in the names a run's summary shows reach the terminal escaped.
TEST_F(RunIsolationTest, TheSummaryShowsNoControlByteRaw) {
    const std::string out = path(
        "o\n\x1b[31mRED\xc2\x9b"
        "2J");
    const std::string script = path("s\x1b]0;owned\x07.txt");
    writeFile(script, "launch\nexpect-scene Loading_Screen\n");
    const CliRun r = runHere({"run", script, "--out", out, "--report", "--junit", out + "/j.xml"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string shown = r.out + r.err;
    EXPECT_NE(shown.find("\\x1b]0;owned\\x07"), std::string::npos) << shown;
    EXPECT_NE(shown.find("o\\x0a\\x1b[31mRED\\u009b2J"), std::string::npos) << shown;
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << int(c) << " at " << i;
        EXPECT_FALSE(c == 0xC2 && i + 1 < shown.size() &&
                     static_cast<unsigned char>(shown[i + 1]) < 0xA0)
            << "a C1 control at " << i;
    }
}

// A reader that goes away early: the player says so and exits 2, with its JUnit result written.
TEST_F(RunIsolationTest, AClosedPipeEndsTheRunWithExitTwoAndAMessage) {
    writeFile(path("s.txt"), "launch\nwait 30\nexpect-scene Loading_Screen\n");
    const std::string command = "set -o pipefail; '" + std::string(VELLUMIRE_PROGRAM) + "' run '" +
                                path("s.txt") + "' --out '" + path("out") +
                                "' --trace - --junit '" + path("j.xml") + "' 2>'" + path("err") +
                                "' | head -c 100 >/dev/null";
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << readFile(path("err"));
    EXPECT_NE(readFile(path("err")).find("its reader has gone"), std::string::npos)
        << readFile(path("err"));
    EXPECT_NE(readFile(path("j.xml")).find("</testsuites>"), std::string::npos);
}

}  // namespace
}  // namespace player
