// Three simulated hours of the program on the activity selection hold no more memory than one
// minute does (2 MB of slack), trace and all. The resident size is the kernel's count for the
// child process, so this holds on any machine; it is skipped under the sanitizers, whose own
// bookkeeping grows with every allocation.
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

// Peak resident kilobytes of one run of the program; -1 when it did not end with status 0.
long peakKilobytes(const std::vector<std::string>& args) {
    const test_support::ProgramRun run =
        test_support::runProgram(VELLUMIRE_PROGRAM, args, /*quietErrors=*/false);
    return run.ok ? run.peakKilobytes : -1;
}

TEST(LongRun, ThreeHoursHoldNoMoreMemoryThanOneMinute) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' own memory grows with every allocation";
    }
    const test_support::TempDir dir;
    const auto run = [&](const std::string& name, int hours, int minutes) {
        std::string text = "launch\nwait 12\ntap 384 200\n";
        for (int h = 0; h < hours; ++h) {
            text += "wait 3600\n";
        }
        if (minutes > 0) {
            text += "wait " + std::to_string(minutes * 60) + "\n";
        }
        const std::string script = dir / (name + ".txt");
        std::ofstream(script) << text;
        return peakKilobytes({"run", script, "--out", dir / name});
    };
    const long minute = run("minute", 0, 1);
    const long hours = run("hours", 3, 0);
    ASSERT_GT(minute, 0) << "the one-minute run failed";
    ASSERT_GT(hours, 0) << "the three-hour run failed";
    EXPECT_LE(hours - minute, 2 * 1024) << "kB: one minute " << minute << ", three hours " << hours;
}

}  // namespace
