// Every script in this folder gives exactly its stored trace (README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/runner.h"
#include "player/script.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = VELLUMIRE_GOLDEN_DIR;
// Only the presence of this variable is tested, so any value switches the update on, even "0".
constexpr const char* kUpdateVariable = "VELLUMIRE_UPDATE_GOLDEN";
// Counts line positions, not printed lines: a position present on both sides prints two, so a diff
// shows up to 12 lines below its heading.
constexpr size_t kDiffLines = 6;

// directory_iterator gives entries in no fixed order, so the names are sorted to keep the order of
// the tests stable. CMakeLists.txt shares the scripts' extension and is left out by its stem.
std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
        if (entry.path().extension() == ".txt" && entry.path().stem() != "CMakeLists") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool startsWith(const std::string& s, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

// The banner-scale query's per-frame events are left out of golden traces.
bool isBannerQuery(const std::string& line) {
    // With exceptions switched off, a line that is not JSON gives a discarded value. Such a line
    // is kept and compared as plain text.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded()) {
        return false;
    }
    const std::string type = e.value("type", "");
    if (type == "host") {
        // The answer is not looked at: the query's host call and log lines are dropped for
        // 0.900000 just as for 1.000000.
        return e.value("method", "") == "getScaleLevel";
    }
    if (type == "log") {
        const std::string text = e.value("text", "");
        return startsWith(text, "continues call= ") || startsWith(text, "Get Scale Height ");
    }
    return false;
}

// Used on the fresh trace and on the stored file alike, so query lines on either side cannot cause
// a difference. A missing newline at the end of the text does not matter either.
std::vector<std::string> goldenLines(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (!isBannerQuery(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Ends every line with a newline, the last one too, so that goldenLines() reads the same list
// back.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// The first lines where the two differ, with their numbers.
std::string shortDiff(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    size_t first = 0;
    while (first < want.size() && first < got.size() && want[first] == got[first]) {
        ++first;
    }
    std::ostringstream out;
    out << "first difference at line " << first + 1 << " (stored " << want.size() << " lines, now "
        << got.size() << ")\n";
    // Lines are paired by index with no realignment, so one inserted line makes the lines after it
    // show as changed too.
    for (size_t i = first; i < first + kDiffLines && (i < want.size() || i < got.size()); ++i) {
        if (i < want.size()) {
            out << "- " << i + 1 << ": " << want[i] << "\n";
        }
        if (i < got.size()) {
            out << "+ " << i + 1 << ": " << got[i] << "\n";
        }
    }
    return out.str();
}

class GoldenTrace : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTrace, Matches) {
    const std::string name = GetParam();
    const fs::path scriptFile = kGoldenDir / (name + ".txt");
    const fs::path goldenFile = kGoldenDir / (name + ".trace.jsonl");
    const player::ParseResult parsed =
        player::parseScript(test_support::readFile(scriptFile), scriptFile.filename().string());
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();

    test_support::TempDir dir;
    player::Options options;
    options.outDir = (dir.path() / "out").string();
    const player::RunResult run = player::runScript(parsed.script, options);
    // Stands before the update step on purpose of order: a run that ends with any code but 0
    // leaves the test here, so its trace is never stored.
    ASSERT_EQ(run.exitCode, 0) << run.error << " (a failed expect is in the trace)";
    // The trace is read while `dir` is still alive, since the run was told to write below that
    // folder.
    const std::vector<std::string> got = goldenLines(test_support::readFile(run.tracePath));

    if (std::getenv(kUpdateVariable) != nullptr) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when it is read back below. Binary mode keeps the newlines as they are on every
        // platform.
        std::ofstream(goldenFile, std::ios::binary | std::ios::trunc) << joined(got);
        std::cout << "stored " << goldenFile.filename().string() << " (" << got.size()
                  << " lines)\n";
    }
    // An update run comes through here as well, and so checks that what it has just stored reads
    // back equal.
    ASSERT_TRUE(fs::exists(goldenFile))
        << goldenFile.filename().string() << " is missing; store it with:\n  " << kUpdateVariable
        << "=1 ctest --preset default -R GoldenTrace";
    const std::vector<std::string> want = goldenLines(test_support::readFile(goldenFile));
    EXPECT_TRUE(want == got) << name << ": the trace changed.\n"
                             << shortDiff(want, got)
                             << "If the change is intended, store the new trace with:\n  "
                             << kUpdateVariable << "=1 ctest --preset default -R GoldenTrace\n"
                             << "and check the diff of " << goldenFile.filename().string()
                             << " before committing it.";
}

// Each script found when the tests are registered becomes one test. Its file stem is the test's
// suffix, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, GoldenTrace, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
