// Heap allocations per frame of a headless run, counted by a replaced global allocator over the
// script's last minute (after a minute on the same screen); the run's end is counted with it.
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
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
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

// Allocations while the script's last command (a minute's wait) runs.
Counts countLastCommand(const std::string& text) {
    const player::ParseResult parsed = player::parseScript(text, "alloc.txt");
    const fs::path out =
        fs::temp_directory_path() / ("vellumire-alloc-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(out, ec);
    player::Options options;
    options.outDir = out.string();
    uint64_t a0 = 0, b0 = 0;
    player::RunHooks hooks;
    hooks.progress = [&](size_t index, size_t count, const player::ScriptCommand&) {
        if (index + 1 == count) {
            a0 = gAllocations.load();
            b0 = gBytes.load();
        }
    };
    const player::RunResult r = player::runScript(parsed.script, options, hooks);
    // The end of the run (its end event and record) comes after the last command's frames.
    const Counts c{gAllocations.load() - a0, gBytes.load() - b0};
    fs::remove_all(out, ec);
    return r.exitCode == 0 ? c : Counts{~uint64_t{0}, 0};
}

void perFrame(benchmark::State& state, const std::string& prefix) {
    constexpr int kFrames = 3600;
    Counts counts;
    for (auto _ : state) {
        counts = countLastCommand(prefix + "wait 60\nwait 60\n");
    }
    if (counts.allocations == ~uint64_t{0}) {
        state.SkipWithError("the script failed");
        return;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(counts.allocations) / kFrames;
    state.counters["bytes_per_frame"] = static_cast<double>(counts.bytes) / kFrames;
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
