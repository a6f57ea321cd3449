#pragma once
// Golden runs: a script of the player run headless, its trace and the scene dumps it asks for
// rendered as plain text, compared line by line with a stored golden file.
//
// The text: one line per trace event ("frame N t T type {fields}"), where a run of events that
// differ only in their time (a log line written on every frame) is one line with the number of
// repeats and the last frame; then, for every `dump` of the script, a "== dump NAME" header and
// one line per node in draw order (indented by depth) with kind, image, position, draw order,
// tag, scale, rotation, opacity and visibility, numbers to three decimals.
//
// A session may leave out the banner-scale query that repeats on every frame while the host
// answers 1 (the host call and its two log lines): the first query stays, the rest become one
// count at the end of the trace. Any other answer, and everything between the queries, stays.
//
// To accept a change on purpose, run the golden tests with VELLUMIRE_UPDATE_GOLDENS=1
// (`bash scripts/update-goldens.sh`): each differing golden file is rewritten; then look at
// `git diff tests/golden/` before committing.
#include <string>
#include <vector>

#include "player/runner.h"
#include "player/script.h"

namespace golden {

inline constexpr const char* kUpdateVariable = "VELLUMIRE_UPDATE_GOLDENS";

struct RenderOptions {
    bool foldBannerQueries = false;  // leave out the repeated banner-scale queries answered 1
};

// The golden text of a finished run whose dumps were written into `outDir`.
std::string render(const player::Script& script, const player::RunResult& run,
                   const std::string& outDir, RenderOptions options = {});

// The first differing lines of two texts as a short diff ("-" expected, "+" actual, with line
// numbers), at most `maxLines` of them; "" when the texts are equal.
std::string shortDiff(const std::string& expected, const std::string& actual, size_t maxLines = 12);

}  // namespace golden
