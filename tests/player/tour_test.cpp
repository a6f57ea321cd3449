// The built-in demo tour: embedded byte for byte, run on a fresh settings file every time, with
// its contact sheet and report.
#include "player/tour_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/crc32.h"
#include "player/runner.h"
#include "player/script.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;

TEST(DemoTour, IsEmbeddedByteForByteAndParses) {
    const std::string source = player_test::readFile(VELLUMIRE_DEMO_TOUR_FILE);
    ASSERT_FALSE(source.empty()) << "player/demo_tour.txt is missing";
    EXPECT_EQ(std::string(demoTourText()), source);
    const ParseResult parsed = parseScript(demoTourText(), "demo_tour.txt");
    EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
}

TEST(DemoTour, RunsOnAFreshSettingsFileAndWritesItsFiles) {
    player_test::TempDir dir;
    Options options;
    options.outDir = dir / "tour";
    options.tourMovie = false;  // the tour's movie has a test of its own
    // A settings file left by an earlier session that has had its first run.
    ASSERT_EQ(runScript(parseScript("store-int temp 1\nstore-int temp2 1\n", "s").script, options)
                  .exitCode,
              0);

    std::ostringstream out, err;
    const int status = runDemoTour(options, {out, err, false});
    EXPECT_EQ(status, 0) << err.str();
    for (const char* file : {"trace.jsonl", "tour.png", "report.html", "settings.txt"}) {
        EXPECT_TRUE(fs::exists(fs::path(options.outDir) / file)) << file;
    }
    // The first-run reset ran again: the old settings file was gone.
    const std::string trace = player_test::readFile(fs::path(options.outDir) / "trace.jsonl");
    EXPECT_NE(trace.find(R"("type":"store","key":"makeuplens")"), std::string::npos);
    EXPECT_NE(out.str().find("screens visited"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 failed"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find('\r'), std::string::npos) << "a progress line off a terminal";
}

TEST(DemoTour, FollowsTheSeedOfTheCommandLine) {
    player_test::TempDir dir;
    std::vector<std::string> traces;
    for (const uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        Options options;
        options.outDir = dir / ("seed-" + std::to_string(seed));
        options.seed = seed;
        options.tourMovie = false;
        std::ostringstream out, err;
        EXPECT_EQ(runDemoTour(options, {out, err, false}), 0) << err.str();
        traces.push_back(player_test::readFile(fs::path(options.outDir) / "trace.jsonl"));
        EXPECT_FALSE(traces.back().empty());
    }
    EXPECT_NE(traces[0], traces[1]) << "--seed did not reach the tour";
}

// The checksum line of a trace: its CRC-32 and its length.
std::string checksumOf(const std::string& trace) {
    char line[64];
    std::snprintf(line, sizeof line, "crc32 %08x bytes %zu", engine::crc32(trace), trace.size());
    return line;
}

// The demo tour's trace is pinned: any change of behaviour the tour can see changes it. A change
// made on purpose is taken over with the command printed below (docs/player.md).
TEST(DemoTour, TraceMatchesItsStoredChecksum) {
    player_test::TempDir dir;
    Options options;
    options.outDir = dir / "tour";
    options.tourMovie = false;  // the tour's movie has a test of its own
    std::ostringstream out, err;
    ASSERT_EQ(runDemoTour(options, {out, err, false}), 0) << err.str();
    const std::string actual =
        checksumOf(player_test::readFile(fs::path(options.outDir) / "trace.jsonl"));

    const fs::path stored_file = VELLUMIRE_TOUR_CHECKSUM_FILE;
    if (std::getenv("VELLUMIRE_UPDATE_TOUR_CHECKSUM") != nullptr) {
        std::ofstream(stored_file, std::ios::binary | std::ios::trunc) << actual << "\n";
        std::cout << "stored the demo tour's trace checksum: " << actual << "\n";
    }
    std::string stored = player_test::readFile(stored_file);
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) {
        stored.pop_back();
    }
    EXPECT_EQ(actual, stored) << "The demo tour's trace changed; its checksum is now \"" << actual
                              << "\".\n"
                              << "If the change is intended, store the new checksum with:\n"
                              << "  VELLUMIRE_UPDATE_TOUR_CHECKSUM=1 ctest --preset default -R "
                                 "DemoTour.TraceMatchesItsStoredChecksum\n";
}

}  // namespace
}  // namespace player
