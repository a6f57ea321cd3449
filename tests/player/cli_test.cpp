// The command line: options, errors, --help and --version, and the real program end to end.
#include "player/cli.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Builds the expected Options for a row by applying `set` to a default-made value, so a row names
// just the fields that differ from the defaults. The parameter is a plain function pointer, so the
// lambda passed in must capture nothing.
Options opts(void (*set)(Options&)) {
    Options o;
    set(o);
    return o;
}

// Each row is an argument list without the program's name, with the result it must parse to.
// Fields a row doesn't set are expected to keep their defaults, so an option that changed a
// neighbour's field would show here. After a bare "--" a word is a script name even if it begins
// with dashes, as "--odd name.txt" does.
TEST(CommandLine, GoodCommandLines) {
    const struct {
        std::vector<std::string> args;
        Mode mode;
        std::string script;
        Options options;
        // Whether the row gives --store; true just for the row that sets storePath to "st".
        bool storeGiven;
    } cases[] = {
        {{}, Mode::Tour, "", {}, false},
        {{"run", "s.txt"}, Mode::Run, "s.txt", {}, false},
        {{"run", "s.txt", "--out", "o", "--trace", "-", "--store", "st", "--assets", "a", "--seed",
          "7", "--scale", "1"},
         Mode::Run,
         "s.txt",
         opts([](Options& o) {
             o.outDir = "o";
             o.tracePath = "-";
             o.storePath = "st";
             o.assetsDir = "a";
             o.seed = 7;
             o.scale = 1;
         }),
         true},
        {{"run", "s.txt", "--seed=4294967295", "--out=x"},
         Mode::Run,
         "s.txt",
         opts([](Options& o) {
             o.outDir = "x";
             // 4294967295 is 2^32 - 1, the largest seed accepted; one more, 4294967296, is among
             // the refused command lines of the next test. This row also covers the "--name=value"
             // spelling.
             o.seed = 4294967295u;
         }),
         false},
        {{"play", "--record", "r.txt", "--scale", "0.25"},
         Mode::Play,
         "",
         opts([](Options& o) {
             o.recordPath = "r.txt";
             o.scale = 0.25;
         }),
         false},
        {{"play", "--exit-after-frames", "120"},
         Mode::Play,
         "",
         opts([](Options& o) { o.exitAfterFrames = 120; }),
         false},
        {{"--out", "elsewhere"},
         Mode::Tour,
         "",
         opts([](Options& o) { o.outDir = "elsewhere"; }),
         false},
        {{"run", "s.txt", "--keep-going", "--report", "--junit", "j.xml"},
         Mode::Run,
         "s.txt",
         opts([](Options& o) {
             o.keepGoing = true;
             o.report = true;
             o.junitPath = "j.xml";
         }),
         false},
        {{"run", "--seed", "2", "--", "--odd name.txt"},
         Mode::Run,
         "--odd name.txt",
         opts([](Options& o) { o.seed = 2; }),
         false},
        {{"--help"}, Mode::Help, "", {}, false},
        {{"-h"}, Mode::Help, "", {}, false},
        {{"run", "--help"}, Mode::Help, "", {}, false},
        {{"play", "--help"}, Mode::Help, "", {}, false},
        {{"--version"}, Mode::Version, "", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine cl;
        std::string error;
        // ASSERT rather than EXPECT: after a failed parse the fields of `cl` say nothing, so the
        // test ends here and the later rows don't run.
        ASSERT_TRUE(parseCommandLine(c.args, &cl, &error)) << error;
        EXPECT_EQ(cl.mode, c.mode);
        // Help and version rows are checked for their mode alone; their script and options are not
        // compared.
        if (c.mode == Mode::Help || c.mode == Mode::Version) {
            continue;
        }
        // Options are compared field by field, so a new field is covered only once it has a line
        // here. A row with default options is compared with a default Options, which shows that
        // parsing changed nothing but not what the default is.
        EXPECT_EQ(cl.scriptPath, c.script);
        EXPECT_EQ(cl.options.outDir, c.options.outDir);
        EXPECT_EQ(cl.options.tracePath, c.options.tracePath);
        EXPECT_EQ(cl.options.storePath, c.options.storePath);
        EXPECT_EQ(cl.options.assetsDir, c.options.assetsDir);
        EXPECT_EQ(cl.options.recordPath, c.options.recordPath);
        EXPECT_EQ(cl.options.seed, c.options.seed);
        // Exact comparison is fine for the scales used in the table: 1 and 0.25 have exact binary
        // forms. A scale such as 0.1 could differ in its last bits, depending on how it was
        // converted.
        EXPECT_EQ(cl.options.scale, c.options.scale);
        EXPECT_EQ(cl.options.exitAfterFrames, c.options.exitAfterFrames);
        EXPECT_EQ(cl.options.keepGoing, c.options.keepGoing);
        EXPECT_EQ(cl.options.report, c.options.report);
        EXPECT_EQ(cl.options.junitPath, c.options.junitPath);
        // Pins the default itself: without --store the path must be empty, which the comparison
        // with default options above would not notice if the default changed.
        EXPECT_EQ(!cl.options.storePath.empty(), c.storeGiven);
    }
}

// Every bad command line is tried twice: on the parser alone, for its message, and through runCli,
// for the exit status and the streams. Near pairs are deliberate: "--out=" counts as a missing
// value, while "--out" followed by an empty word is a value that must not be empty.
TEST(CommandLine, BadCommandLinesExitTwoWithAMessage) {
    const struct {
        std::vector<std::string> args;
        // A part of the message, not the whole of it, so wording around it may change freely. Some
        // rows give little more than the option's name, as "--jobs" does for the value "x".
        const char* fragment;
    } cases[] = {
        {{"run"}, "SCRIPT is required"},
        {{"run", "--out", "o"}, "SCRIPT is required"},
        {{"fly"}, "unknown command 'fly'"},
        {{"run", "s", "--bogus", "1"}, "unknown option '--bogus'"},
        {{"run", "s", "--out"}, "--out: 1 required DIR missing"},
        {{"run", "s", "--out="}, "--out: 1 required DIR missing"},
        {{"run", "s", "--out", ""}, "--out: must not be empty"},
        {{"play", "extra"}, "unexpected argument 'extra'"},
        {{"run", "s", "--junt", "j.xml"}, "unknown option '--junt'; did you mean '--junit'?"},
        {{"rnu"}, "unknown command 'rnu'; did you mean 'run'?; one of: run, play, list, monkey"},
        {{"run", "a", "b", "-j", "0"}, "--jobs: Value 0 not in range 1 to 64"},
        {{"run", "a", "--jobs", "x"}, "--jobs"},
        {{"run", "a", "--at", "3"}, "--at is only for 'vellumire list nodes'"},
        {{"list"}, "'list' needs what to list: screens, nodes, host, keys, sounds, images"},
        {{"list", "sound"}, "cannot list 'sound'; did you mean 'sounds'?"},
        {{"list", "nodes"}, "'list nodes' needs a script"},
        {{"list", "keys", "s.txt"}, "'list keys' takes no script"},
        {{"list", "nodes", "s.txt", "--at", "0"}, "--at: Value 0 not in range 1"},
        {{"monkey", "--seconds", "0"}, "--seconds: Value 0 not in range"},
        {{"monkey", "--seconds", "nan"}, "--seconds: 'nan' is not a number"},
        {{"monkey", "--keep-going"}, "--keep-going is only for 'vellumire run'"},
        {{"monkey", "--max-nodes", "0"}, "--max-nodes: Value 0 not in range"},
        {{"monkey", "--max-growth", "2.5"}, "--max-growth: Value 2.5 not in range"},
        {{"monkey", "--input-off", "-1"}, "--input-off: Value -1 not in range"},
        {{"run", "a", "--max-nodes", "9"}, "--max-nodes is only for 'vellumire monkey'"},
        {{"run", "a", "--no-movie"}, "--no-movie is only for the demo tour"},
        {{"--seed", "-1"}, "Could not convert: --seed = -1"},
        {{"--seed", "x"}, "Could not convert: --seed = x"},
        {{"--seed", "4294967296"}, "Could not convert: --seed = 4294967296"},
        {{"--scale", "0"}, "--scale: Value 0 not in range 0.05"},
        {{"--scale", "5"}, "--scale: Value 5 not in range 0.05"},
        {{"--scale", "nan"}, "--scale: 'nan' is not a number"},
        {{"--scale", "1x"}, "--scale: '1x' is not a number"},
        {{"run", "s", "--record", "r"}, "--record is only for 'vellumire play'"},
        {{"--record", "r"}, "--record is only for 'vellumire play'"},
        {{"play", "--exit-after-frames", "-5"}, "--exit-after-frames: Value -5 not in range 0"},
        {{"run", "s", "--exit-after-frames", "5"}, "only for 'vellumire play'"},
        {{"play", "--keep-going"}, "--keep-going is only for 'vellumire run'"},
        {{"--report"}, "--report is only for 'vellumire run'"},
        {{"run", "s", "--report=yes"}, "report was given a disallowed flag override"},
        {{"run", "s", "--junit"}, "--junit: 1 required FILE missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine cl;
        std::string error;
        // EXPECT, unlike in the good cases, lets the remaining rows run after a failure; the
        // message is still worth checking then.
        EXPECT_FALSE(parseCommandLine(c.args, &cl, &error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;

        std::ostringstream out, err;
        // Status 2 is the one for usage errors, apart from 1, which a run gives when an expect
        // fails. Standard output must stay empty, so that a caller reading it never takes an error
        // for a result.
        EXPECT_EQ(runCli(c.args, {out, err, false}), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.fragment), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("vellumire --help"), std::string::npos);
    }
}

TEST(CommandLine, SuitesListsAndTheMonkeyReadTheirWords) {
    const struct {
        std::vector<std::string> args;
        Mode mode;
        // The scripts in the order typed. Options may stand before or after them: "--jobs=2" comes
        // ahead of "dir" in one row, "-j 4" after both names in another.
        std::vector<std::string> scripts;
        // 0 stands for no --jobs given. It cannot be confused with a typed value, since the
        // command line takes 1 to 64 and refuses 0.
        int jobs;
        std::string listWhat;
        // 0 stands for no --at given; typed line numbers start at 1, and "--at 0" is refused.
        int64_t listAt;
        // 60 is the default and is expected in the rows of other commands too, as the options are
        // one struct shared by all modes.
        double seconds;
        std::string screen;
    } cases[] = {
        {{"run", "a.txt", "b", "-j", "4"}, Mode::Run, {"a.txt", "b"}, 4, "", 0, 60, ""},
        {{"run", "--jobs=2", "dir"}, Mode::Run, {"dir"}, 2, "", 0, 60, ""},
        {{"run", "a.txt"}, Mode::Run, {"a.txt"}, 0, "", 0, 60, ""},
        {{"list", "screens"}, Mode::List, {}, 0, "screens", 0, 60, ""},
        {{"list", "nodes", "s.txt", "--at", "7"}, Mode::List, {}, 0, "nodes", 7, 60, ""},
        {{"monkey", "--seed", "9", "--seconds", "12.5", "--screen", "Dressup_playarea"},
         Mode::Monkey,
         {},
         0,
         "",
         0,
         12.5,
         "Dressup_playarea"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine cl;
        std::string error;
        ASSERT_TRUE(parseCommandLine(c.args, &cl, &error)) << error;
        EXPECT_EQ(cl.mode, c.mode);
        EXPECT_EQ(cl.scriptPaths, c.scripts);
        EXPECT_EQ(cl.options.jobs, c.jobs);
        EXPECT_EQ(cl.listWhat, c.listWhat);
        EXPECT_EQ(cl.options.listAt, c.listAt);
        EXPECT_DOUBLE_EQ(cl.options.monkeySeconds, c.seconds);
        EXPECT_EQ(cl.options.monkeyScreen, c.screen);
    }
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(
        parseCommandLine({"run", "s.txt", "--baseline", "b", "--update-baseline"}, &cl, &error))
        << error;
    EXPECT_EQ(cl.options.baselineDir, "b");
    EXPECT_TRUE(cl.options.updateBaseline);
    // The same `cl` is parsed into a second time, and only the seed is looked at afterwards.
    // Nothing here tells whether the baseline fields from the first parse are kept or reset.
    ASSERT_TRUE(parseCommandLine({"monkey", "--seed", "9"}, &cl, &error)) << error;
    EXPECT_EQ(cl.options.seed, 9u);
}

TEST(CommandLine, EachCommandsHelpListsEveryOptionItTakes) {
    const struct {
        std::vector<std::string> args;
        // Fragments looked for anywhere in the help, in no set order. An option is checked only if
        // it is named here, so a new one needs adding to the row of each command that takes it.
        std::vector<const char*> parts;
    } commands[] = {
        {{"run", "--help"},
         {"SCRIPT...", "--movie-fps", "--movie-scale", "--movie FILE", "-j,--jobs N",
          "--baseline DIR", "--update-baseline", "--out DIR", "--seed N", "--scale F"}},
        {{"list", "--help"}, {"WHAT", "--at LINE", "--out DIR"}},
        {{"monkey", "--help"}, {"--seconds S", "--screen CLASS", "--replay FILE", "--seed N"}},
        {{"play", "--help"}, {"--movie-fps", "--record FILE"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(runCli(c.args, {out, err, false}), 0);
        for (const char* part : c.parts) {
            EXPECT_NE(out.str().find(part), std::string::npos) << part << "\n" << out.str();
        }
        // Checked for all four commands: --no-movie belongs to the tour, which runs when no
        // command is given, and "run a --no-movie" is refused.
        EXPECT_EQ(out.str().find("--no-movie"), std::string::npos) << "the tour's own option";
    }
}

TEST(CommandLine, HelpAndVersion) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--help"}, {out, err, false}), 0);
    // The general help covers more than options: it also has to show script commands, selectors
    // and the exit status, so the fragments are picked from each of these.
    for (const char* part :
         {"vellumire run SCRIPT", "--record FILE", "--keep-going", "--junit FILE",
          "tap-image NAME [N]", "wait-for SELECTOR [visible|gone] [TIMEOUT]",
          "expect SELECTOR PROPERTY OP VALUE", "text=\"TEXT\"", "stops the script",
          "exit status"}) {
        EXPECT_NE(out.str().find(part), std::string::npos) << part;
    }
    // Help that was asked for is a result, not an error: it goes to standard output with status 0
    // and leaves the error stream empty.
    EXPECT_EQ(err.str(), "");
    // Each command has its own help.
    const struct {
        std::vector<std::string> args;
        std::vector<const char*> parts;
    } commands[] = {
        {{"run", "--help"}, {"Usage: run [OPTIONS] SCRIPT", "--keep-going", "--junit FILE"}},
        {{"play", "-h"}, {"Usage: play [OPTIONS]", "--record FILE", "--exit-after-frames N"}},
    };
    for (const auto& c : commands) {
        std::ostringstream cout, cerr;
        EXPECT_EQ(runCli(c.args, {cout, cerr, false}), 0);
        for (const char* part : c.parts) {
            EXPECT_NE(cout.str().find(part), std::string::npos) << part << "\n" << cout.str();
        }
        // One line checks both directions: run's help must have --keep-going and play's must not,
        // in step with the parser, which refuses the option after play.
        EXPECT_EQ(cout.str().find("--keep-going") != std::string::npos, c.args[0] == "run");
    }
    std::ostringstream vout, verr;
    EXPECT_EQ(runCli({"--version"}, {vout, verr, false}), 0);
    // rfind with a start position of 0 can match only at index 0, so this tests that the text
    // begins with "vellumire " without searching the rest.
    EXPECT_EQ(vout.str().rfind("vellumire ", 0), 0u) << vout.str();
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own folder
// member and empty streams. Within one test they are shared by all the runs it makes.
class CliRunTest : public ::testing::Test {
protected:
    // Saves `script` as s.txt, runs it with the output folder "out" and the `extra` arguments at
    // the end, and returns the exit status. Both streams are emptied first, so out_ and err_ hold
    // the latest run only. A second call in the same test overwrites s.txt and uses the same
    // output folder again; tests that call runCli directly must empty the streams themselves.
    int runCliWith(const std::string& script, std::vector<std::string> extra = {}) {
        player_test::writeFile(dir_.path() / "s.txt", script);
        std::vector<std::string> args = {"run", dir_ / "s.txt", "--out", dir_ / "out"};
        args.insert(args.end(), extra.begin(), extra.end());
        out_.str("");
        err_.str("");
        return runCli(args, {out_, err_, false});
    }

    player_test::TempDir dir_;
    std::ostringstream out_, err_;
};

TEST_F(CliRunTest, ABadScriptRunsNothing) {
    // The first two lines are good and the third is not. As the output folder must not appear, the
    // whole script has to be checked before its first line runs, not line by line on the way.
    EXPECT_EQ(runCliWith("launch\nwait 1\ntap 1\n"), 2);
    // "/" binds tighter than "+", so the file's path is joined first and then ":3: " is added,
    // giving "<folder>/s.txt:3: ".
    EXPECT_NE(err_.str().find(dir_ / "s.txt" + ":3: "), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_.path() / "out")) << "the output folder was made";
}

TEST_F(CliRunTest, AMissingScriptOrAnUnwritableStoreIsAnError) {
    // A script that cannot be read runs nothing, not an empty script; a folder is a suite of its
    // scripts, and one without any runs nothing either.
    fs::create_directories(dir_.path() / "folder");
    const struct {
        const char* script;
        std::string message;
    } cases[] = {
        {"none.txt", "cannot read the script " + (dir_ / "none.txt")},
        {"folder", "the folder " + (dir_ / "folder") + " holds no script (*.txt)"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        std::ostringstream out, err;
        EXPECT_EQ(runCli({"run", dir_ / script, "--out", dir_ / "out"}, {out, err, false}), 2);
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(fs::exists(dir_.path() / "out")) << "the output folder was made";
    }

    // "file" is a regular file, so no settings file can be made beneath it. Unlike a folder
    // without write permission, this also fails for a user whom permissions don't stop, such as
    // root in a container.
    player_test::writeFile(dir_.path() / "file", "x");
    EXPECT_EQ(runCliWith("launch\n", {"--store", dir_ / "file/settings.txt"}), 2);
    EXPECT_FALSE(err_.str().empty());
    EXPECT_EQ(out_.str(), "");
}

TEST_F(CliRunTest, FailedExpectsAreToldAndGiveExitOne) {
    EXPECT_EQ(runCliWith("launch\nexpect-scene HelloWorld\nexpect-scene Loading_Screen\n"), 1);
    EXPECT_NE(err_.str().find("s.txt:2: expect-scene HelloWorld"), std::string::npos) << err_.str();
    EXPECT_NE(out_.str().find("0 expects held, 1 failed, 1 not run"), std::string::npos)
        << out_.str();
    EXPECT_NE(err_.str().find("stopped at the first failure"), std::string::npos) << err_.str();
    // --keep-going runs every line.
    EXPECT_EQ(runCliWith("launch\nexpect-scene HelloWorld\nexpect-scene Loading_Screen\n",
                         {"--keep-going"}),
              1);
    // The semicolon right after "1 failed" matters: it shows that no "not run" count follows.
    EXPECT_NE(out_.str().find("1 expects held, 1 failed;"), std::string::npos) << out_.str();
}

TEST_F(CliRunTest, ReportAndJunitResultAreWrittenAndNamed) {
    const std::string junit = dir_ / "ci/junit.xml";
    // The folder for the JUnit file has to exist beforehand. The last run below names a folder
    // that was never made, and its result cannot be written.
    fs::create_directories(dir_.path() / "ci");
    EXPECT_EQ(runCliWith("launch\nexpect-scene Loading_Screen\n", {"--report", "--junit", junit}),
              0);
    const std::string page = (dir_.path() / "out" / "report.html").string();
    EXPECT_NE(out_.str().find("report: " + page), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("JUnit result: " + junit), std::string::npos) << out_.str();
    EXPECT_NE(player_test::readFile(page).find("data-result=\"passed\""), std::string::npos);
    EXPECT_NE(player_test::readFile(junit).find("tests=\"1\" failures=\"0\""), std::string::npos);
    // A result that cannot be written is an error of its own.
    EXPECT_EQ(runCliWith("launch\n", {"--junit", dir_ / "no/such/junit.xml"}), 2);
    // The script of this run has nothing that fails, so its status 2 comes from the unwritten
    // result alone: a build must not take a lost result for a pass.
    EXPECT_NE(err_.str().find("cannot write the JUnit result"), std::string::npos) << err_.str();
}

// Runs the real program through the shell, after the variable settings `environment`; returns
// its exit status.
int runProgram(const std::string& args, std::string* output = nullptr,
               const std::string& environment = "") {
    // The shell sees, for example, LD_LIBRARY_PATH='/t/libs' 'program' run ..., so the setting
    // holds for this one command and not for the test process. `args` is pasted in as it stands:
    // callers quote their paths, which must hold no single quote, and may add redirections.
    const std::string command = environment + " '" + VELLUMIRE_PROGRAM + "' " + args;
    // The pipe carries standard output only. Callers who want the error messages in `output` add
    // 2>&1, and those who want them left out send them to /dev/null.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    // Reads to the end before pclose waits for the exit. A program with more output than the pipe
    // holds would otherwise block on writing, or be cut off when the pipe closes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    // pclose gives a wait status, not the exit code, so it has to be unpacked. -1 lies outside the
    // 0 to 255 of real exit codes, so it can't match a status that a test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The graphics libraries are loaded by the first drawing call, not at start: with unloadable
// files of their names first on the library path, a run without shots works, and the first
// shot ends the program with a message naming the library and the dynamic loader's status.
TEST(Program, LoadsTheGraphicsLibrariesOnlyToDraw) {
    player_test::TempDir dir;
    fs::create_directories(dir.path() / "libs");
    for (const char* library :
         {"libcairo.so.2", "libdeflate.so.0", "libfreetype.so.6", "libfontconfig.so.1"}) {
        // The loader finds these by name but cannot load them, as they are plain text. That makes
        // the moment of loading visible, whatever libraries the machine has installed.
        player_test::writeFile(dir.path() / "libs" / library, "not a library");
    }
    const std::string environment = "LD_LIBRARY_PATH='" + (dir / "libs") + "'";
    player_test::writeFile(dir.path() / "plain.txt", "wait 10.1\nexpect-scene HelloWorld\n");
    player_test::writeFile(dir.path() / "shot.txt", "wait 1\nshot a.png\n");
    std::string output;
    // If the program needed the libraries at start, the loader would end it before the script's
    // first line, so status 0 here shows that they were not loaded then.
    EXPECT_EQ(runProgram("run '" + (dir / "plain.txt") + "' --out '" + (dir / "plain") + "' 2>&1",
                         &output, environment),
              0)
        << output;
    // A shell also gives 127 for a program it cannot find. The run before, which succeeded, and
    // the message checked below rule that out.
    EXPECT_EQ(runProgram("run '" + (dir / "shot.txt") + "' --out '" + (dir / "shot") + "' 2>&1",
                         &output, environment),
              127);
    EXPECT_NE(output.find("vellumire: cannot load libcairo.so.2 ("), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir.path() / "shot" / "a.png"));
}

TEST(Program, RunsAScriptEndToEnd) {
    player_test::TempDir dir;
    player_test::writeFile(dir.path() / "menu.txt",
                           "# to the main menu\nwait 10.1\nexpect-scene HelloWorld\n"
                           "shot menu.png\ndump menu.json\n");
    const std::string out = dir / "out";
    EXPECT_EQ(runProgram("run '" + (dir / "menu.txt") + "' --out '" + out + "' 2>&1"), 0);
    // The script asks for menu.png and menu.json; the trace and the settings file must be there
    // without being asked for.
    for (const char* file : {"trace.jsonl", "settings.txt", "menu.png", "menu.json"}) {
        EXPECT_TRUE(fs::exists(fs::path(out) / file)) << file;
    }
    const std::string trace = player_test::readFile(fs::path(out) / "trace.jsonl");
    // The trace ends with a newline, so the search starts one character before it to find the end
    // of the line before. With "a\nb\n", of size 4, it starts at 2 and finds 1, and the text from
    // 2 on is "b\n". For a trace of one line the search gives npos, and npos + 1 wraps to 0, which
    // takes the whole text.
    const size_t last = trace.rfind('\n', trace.size() - 2);
    const auto end = nlohmann::json::parse(trace.substr(last + 1));
    EXPECT_EQ(end["type"], "end");
    EXPECT_EQ(end["scene"], "HelloWorld");
    EXPECT_EQ(end["store"]["temp"], 1);

    // The same script with a failing expect, and with the trace on standard output.
    player_test::writeFile(dir.path() / "fail.txt", "launch\nexpect-scene HelloWorld\n");
    std::string stdoutText;
    EXPECT_EQ(
        runProgram("run '" + (dir / "fail.txt") + "' --out '" + out + "' --trace - 2>/dev/null",
                   &stdoutText),
        1);
    std::istringstream lines(stdoutText);
    std::string line;
    bool sawFailedExpect = false;
    // With "--trace -" standard output must be trace lines and nothing else, so a summary printed
    // among them would fail here. The error stream was dropped in the shell command.
    while (std::getline(lines, line)) {
        ASSERT_TRUE(nlohmann::json::accept(line)) << "not a trace line: " << line;
        const auto e = nlohmann::json::parse(line);
        // `e` is const, and reading a missing key of a const JSON object is undefined, so "ok" is
        // read only after the type is known to be "expect". Once a failed expect has been seen the
        // flag stays true.
        sawFailedExpect = sawFailedExpect || (e["type"] == "expect" && e["ok"] == false);
    }
    EXPECT_TRUE(sawFailedExpect);

    // Refused while the command line is read, since 9 is above the allowed scale, so no --out is
    // needed to keep output away from the working folder.
    EXPECT_EQ(runProgram("run '" + (dir / "fail.txt") + "' --scale 9 2>/dev/null"), 2);
    EXPECT_EQ(runProgram("--help >/dev/null"), 0);
}

TEST_F(CliRunTest, ListsPrintTheNamesAndNodesASelectorPicks) {
    const struct {
        std::vector<std::string> args;
        std::vector<const char*> lines;  // lines the output holds, whole
    } cases[] = {
        {{"list", "screens"}, {"HelloWorld", "spa_screen_playarea", "Baby_setting_panel"}},
        {{"list", "host"}, {"rateUs ()V", "getScaleLevel ()F", "Submit_Score (J)V"}},
        {{"list", "keys"}, {"chack_lock_level", "makeuplips", "tail"}},
        {{"list", "sounds"}, {"click.mp3", "SeaSide (1).mp3"}},
        {{"list", "images"}, {"Level-3.png", "Soap-use.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        out_.str("");
        EXPECT_EQ(runCli(c.args, {out_, err_, false}), 0) << err_.str();
        for (const char* line : c.lines) {
            // Newlines around both sides make this a whole-line match: "tail" is not found inside
            // a longer name. The one added in front of the output lets its first line match too.
            EXPECT_NE(("\n" + out_.str()).find("\n" + std::string(line) + "\n"), std::string::npos)
                << line << "\n"
                << out_.str();
        }
    }
    player_test::writeFile(
        dir_.path() / "s.txt",
        "goto level_screen\nframes 1\ntap Level-3.png\nwait-for rateus_button.png\n");
    out_.str("");
    EXPECT_EQ(runCli({"list", "nodes", dir_ / "s.txt", "--out", dir_ / "out"}, {out_, err_, false}),
              0)
        << err_.str();
    EXPECT_EQ(out_.str().rfind("# scene level_screen, after the script", 0), 0u) << out_.str();
    // Only the start of the line is matched, up to the space, because more follows the selector.
    // The next check finds a node listed by its text instead of an image name.
    EXPECT_NE(out_.str().find("\nrateus_button.png "), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("\ntext=\"Rate This Game\" "), std::string::npos) << out_.str();
    // At line 2 the popup is not open yet.
    out_.str("");
    EXPECT_EQ(runCli({"list", "nodes", dir_ / "s.txt", "--at", "2", "--out", dir_ / "out"},
                     {out_, err_, false}),
              0);
    EXPECT_NE(out_.str().find("after line 2"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("rateus_button.png"), std::string::npos) << out_.str();
}

TEST_F(CliRunTest, TheMonkeyPlaysWritesItsSessionAndReplaysAScript) {
    out_.str("");
    EXPECT_EQ(runCli({"monkey", "--seed", "4", "--seconds", "5", "--screen", "level_screen",
                      "--out", dir_ / "m"},
                     {out_, err_, false}),
              0)
        << err_.str();
    EXPECT_NE(out_.str().find("monkey: seed 4, "), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("every frame kept the rules"), std::string::npos) << out_.str();
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "m/monkey-session.txt"));
    out_.str("");
    // The session file is itself a script, so replaying it must end in the same verdict. It gets
    // its own output folder, which leaves the first run's files alone.
    EXPECT_EQ(runCli({"monkey", "--replay", dir_ / "m/monkey-session.txt", "--out", dir_ / "r"},
                     {out_, err_, false}),
              0)
        << err_.str();
    EXPECT_NE(out_.str().find("every frame kept the rules"), std::string::npos) << out_.str();
    // A script that leaves the game's screens breaks a rule; a bad one is a usage error.
    player_test::writeFile(dir_.path() / "bad.txt", "launch\nfly\n");
    err_.str("");
    EXPECT_EQ(
        runCli({"monkey", "--replay", dir_ / "bad.txt", "--out", dir_ / "r"}, {out_, err_, false}),
        2);
    EXPECT_NE(err_.str().find("unknown command 'fly'"), std::string::npos) << err_.str();
    err_.str("");
    // "spa" is the beginning of a real name, spa_screen_playarea, so this shows that a screen
    // class must be given in full.
    EXPECT_EQ(runCli({"monkey", "--screen", "spa", "--out", dir_ / "m2"}, {out_, err_, false}), 2);
    EXPECT_NE(err_.str().find("no screen class 'spa'"), std::string::npos) << err_.str();
}

// A bound tightened on the command line breaks, and the shrunk script breaks it again under a
// plain `vellumire run`, its check-rules line carrying the bound.
TEST_F(CliRunTest, ATightenedBoundBreaksAndItsShrunkScriptFailsUnderRun) {
    out_.str("");
    // Status 1, as for a failed expect: the arguments were good and the run itself found the
    // broken rule.
    EXPECT_EQ(runCli({"monkey", "--seed", "3", "--seconds", "60", "--screen", "level_screen",
                      "--max-nodes", "30", "--out", dir_ / "m"},
                     {out_, err_, false}),
              1)
        << err_.str();
    EXPECT_NE(out_.str().find("monkey: a rule broke at frame "), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("it breaks it again: vellumire run "), std::string::npos)
        << out_.str();
    const std::string shrunk = player_test::readFile(dir_.path() / "m/monkey-shrunk.txt");
    // The newlines make it a whole line, so a bound such as 300 would not pass for 30.
    EXPECT_NE(shrunk.find("\ncheck-rules max-nodes=30\n"), std::string::npos) << shrunk;
    err_.str("");
    // `vellumire run` refuses --max-nodes, so the bound can reach this run only through the
    // script. Without its check-rules line the tightened limit of 30 would be lost.
    EXPECT_EQ(
        runCli({"run", dir_ / "m/monkey-shrunk.txt", "--out", dir_ / "r"}, {out_, err_, false}), 1);
    EXPECT_NE(err_.str().find("expected every frame keeping the rules; found frame "),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("nodes"), std::string::npos) << err_.str();
}

TEST_F(CliRunTest, ExpectShotWithoutABaselineIsAUsageError) {
    // The missing baseline is reported with its script line before anything runs, which is why no
    // trace may exist afterwards.
    EXPECT_EQ(runCliWith("goto HelloWorld\nexpect-shot menu\n"), 2);
    EXPECT_NE(err_.str().find("s.txt:2: expect-shot needs a baseline folder: --baseline DIR"),
              std::string::npos)
        << err_.str();
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out/trace.jsonl")) << "nothing ran";
    // The order of these two runs matters: the first stores the picture in a baseline folder that
    // the test has not made, and the second compares a new picture with it. The same script must
    // match its own baseline.
    EXPECT_EQ(runCliWith("goto HelloWorld\nexpect-shot menu\n",
                         {"--baseline", dir_ / "b", "--update-baseline"}),
              0)
        << err_.str();
    EXPECT_EQ(runCliWith("goto HelloWorld\nexpect-shot menu\n", {"--baseline", dir_ / "b"}), 0)
        << err_.str();
}

}  // namespace
}  // namespace player
