// Scripted sessions kept as golden files: a changed behaviour shows as a short diff. One row
// per session; a new session is a script NAME.txt beside this file and a row here (run the
// update once to write NAME.golden).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "player/options.h"
#include "player/runner.h"
#include "player/script.h"
#include "tests/golden/golden.h"
#include "tests/support/files.h"

namespace {

struct GoldenCase {
    const char* name;  // NAME.txt is the script, NAME.golden the stored text
    golden::RenderOptions render{};
};

// GoogleTest finds this overload by argument-dependent lookup, so failure messages show a row's
// name instead of the raw bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// A row that gives only a name keeps the member initialisers, so its banner queries are not
// folded.
const GoldenCase kGoldenCases[] = {
    {"dressup"},
    {"makeup"},
    // The spa's drags cross thousands of frames: its banner queries would be most of the text.
    {"spa", {.foldBannerQueries = true}},
};

// `extension` carries its own dot: "spa" and ".golden" give DIR/spa.golden.
std::string goldenPath(const std::string& name, const char* extension) {
    return std::string(VELLUMIRE_GOLDEN_DIR) + "/" + name + extension;
}

// Only the exact text "1" switches updating on; an unset variable, "0" or "true" leaves the
// comparison in force.
bool updating() {
    const char* v = std::getenv(golden::kUpdateVariable);
    return v != nullptr && std::string(v) == "1";
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, RunMatchesItsGoldenFile) {
    const std::string name = GetParam().name;
    const std::string scriptPath = goldenPath(name, ".txt");
    ASSERT_TRUE(std::filesystem::exists(scriptPath)) << "no script " << scriptPath;
    const std::string text = test_support::readFile(scriptPath);
    const player::ParseResult parsed = player::parseScript(text, name + ".txt");
    // The message is built only when the check fails, so errors.front() is read only for a script
    // that did not parse.
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();

    // The folder must outlive render(), which takes the scene dumps from it after the run has
    // ended.
    test_support::TempDir out;
    player::Options options;
    options.outDir = out.path().string();
    player::RunHooks hooks;
    // render() takes the trace from the events held in the RunResult, not from a trace file, so
    // they have to be kept.
    hooks.keepEvents = true;
    const player::RunResult run = player::runScript(parsed.script, options, hooks);
    // Only exit code 2 ends the test here. A run with any other code is still rendered and
    // compared.
    ASSERT_NE(run.exitCode, 2) << run.error;
    const std::string actual =
        golden::render(parsed.script, run, options.outDir, GetParam().render);

    const std::string goldenFile = goldenPath(name, ".golden");
    const bool stored = std::filesystem::exists(goldenFile);
    // A missing file and an empty one both give "" here; `stored` keeps the two cases apart
    // further down.
    const std::string expected = stored ? test_support::readFile(goldenFile) : "";
    if (updating()) {
        // An unchanged golden file is not touched. An update run returns before any comparison, so
        // a difference is written out rather than reported as a failure.
        if (!stored || expected != actual) {
            test_support::writeFile(goldenFile, actual);
            std::printf("updated %s\n", goldenFile.c_str());
        }
        return;
    }
    ASSERT_TRUE(stored) << "no golden file " << goldenFile << "; write it with "
                        << golden::kUpdateVariable << "=1 (bash scripts/update-goldens.sh)";
    // Comparing with == inside EXPECT_TRUE keeps GoogleTest from printing both whole texts;
    // shortDiff shows at most its default of 12 lines.
    EXPECT_TRUE(expected == actual)
        << "the run of " << name << ".txt differs from " << name << ".golden:\n"
        << golden::shortDiff(expected, actual)
        << "If the change is intended: bash scripts/update-goldens.sh, then check git diff "
           "tests/golden/";
}

INSTANTIATE_TEST_SUITE_P(Sessions, GoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& p) {
                             // The name becomes the end of the test's name
                             // (Sessions/GoldenTest.RunMatchesItsGoldenFile/spa), so a session
                             // name must be unique and hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

// The renderer and the diff themselves.
TEST(GoldenText, ShortDiffNamesTheFirstDifferingLinesOnly) {
    EXPECT_EQ(golden::shortDiff("a\nb\nc\n", "a\nb\nc\n"), "");
    EXPECT_EQ(golden::shortDiff("a\nb\nc\n", "a\nB\nc\nd\n"), "-2: b\n+2: B\n+4: d\n");
    std::string many, other;
    for (int i = 0; i < 30; ++i) {
        many += "x\n";
        other += "y\n";
    }
    // Each differing position takes two diff lines, so a limit of 3 cuts inside the second pair:
    // "-1: x", "+1: y", "-2: x" are the 17 characters checked below. The line totals are still
    // reported after the cut.
    const std::string diff = golden::shortDiff(many, other, 3);
    EXPECT_EQ(diff.substr(0, 17), "-1: x\n+1: y\n-2: x");
    EXPECT_NE(diff.find("30 lines expected, 30 produced"), std::string::npos);
}

TEST(GoldenText, FoldedBannerQueriesKeepTheFirstOtherAnswersAndEverythingBetween) {
    const auto event = [](uint64_t frame, nlohmann::json fields) {
        return player::TraceEvent{
            .t = static_cast<double>(frame) / 60, .frame = frame, .fields = std::move(fields)};
    };
    // One query is three events of the same frame: the host call and then its two log lines, which
    // carry the answer as text.
    const auto query = [&](player::RunResult& run, uint64_t frame, const char* answer) {
        run.events.push_back(event(
            frame,
            {{"type", "host"}, {"found", true}, {"method", "getScaleLevel"}, {"sig", "()F"}}));
        for (const std::string text : {"Get Scale Height ", "continues call= "}) {
            run.events.push_back(
                event(frame, {{"type", "log"}, {"tag", "vellumire"}, {"text", text + answer}}));
        }
    };
    // Folding has to keep frame 1 as the first query, drop frames 2 and 3 (the count of 2 expected
    // below), keep the touch between them, and keep frame 4 because its answer is not 1.
    player::RunResult run;
    query(run, 1, "1.000000");
    query(run, 2, "1.000000");
    run.events.push_back(event(2, {{"type", "touch"}, {"id", 0}, {"phase", "began"}}));
    query(run, 3, "1.000000");
    query(run, 4, "0.900000");
    // An empty script asks for no dumps, so an empty output folder will do.
    const player::Script script;
    const std::string folded = golden::render(script, run, "", {.foldBannerQueries = true});
    const std::string full = golden::render(script, run, "");
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // Frame 3 is at 3/60 = 0.050 s. It must be present without folding, which shows that leaving
    // queries out is not the default.
    EXPECT_NE(full.find("frame 3 t 0.050 {\"type\":\"host\""), std::string::npos) << full;
    // The two host calls left are those of frames 1 and 4.
    EXPECT_EQ(count(folded, "getScaleLevel"), 2u) << folded;
    EXPECT_NE(folded.find("frame 1 t 0.017 {\"type\":\"host\""), std::string::npos) << folded;
    EXPECT_NE(folded.find("\"phase\":\"began\""), std::string::npos);
    EXPECT_EQ(count(folded, "Get Scale Height 0.900000"), 1u);
    EXPECT_NE(folded.find("(2 later banner-scale queries answered 1 left out"), std::string::npos)
        << folded;
    EXPECT_EQ(full.find("left out"), std::string::npos);
}

}  // namespace
