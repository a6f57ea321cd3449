// Scripted sessions kept as golden files: a changed behaviour shows as a short diff. One row
// per session; a new session is a script NAME.txt beside this file and a row here (run the
// update once to write NAME.golden).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "player/options.h"
#include "player/runner.h"
#include "player/script.h"
#include "tests/golden/golden.h"
#include "tests/support/files.h"

namespace {

struct GoldenCase {
    const char* name;  // NAME.txt is the script, NAME.golden the stored text
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

const GoldenCase kGoldenCases[] = {
    {"dressup"},
    {"makeup"},
    {"spa"},
};

std::string goldenPath(const std::string& name, const char* extension) {
    return std::string(VELLUMIRE_GOLDEN_DIR) + "/" + name + extension;
}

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
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();

    test_support::TempDir out;
    player::Options options;
    options.outDir = out.path().string();
    player::RunHooks hooks;
    hooks.keepEvents = true;
    const player::RunResult run = player::runScript(parsed.script, options, hooks);
    ASSERT_NE(run.exitCode, 2) << run.error;
    const std::string actual = golden::render(parsed.script, run, options.outDir);

    const std::string goldenFile = goldenPath(name, ".golden");
    const bool stored = std::filesystem::exists(goldenFile);
    const std::string expected = stored ? test_support::readFile(goldenFile) : "";
    if (updating()) {
        if (!stored || expected != actual) {
            test_support::writeFile(goldenFile, actual);
            std::printf("updated %s\n", goldenFile.c_str());
        }
        return;
    }
    ASSERT_TRUE(stored) << "no golden file " << goldenFile << "; write it with "
                        << golden::kUpdateVariable << "=1 (bash scripts/update-goldens.sh)";
    EXPECT_TRUE(expected == actual)
        << "the run of " << name << ".txt differs from " << name << ".golden:\n"
        << golden::shortDiff(expected, actual)
        << "If the change is intended: bash scripts/update-goldens.sh, then check git diff "
           "tests/golden/";
}

INSTANTIATE_TEST_SUITE_P(Sessions, GoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& p) {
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
    const std::string diff = golden::shortDiff(many, other, 3);
    EXPECT_EQ(diff.substr(0, 17), "-1: x\n+1: y\n-2: x");
    EXPECT_NE(diff.find("30 lines expected, 30 produced"), std::string::npos);
}

}  // namespace
