#pragma once
// A fixture that parses and runs small scripts against the real game and keeps the run's
// events and messages for the test to read.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/runner.h"
#include "temp_dir.h"

namespace player_test {

class ScriptRunTest : public ::testing::Test {
protected:
    // The name the scripts are parsed under: messages cite it with the line.
    static constexpr const char* kScriptName = "test.txt";

    // Parses and runs `text` with the output in `out` (the test's folder by default).
    player::RunResult run(const std::string& text, const std::filesystem::path& out = {}) {
        const player::ParseResult parsed = player::parseScript(text, kScriptName);
        EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
        player::Options options = base_;
        options.outDir = (out.empty() ? dir_.path() : out).string();
        messages_.str("");
        player::RunHooks hooks;
        hooks.messages = &messages_;
        hooks.keepEvents = true;
        return player::runScript(parsed.script, options, hooks);
    }

    // The run's events of one type, in order.
    static std::vector<player::TraceEvent> ofType(const player::RunResult& r,
                                                  const std::string& type) {
        std::vector<player::TraceEvent> out;
        for (const player::TraceEvent& e : r.events) {
            if (e.type() == type) {
                out.push_back(e);
            }
        }
        return out;
    }

    TempDir dir_;
    std::ostringstream messages_;
    player::Options base_;  // what every run starts from (the output folder aside)
};

}  // namespace player_test
