// One full-scene picture at scale 1 and 0.5 (the argument in percent): the main menu 3 s after
// it opened (title, princess, tail, water, buttons, the settings panel), drawn by the renderer
// alone (the floor of a shot) and as a written PNG shot.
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

void BM_ShotOfMainMenu(benchmark::State& state) {
    player::Driver driver;
    mainMenu(driver);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vellumire-shot-bench-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    for (auto _ : state) {
        std::string error;
        if (!player::writeShot(driver.view(), static_cast<double>(state.range(0)) / 100, path,
                               &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_ShotOfMainMenu)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
