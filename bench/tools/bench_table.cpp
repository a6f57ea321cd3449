// Reads the JSON reports of the benchmark programs and prints one table: each figure, its value,
// its target and, where it has a floor measured in the same run, the ratio to that floor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

// What the table keeps of one benchmark. A time that was never reported stays NaN, and NaN carries
// through the divisions and subtractions in main, so a figure built on it prints as "n/a" and not
// as a false number.
struct Run {
    double realTime = NAN;  // in the report's unit, converted to nanoseconds
    std::map<std::string, double> counters;
};

// A unit other than us, ms or s, "ns" among them, leaves the value as it is: 2.5 with "ms" gives
// 2,500,000, 2.5 with "ns" stays 2.5.
double toNanoseconds(double v, const std::string& unit) {
    if (unit == "us") {
        return v * 1e3;
    }
    if (unit == "ms") {
        return v * 1e6;
    }
    if (unit == "s") {
        return v * 1e9;
    }
    return v;
}

// The benchmark's name without the run settings Google Benchmark appends
// ("/iterations:1/repeats:3/manual_time"); arguments ("/100") stay.
std::string plainName(const std::string& name) {
    // Splits at each slash and joins again the parts that are not settings:
    // "BM_SceneLevels/iterations:20/manual_time" becomes "BM_SceneLevels", while
    // "BM_DrawMainMenu/100" comes back unchanged. The lookups in main depend on these exact keys.
    std::string out;
    size_t start = 0;
    while (start <= name.size()) {
        // Without a further slash, find gives npos and min cuts it to the end of the name; start
        // then moves one past the size, which ends the loop after the last part.
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        const bool setting =
            part.find(':') != std::string::npos || part == "manual_time" || part == "real_time";
        if (!setting) {
            out += (out.empty() ? "" : "/") + part;
        }
        start = end + 1;
    }
    return out;
}

// Every benchmark by name; of repeated ones, the median.
std::map<std::string, Run> load(int argc, char** argv) {
    std::map<std::string, Run> runs;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        std::stringstream text;
        // A file that did not open leaves the text empty; that fails to parse below and is
        // reported like any other unreadable report.
        text << in.rdbuf();
        // Google Benchmark writes NaN (not JSON) where an aggregate is undefined, for instance
        // the coefficient of variation of a counter that is 0 in every repetition.
        static const std::regex undefined(R"((:\s*)-?(NaN|nan|inf|Infinity)\b)");
        // The first group keeps the colon and its spaces, so ": NaN" becomes ": null". With
        // exceptions off, a broken report comes back as discarded and the remaining files are
        // still read.
        const nlohmann::json report = nlohmann::json::parse(
            std::regex_replace(text.str(), undefined, "$1null"), nullptr, false);
        if (report.is_discarded() || !report.contains("benchmarks")) {
            std::cerr << "bench_table: cannot read " << argv[i] << "\n";
            continue;
        }
        for (const auto& b : report["benchmarks"]) {
            const std::string type = b.value("run_type", "iteration");
            const std::string aggregate = b.value("aggregate_name", "");
            // Mean, deviation and the other aggregates are dropped here, so the median is the only
            // aggregate that can reach the map.
            if (type == "aggregate" && aggregate != "median") {
                continue;
            }
            // The aggregate's "name" carries a suffix such as "_median" but its "run_name" does
            // not, so the median falls on the same key as the repetitions it sums up.
            const std::string name = plainName(b.value("run_name", b.value("name", "")));
            // The first repetition is stored as a stand-by, later ones are skipped, and the median
            // then overwrites it.
            if (type == "iteration" && runs.count(name) != 0 && b.value("repetitions", 1) > 1) {
                continue;  // the median comes as an aggregate
            }
            Run r;
            r.realTime = toNanoseconds(b.value("real_time", NAN), b.value("time_unit", "ns"));
            for (const auto& [key, v] : b.items()) {
                // Counters sit beside the report's own fields, so every other number is taken,
                // "iterations" included. The nulls made above are not numbers and stay out; the
                // real time is left out because it has already been converted.
                if (v.is_number() && key != "real_time" && key != "cpu_time") {
                    r.counters[key] = v.get<double>();
                }
            }
            // Plain assignment: for an unrepeated benchmark found in several reports, the last
            // file on the command line wins.
            runs[name] = r;
        }
    }
    return runs;
}

