// The whole program, as a user runs it: `vellumire run` headless on the activity selection and on
// dress-up (simulated seconds per wall second and per CPU second, on a first launch and with the
// settings file of an earlier launch present), its resident memory after 1 simulated minute and
// after 3 simulated hours, and the time from process start to the first frame with a settings
// file present (beside `vellumire --version`, the floor of any start).
//
// A first launch saves its first settings one key at a time, each save synced to disk; on a
// loaded machine those syncs can take longer than the whole simulated half hour. The CPU figure
// does not count the waits for the disk, nor the time other programs take the cores from it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the program with `args`, its output thrown away.
test_support::ProgramRun spawn(const std::vector<std::string>& args) {
    return test_support::runProgram(VELLUMIRE_PROGRAM, args);
}

// A folder of its own for one benchmark, removed afterwards.
class Workdir {
public:
    explicit Workdir(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("vellumire-bench-" + name + "-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~Workdir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;
    std::string file(const std::string& name, const std::string& text = "") const {
        const std::string p = (path_ / name).string();
        if (!text.empty()) {
            std::ofstream(p) << text;
        }
        return p;
    }

private:
    fs::path path_;
};

// From launch to the activity selection (the main menu's play button), 12 s of game time.
constexpr const char* kToLevels = "launch\nwait 12\ntap 384 200\n";
constexpr double kToLevelsSeconds = 12.0 + 2.0 / 60;

// Whether a run starts on a first launch or finds the settings file an earlier run wrote.
enum class Launch { First, Later };

void runScene(benchmark::State& state, const std::string& prefix, double prefixSeconds,
              double seconds, const char* name, Launch launch = Launch::First) {
    Workdir dir(name);
    // A wait command takes at most an hour.
    std::string waits;
    for (double left = seconds; left > 0; left -= 3600) {
        waits += "wait " + std::to_string(std::min(left, 3600.0)) + "\n";
    }
    const std::string script = dir.file("script.txt", prefix + waits);
    std::vector<std::string> args = {"run", script, "--out", dir.file("out")};
    if (launch == Launch::Later) {
        // A settings file named on the command line is kept from run to run; one run writes it.
        args.insert(args.end(), {"--store", dir.file("settings.txt")});
        if (!spawn(args).ok) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    test_support::ProgramRun last;
    for (auto _ : state) {
        // A new output folder each time: the same run every time.
        std::error_code ec;
        fs::remove_all(dir.file("out"), ec);
        last = spawn(args);
        if (!last.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["sim_per_wall"] = (prefixSeconds + seconds) / last.seconds;
    state.counters["sim_per_cpu"] = (prefixSeconds + seconds) / last.cpuSeconds;
    state.counters["rss_mb"] = static_cast<double>(last.peakKilobytes) / 1024.0;
}

// The whole-program runs on a scene: the headless speed and the resident memory rows.
struct SceneRun {
    const char* name;
    const char* prefix;  // the script's way to the scene
    double prefixSeconds;
    double seconds;   // simulated time on the scene
    const char* dir;  // name of the run's folder
    Launch launch = Launch::First;
};
constexpr const char* kToDressup = "launch\ngoto Dressup_playarea\n";
constexpr SceneRun kSceneRuns[] = {
    {.name = "BM_HeadlessLevels30Min",
     .prefix = kToLevels,
     .prefixSeconds = kToLevelsSeconds,
     .seconds = 1800,
     .dir = "levels"},
    {.name = "BM_HeadlessDressup30Min",
     .prefix = kToDressup,
     .prefixSeconds = 0,
     .seconds = 1800,
     .dir = "dressup"},
    {.name = "BM_HeadlessLevels30MinLaterLaunch",
     .prefix = kToLevels,
     .prefixSeconds = kToLevelsSeconds,
     .seconds = 1800,
     .dir = "levels-later",
     .launch = Launch::Later},
    {.name = "BM_HeadlessDressup30MinLaterLaunch",
     .prefix = kToDressup,
     .prefixSeconds = 0,
     .seconds = 1800,
     .dir = "dressup-later",
     .launch = Launch::Later},
    {.name = "BM_ResidentLevels1Min",
     .prefix = kToLevels,
     .prefixSeconds = kToLevelsSeconds,
     .seconds = 60,
     .dir = "rss1m"},
    {.name = "BM_ResidentLevels3Hours",
     .prefix = kToLevels,
     .prefixSeconds = kToLevelsSeconds,
     .seconds = 3 * 3600,
     .dir = "rss3h"},
};
[[maybe_unused]] const bool kSceneRunsRegistered = [] {
    for (const SceneRun& run : kSceneRuns) {
        benchmark::RegisterBenchmark(run.name,
                                     [&run](benchmark::State& state) {
                                         runScene(state, run.prefix, run.prefixSeconds, run.seconds,
                                                  run.dir, run.launch);
                                     })
            ->Iterations(1)
            ->Repetitions(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// Start to the first frame: one frame of a script, the settings file already written.
void BM_StartToFirstFrame(benchmark::State& state) {
    Workdir dir("start");
    const std::string script = dir.file("script.txt", "frames 1\n");
    // A settings file named on the command line is kept from run to run.
    const std::vector<std::string> args = {"run",           script,    "--out",
                                           dir.file("out"), "--store", dir.file("settings.txt")};
    if (!spawn(args).ok) {
        state.SkipWithError("the program failed");
        return;
    }
    for (auto _ : state) {
        const test_support::ProgramRun o = spawn(args);
        if (!o.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(o.seconds);
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor of any start: the program loads and prints its version.
void BM_StartVersionOnly(benchmark::State& state) {
    for (auto _ : state) {
        const test_support::ProgramRun o = spawn({"--version"});
        if (!o.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(o.seconds);
    }
}
BENCHMARK(BM_StartVersionOnly)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
