// Heap allocations per frame of a headless run, counted by a replaced global allocator over one
// minute on a screen after a minute on it; the run's end (its end event and record) is not in it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "player/runner.h"
#include "player/script.h"
#include "tests/support/counting_allocator.h"

namespace {

namespace fs = std::filesystem;

struct Counts {
    uint64_t allocations = 0, bytes = 0;
};

// Allocations while the script's last but one command (a minute's wait) runs: counted from its
// start to the start of the last command.
Counts countMinute(const std::string& text) {
    const player::ParseResult parsed = player::parseScript(text, "alloc.txt");
    const fs::path out =
        fs::temp_directory_path() / ("vellumire-alloc-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(out, ec);
    player::Options options;
    options.outDir = out.string();
    uint64_t a0 = 0, b0 = 0, a1 = 0, b1 = 0;
    player::RunHooks hooks;
    hooks.progress = [&](size_t index, size_t count, const player::ScriptCommand&) {
        if (index + 2 == count) {
            a0 = counting_allocator::allocations.load();
            b0 = counting_allocator::bytes.load();
        } else if (index + 1 == count) {
            a1 = counting_allocator::allocations.load();
            b1 = counting_allocator::bytes.load();
        }
    };
    const player::RunResult r = player::runScript(parsed.script, options, hooks);
    const Counts c{a1 - a0, b1 - b0};
    fs::remove_all(out, ec);
    return r.exitCode == 0 ? c : Counts{~uint64_t{0}, 0};
}

void perFrame(benchmark::State& state, const std::string& prefix) {
    constexpr int kFrames = 3600;
    Counts counts;
    for (auto _ : state) {
        counts = countMinute(prefix + "wait 60\nwait 60\nframes 1\n");
    }
    if (counts.allocations == ~uint64_t{0}) {
        state.SkipWithError("the script failed");
        return;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(counts.allocations) / kFrames;
    state.counters["bytes_per_frame"] = static_cast<double>(counts.bytes) / kFrames;
    state.counters["allocs_in_minute"] = static_cast<double>(counts.allocations);
}

// The screens that stay on by themselves, each reached by its script.
struct Screen {
    const char* name;
    const char* prefix;
};
constexpr Screen kScreens[] = {
    {.name = "BM_AllocationsPerFrameLevels", .prefix = "launch\nwait 12\ntap 384 200\n"},
    {.name = "BM_AllocationsPerFrameDressup", .prefix = "launch\ngoto Dressup_playarea\n"},
    {.name = "BM_AllocationsPerFrameMainMenu", .prefix = "launch\ngoto HelloWorld\n"},
    {.name = "BM_AllocationsPerFrameSpa", .prefix = "launch\ngoto spa_screen_playarea\n"},
    {.name = "BM_AllocationsPerFrameMakeup", .prefix = "launch\ngoto Makeup_screen_playarea\n"},
};
[[maybe_unused]] const bool kScreensRegistered = [] {
    for (const Screen& screen : kScreens) {
        benchmark::RegisterBenchmark(
            screen.name, [&screen](benchmark::State& state) { perFrame(state, screen.prefix); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
