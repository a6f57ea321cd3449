// One full-scene picture at scale 1 and 0.5 (the argument in percent): the main menu 3 s after
// it opened (title, princess, tail, water, buttons, the settings panel), drawn by the renderer
// alone (the floor of a shot), as a written PNG shot of a run (the script's `shot` command: one
// shot writer for the run, its surface and buffers reused) and as a one-off shot that makes its
// own renderer.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "player/driver.h"
#include "player/render.h"

namespace {

void mainMenu(player::Driver& driver) {
    driver.launch();
    driver.gotoScreen("HelloWorld");
    driver.wait(3);
}

void BM_DrawMainMenu(benchmark::State& state) {
    player::Driver driver;
    mainMenu(driver);
    std::string error;
    auto renderer = player::Renderer::create(static_cast<double>(state.range(0)) / 100, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        renderer->draw(driver.view());
        benchmark::DoNotOptimize(renderer->surface());
    }
}
BENCHMARK(BM_DrawMainMenu)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

std::string shotPath() {
    return (std::filesystem::temp_directory_path() /
            ("vellumire-shot-bench-" + std::to_string(::getpid()) + ".png"))
        .string();
}

// Shots of a run go to new files, as a script's numbered shots into a fresh output folder do.
// (Writing over an existing file adds the file system's own cost of replacing it: on ext4 the
// rename starts writing the new file out, a few ms of waiting that no encoder can cut.)
void BM_ShotOfMainMenu(benchmark::State& state) {
    player::Driver driver;
    mainMenu(driver);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vellumire-shot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const double scale = static_cast<double>(state.range(0)) / 100;
    player::ShotWriter shots;
    int n = 0;
    for (auto _ : state) {
        std::string error;
        if (!shots.writeInside(driver.view(), scale, dir.string(),
                               "shot-" + std::to_string(++n) + ".png", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["file_KB"] =
        static_cast<double>(std::filesystem::file_size(dir / "shot-1.png", ec)) / 1024;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ShotOfMainMenu)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_OneOffShotOfMainMenu(benchmark::State& state) {
    player::Driver driver;
    mainMenu(driver);
    const std::string path = shotPath();
    const double scale = static_cast<double>(state.range(0)) / 100;
    for (auto _ : state) {
        std::string error;
        if (!player::writeShot(driver.view(), scale, path, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_OneOffShotOfMainMenu)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
