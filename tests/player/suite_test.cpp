// Suites: several scripts, each in a process of its own, one index page and one JUnit result.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/suite.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using player_test::readFile;
using player_test::TempDir;
using player_test::writeFile;

// Each test gets a fresh fixture object, so the script files are written anew and the two streams
// start empty. The tests expand or list these scripts, run them with options() and read the
// results back from the "out" folder.
class SuiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.path() / "a");
        // Two folders are needed so that two scripts can share the file name menu.txt and compete
        // for one report folder name.
        fs::create_directories(dir_.path() / "b");
        writeFile(dir_.path() / "a/menu.txt", "goto HelloWorld\nwait-for Setting-Button.png\n");
        writeFile(dir_.path() / "a/level.txt",
                  "goto level_screen\nexpect-count Level_lock.png 1\n");
        writeFile(dir_.path() / "b/menu.txt", "goto HelloWorld\nexpect-scene HelloWorld\n");
        // The first check fails because the screen is HelloWorld, so the second is not reached and
        // is counted as skipped in the JUnit result.
        writeFile(dir_.path() / "fails.txt",
                  "goto HelloWorld\nexpect-scene level_screen\nexpect-scene HelloWorld\n");
    }
    SuiteOptions options(std::vector<std::string> scripts) {
        SuiteOptions o;
        o.program = VELLUMIRE_PROGRAM;
        o.scripts = std::move(scripts);
        o.outDir = (dir_.path() / "out").string();
        // The JUnit file lies inside the output folder, which SetUp does not create; the suite run
        // has to make it.
        o.junitPath = (dir_.path() / "out/junit.xml").string();
        o.report = true;
        o.jobs = 3;
        return o;
    }
    std::string p(const char* name) const { return (dir_.path() / name).string(); }
    TempDir dir_;
    std::ostringstream out_, err_;
};

TEST_F(SuiteTest, FoldersExpandAndNamesStayApart) {
    std::vector<std::string> scripts;
    std::string error;
    ASSERT_TRUE(expandSuiteScripts({p("a"), p("b/menu.txt"), p("fails.txt")}, &scripts, &error))
        << error;
    // Two scripts come from folder a, and one each from b/menu.txt and fails.txt. The assertion
    // also protects the index below.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(fs::path(scripts[0]).filename(), "level.txt");  // a folder's scripts by name
    // Names follow the order of the scripts: a/menu.txt comes first and keeps "menu", so
    // b/menu.txt becomes "menu-2".
    EXPECT_EQ(suiteFolderNames(scripts),
              (std::vector<std::string>{"level", "menu", "menu-2", "fails"}));
    const struct {
        std::vector<std::string> words;
        const char* message;
    } bad[] = {
        {{p("none.txt")}, "no script file or folder"},
        {{p("out-missing")}, "no script file or folder"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(expandSuiteScripts(b.words, &scripts, &error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
    // A folder that exists but has no scripts gets a message of its own, distinct from a path that
    // does not exist.
    fs::create_directories(dir_.path() / "empty");
    EXPECT_FALSE(expandSuiteScripts({p("empty")}, &scripts, &error));
    EXPECT_NE(error.find("holds no script"), std::string::npos) << error;
}

TEST_F(SuiteTest, OneReportAndOneJunitWithASuitePerScript) {
    std::vector<std::string> scripts;
    std::string error;
    ASSERT_TRUE(expandSuiteScripts({p("a"), p("b/menu.txt"), p("fails.txt")}, &scripts, &error));
    // The status is 1 when scripts ran and one failed, 0 when all passed, and 2 when the suite was
    // stopped before running.
    EXPECT_EQ(runSuite(options(scripts), out_, err_), 1) << err_.str();
    const std::string junit = readFile(dir_.path() / "out/junit.xml");
    for (const std::string& s : scripts) {
        EXPECT_NE(junit.find("<testsuite name=\"" + s + "\""), std::string::npos) << junit;
    }
    // Checks are counted, not goto lines: one each in level, menu and menu-2 plus two in fails
    // makes 5, of which one failed and one was skipped.
    EXPECT_NE(junit.find("<testsuites tests=\"5\" failures=\"1\" errors=\"0\" skipped=\"1\""),
              std::string::npos)
        << junit;
    const std::string index = readFile(dir_.path() / "out/index.html");
    EXPECT_NE(index.find("3 of 4 scripts passed"), std::string::npos) << index;
    for (const char* page :
         {"level/report.html", "menu/report.html", "menu-2/report.html", "fails/report.html"}) {
        EXPECT_NE(index.find(std::string("href=\"") + page + "\""), std::string::npos) << page;
        EXPECT_TRUE(fs::exists(dir_.path() / "out" / page)) << page;
    }
    // The failed script's message is on the index.
    EXPECT_NE(index.find("expected scene level_screen"), std::string::npos) << index;
    EXPECT_NE(out_.str().find("suite: 4 scripts, 3 passed, 1 failed"), std::string::npos)
        << out_.str();
}

TEST_F(SuiteTest, ABadScriptOrOutputStopsTheSuiteBeforeAnythingRuns) {
    writeFile(dir_.path() / "bad.txt", "launch\nfly away\n");
    // The first case puts a good script before the bad one, to show that all are parsed before one
    // starts. The second uses the regular file fails.txt as a folder, so the JUnit path cannot be
    // created.
    const struct {
        std::vector<std::string> scripts;
        std::string junit;
        const char* message;
    } cases[] = {
        {{p("a/menu.txt"), p("bad.txt")}, "", "bad.txt:2: unknown command 'fly'"},
        {{p("a/menu.txt")}, p("fails.txt") + "/junit.xml", "cannot write the JUnit result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SuiteOptions o = options(c.scripts);
        if (!c.junit.empty()) {
            o.junitPath = c.junit;
        }
        // Without this, text left by the previous case could satisfy the searches below.
        err_.str("");
        EXPECT_EQ(runSuite(o, out_, err_), 2);
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
        EXPECT_NE(err_.str().find("nothing ran"), std::string::npos) << err_.str();
        EXPECT_FALSE(fs::exists(dir_.path() / "out/menu")) << "a script ran";
    }
}

TEST_F(SuiteTest, AllGreenIsZeroAndAScriptGivenTwiceIsTwoSuites) {
    // Report folders are numbered by file name, giving menu, menu-2 and menu-3, while JUnit suites
    // are named by full path. So the repeated a/menu.txt is " (2)" in the JUnit result but
    // "menu-3" on disk.
    EXPECT_EQ(runSuite(options({p("a/menu.txt"), p("b/menu.txt"), p("a/menu.txt")}), out_, err_), 0)
        << err_.str();
    const std::string junit = readFile(dir_.path() / "out/junit.xml");
    EXPECT_NE(junit.find("<testsuite name=\"" + p("a/menu.txt") + "\""), std::string::npos);
    EXPECT_NE(junit.find("<testsuite name=\"" + p("a/menu.txt") + " (2)\""), std::string::npos)
        << junit;
    EXPECT_TRUE(fs::exists(dir_.path() / "out/menu-3/report.html"));
}

}  // namespace
}  // namespace player
