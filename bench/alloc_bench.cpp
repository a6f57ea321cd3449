// Heap allocations per frame of a headless run, counted by a replaced global allocator: a run of
// the same script with one simulated minute more, less the shorter run, over the frames between.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "player/runner.h"
#include "player/script.h"

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gBytes{0};

void* counted(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

struct Counts {
    uint64_t allocations = 0, bytes = 0;
};

Counts countRun(const std::string& text) {
    const player::ParseResult parsed = player::parseScript(text, "alloc.txt");
    const fs::path out =
        fs::temp_directory_path() / ("vellumire-alloc-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(out, ec);
    player::Options options;
    options.outDir = out.string();
    const uint64_t a0 = gAllocations.load();
    const uint64_t b0 = gBytes.load();
    const player::RunResult r = player::runScript(parsed.script, options);
    Counts c{gAllocations.load() - a0, gBytes.load() - b0};
    fs::remove_all(out, ec);
    return r.exitCode == 0 ? c : Counts{~uint64_t{0}, 0};
}

void perFrame(benchmark::State& state, const std::string& prefix) {
    constexpr int kFrames = 3600;
    Counts shortRun, longRun;
    for (auto _ : state) {
        shortRun = countRun(prefix + "wait 60\n");
        longRun = countRun(prefix + "wait 120\n");
    }
    if (shortRun.allocations == ~uint64_t{0} || longRun.allocations == ~uint64_t{0}) {
        state.SkipWithError("the script failed");
        return;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(longRun.allocations - shortRun.allocations) / kFrames;
    state.counters["bytes_per_frame"] =
        static_cast<double>(longRun.bytes - shortRun.bytes) / kFrames;
}

void BM_AllocationsPerFrameLevels(benchmark::State& state) {
    perFrame(state, "launch\nwait 12\ntap 384 200\n");
}
BENCHMARK(BM_AllocationsPerFrameLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AllocationsPerFrameDressup(benchmark::State& state) {
    perFrame(state, "launch\ngoto Dressup_playarea\n");
}
BENCHMARK(BM_AllocationsPerFrameDressup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