// Looks figures up by plain name and prints them as rows. An unknown benchmark or counter gives
// NaN, not 0, so that it cannot pass for a measurement.
class Table {
public:
    explicit Table(const std::map<std::string, Run>& runs) : runs_(runs) {}
    [[nodiscard]] double time(const std::string& name) const {
        const auto it = runs_.find(name);
        return it == runs_.end() ? NAN : it->second.realTime;
    }
    [[nodiscard]] double counter(const std::string& name, const std::string& key) const {
        const auto it = runs_.find(name);
        if (it == runs_.end()) {
            return NAN;
        }
        const auto c = it->second.counters.find(key);
        return c == it->second.counters.end() ? NAN : c->second;
    }
    // `format` must hold exactly one conversion for a double. The target is printed as text and
    // never compared with the value.
    void row(const std::string& figure, double value, const char* format, const std::string& target,
             double floor = NAN) const {
        char v[64];
        if (std::isnan(value)) {
            std::snprintf(v, sizeof v, "n/a");
        } else {
            std::snprintf(v, sizeof v, format, value);
        }
        char ratio[32] = "";
        // The ratio column stays blank without a usable floor; a value of 5 over a floor of 2.5
        // prints "2.00x".
        if (!std::isnan(floor) && floor > 0 && !std::isnan(value)) {
            std::snprintf(ratio, sizeof ratio, "%.2fx", value / floor);
        }
        std::printf("| %-78s | %12s | %-26s | %8s |\n", figure.c_str(), v, target.c_str(), ratio);
    }

private:
    // Held by reference, so the map must outlive the table; main declares it first.
    const std::map<std::string, Run>& runs_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, Run> runs = load(argc, argv);
    const Table t(runs);
    std::printf("| %-78s | %12s | %-26s | %8s |\n", "figure", "value", "target", "vs floor");
    std::printf("| %s | %s | %s | %s |\n", std::string(78, '-').c_str(),
                std::string(12, '-').c_str(), std::string(26, '-').c_str(),
                std::string(8, '-').c_str());

    // Headless speed: wall and CPU, on a first launch and with an earlier launch's settings.
    struct SpeedRow {
        const char* bench;
        const char* figure;
    };
    // The first column has to match the benchmark's plain name, or its rows show "n/a".
    constexpr SpeedRow kSpeedRows[] = {
        {"BM_HeadlessLevels30Min", "30 min on the activity selection, first launch"},
        {"BM_HeadlessDressup30Min", "30 min on dress-up, first launch"},
        {"BM_HeadlessLevels30MinLaterLaunch", "30 min on the activity selection, later launch"},
        {"BM_HeadlessDressup30MinLaterLaunch", "30 min on dress-up, later launch"},
    };
    for (const SpeedRow& r : kSpeedRows) {
        t.row(std::string("headless speed, ") + r.figure + " (sim s/wall s)",
              t.counter(r.bench, "sim_per_wall"), "%.0f", ">= 5000");
        t.row(std::string("  the same, sim s/CPU s"), t.counter(r.bench, "sim_per_cpu"), "%.0f",
              "");
    }
    const double rss1 = t.counter("BM_ResidentLevels1Min", "rss_mb");
    const double rss3 = t.counter("BM_ResidentLevels3Hours", "rss_mb");
    t.row("resident memory, 1 simulated minute (MB)", rss1, "%.1f", "");
    t.row("resident memory, 3 simulated hours (MB)", rss3, "%.1f", "<= 1 min + 2 MB", rss1);
    // With 50 MB and 51 MB the growth is 1.00, while the row above shows 1.02x.
    t.row("resident memory growth, 3 h against 1 min (MB)", rss3 - rss1, "%.2f", "<= 2");
    // Four places: a dozen allocations a minute is 0.0033 a frame.
    t.row("heap allocations per frame, activity selection",
          t.counter("BM_AllocationsPerFrameLevels", "allocs_per_frame"), "%.4f", "0");
    t.row("heap bytes per frame, activity selection",
          t.counter("BM_AllocationsPerFrameLevels", "bytes_per_frame"), "%.2f", "0");
    t.row("heap allocations per frame, dress-up",
          t.counter("BM_AllocationsPerFrameDressup", "allocs_per_frame"), "%.4f", "0");

