// Three simulated hours of the program on the activity selection hold no more memory than one
// minute does (2 MB of slack), trace and all. The resident size is the kernel's count for the
// child process, so this holds on any machine; it is skipped under the sanitizers, whose own
// bookkeeping grows with every allocation.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Peak resident kilobytes of one run of the program; -1 when it did not end with status 0.
long peakKilobytes(const std::vector<std::string>& args) {
    std::string program = VELLUMIRE_PROGRAM;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    long peak = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            peak = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return peak;
}

TEST(LongRun, ThreeHoursHoldNoMoreMemoryThanOneMinute) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' own memory grows with every allocation";
    }
    const fs::path dir = fs::temp_directory_path() / ("vellumire-long-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto run = [&](const std::string& name, int hours, int minutes) {
        std::string text = "launch\nwait 12\ntap 384 200\n";
        for (int h = 0; h < hours; ++h) {
            text += "wait 3600\n";
        }
        if (minutes > 0) {
            text += "wait " + std::to_string(minutes * 60) + "\n";
        }
        const std::string script = (dir / (name + ".txt")).string();
        std::ofstream(script) << text;
        return peakKilobytes({"run", script, "--out", (dir / name).string()});
    };
    const long minute = run("minute", 0, 1);
    const long hours = run("hours", 3, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_GT(minute, 0) << "the one-minute run failed";
    ASSERT_GT(hours, 0) << "the three-hour run failed";
    EXPECT_LE(hours - minute, 2 * 1024) << "kB: one minute " << minute << ", three hours " << hours;
}

}  // namespace
