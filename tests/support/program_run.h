#pragma once
// Runs a program to its end, its output thrown away, and tells how it went: the exit, the wall
// time, the CPU time and the kernel's count of its peak resident memory. For the tests and
// benchmarks that start the whole program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

struct ProgramRun {
    bool ok = false;  // it ran and ended with status 0
    double seconds = 0;
    double cpuSeconds = 0;  // user + system
    long peakKilobytes = -1;
};

// Runs `program` with `args`; its standard output always, its errors too when `quietErrors`,
// go to /dev/null.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             bool quietErrors = true) {
    std::string path = program;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{path.data()};
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quietErrors) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peakKilobytes = usage.ru_maxrss;
            const auto toSeconds = [](const timeval& tv) {
                return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
            };
            run.cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

}  // namespace test_support