    const double actions = t.counter("BM_StepSpritesWithTwoActions", "actions");
    const double tweens = t.counter("BM_PlainTweenLoop", "actions");
    // The time covers one pass over all the tweens, so it is divided by their count: 40,000 ns
    // over 20,000 tweens is 2.00 ns each.
    const double tweenFloor = t.time("BM_PlainTweenLoop") / tweens;
    t.row("engine step, ns per running action (10,000 sprites x 2)",
          t.time("BM_StepSpritesWithTwoActions") / actions, "%.2f", "<= 6, <= 4x floor",
          tweenFloor);
    t.row("  floor: plain loop over 20,000 tweens (ns per tween)", tweenFloor, "%.2f", "");
    const double timers = t.counter("BM_StepEveryFrameTimers", "timers");
    const double callbackFloor =
        t.time("BM_PlainCallbackLoop") / t.counter("BM_PlainCallbackLoop", "timers");
    t.row("every-frame timers, ns per timer (10,000)", t.time("BM_StepEveryFrameTimers") / timers,
          "%.2f", "<= 3", callbackFloor);
    t.row("  floor: plain loop over 10,000 callbacks (ns per call)", callbackFloor, "%.2f", "");

    // The busiest real screens: the engine's step per frame, with the actions and timers it
    // runs. A 60 Hz frame is 16.7 ms; the rows hold the engine to 1/100 of it.
    struct SceneRow {
        const char* bench;
        const char* figure;
    };
    constexpr SceneRow kSceneRows[] = {
        {"BM_SceneLevels", "activity selection with its bubbles"},
        {"BM_SceneDressupPageChange", "dress-up during a page change"},
        {"BM_SceneSpaDrag", "the spa during a drag"},
    };
    for (const SceneRow& r : kSceneRows) {
        // The scene benchmarks work out this counter in nanoseconds themselves; their reported
        // time spans a whole repetition and would not serve here.
        t.row(std::string("engine step on ") + r.figure + " (ns per frame)",
              t.counter(r.bench, "ns_per_frame"), "%.0f", "<= 167000");
        t.row("  running actions, mean per frame", t.counter(r.bench, "actions"), "%.1f", "");
        t.row("  pending timers, mean per frame", t.counter(r.bench, "timers"), "%.1f", "");
    }

    // The argument is the scale in percent, 100 and 50. Times are held in nanoseconds, hence the
    // division by 1e6 for milliseconds.
    const double draw1 = t.time("BM_DrawMainMenu/100") / 1e6;
    const double draw05 = t.time("BM_DrawMainMenu/50") / 1e6;
    t.row("shot, --scale 1 (ms)", t.time("BM_ShotOfMainMenu/100") / 1e6, "%.2f", "<= 8", draw1);
    t.row("shot, --scale 0.5 (ms)", t.time("BM_ShotOfMainMenu/50") / 1e6, "%.2f", "<= 3", draw05);
    t.row("  floor: drawing the frame, --scale 1 (ms)", draw1, "%.2f", "");
    t.row("  floor: drawing the frame, --scale 0.5 (ms)", draw05, "%.2f", "");

    const double versionOnly = t.time("BM_StartVersionOnly") / 1e6;
    t.row("process start to first frame, settings present (ms)",
          t.time("BM_StartToFirstFrame") / 1e6, "%.2f", "<= 6", versionOnly);
    t.row("  floor: vellumire --version (ms)", versionOnly, "%.2f", "");
    // The standard library may give 0 here when the count cannot be determined.
    std::printf("\ncores: %u\n", std::thread::hardware_concurrency());
    return 0;
}
