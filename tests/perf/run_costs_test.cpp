// What a run costs grows in step with the script, never faster: the program on scripts of one
// shape and two lengths. Peak resident memory is the kernel's count for the child process (skipped
// under the sanitizers, whose own bookkeeping grows with every allocation); time is compared
// between the two lengths of one shape on the same machine, so it holds on any machine.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/program_run.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class RunCosts : public ::testing::Test {
protected:
    // Runs the script `text` (saved as NAME.txt) with `extra` options; fails the test when the
    // run does not end with status 0.
    test_support::ProgramRun run(const std::string& name, const std::string& text,
                                 std::vector<std::string> extra = {}) {
        const std::string script = dir_ / (name + ".txt");
        std::ofstream(script) << text;
        std::vector<std::string> args = {"run", script, "--out", dir_ / name};
        args.insert(args.end(), extra.begin(), extra.end());
        const test_support::ProgramRun r =
            test_support::runProgram(VELLUMIRE_PROGRAM, args, /*quietErrors=*/false);
        EXPECT_TRUE(r.ok) << name;
        return r;
    }
    test_support::TempDir dir_;
};

// Lines of `wait-log ~` with as many distinct patterns, every one of them found in the line the
// game logs on every frame ('?' in a different set of places of "Get Scale Height" each).
std::string distinctPatterns(int n) {
    const std::string base = "Get Scale Height";
    std::string text = "launch\nwait 12\n";
    for (int i = 1; i <= n; ++i) {
        std::string p = base;
        for (size_t k = 0; k < p.size(); ++k) {
            if (((i >> k) & 1) != 0) {
                p[k] = '?';
            }
        }
        text += "wait-log ~ \"" + p + "\" 1\n";
    }
    return text;
}

// Eight times the patterns take about eight times as long (the fixed cost of a run aside), not
// sixty-four: each log line is not matched against every pattern of the script.
TEST_F(RunCosts, LogChecksTakeTimeInStepWithTheirNumber) {
    double few = 1e9, many = 1e9;
    for (int attempt = 0; attempt < 2; ++attempt) {  // the better of two, against a busy machine
        few = std::min(few, run("few", distinctPatterns(1000)).cpuSeconds);
        many = std::min(many, run("many", distinctPatterns(8000)).cpuSeconds);
    }
    EXPECT_LT(many, 16 * few + 0.05) << "CPU seconds: 1000 patterns " << few << ", 8000 " << many;
}

// Without a report the run keeps nothing per line beyond the script itself (a parsed line is a
// few hundred bytes): 90,000 more taps cost well under a kilobyte each.
TEST_F(RunCosts, WithoutAReportARunKeepsNoRecordOfEachLine) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' own memory grows with every allocation";
    }
    const auto taps = [](int n) {
        std::string text = "launch\n";
        for (int i = 0; i < n; ++i) {
            text += "tap 384 200\n";
        }
        return text;
    };
    const std::string junit = dir_ / "j.xml";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--junit", junit}}) {
        SCOPED_TRACE(extra.empty() ? "no outputs" : "a JUnit result");
        const long few = run("few", taps(10000), extra).peakKilobytes;
        const long many = run("many", taps(100000), extra).peakKilobytes;
        ASSERT_GT(few, 0);
        EXPECT_LT((many - few) * 1024 / 90000, 800)
            << "bytes per line; peak kB for 10,000 taps " << few << ", for 100,000 " << many;
    }
}

}  // namespace
