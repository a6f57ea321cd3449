// The log and sound checks' look back: against a plain model (every line since the last log
// check that held, matched in full each time it is asked), over random runs of lines, checks and
// held checks, with few and with many distinct lines (past the bound on kept lines, so that new
// lines are matched as they come).
#include "player/run_watch.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/script.h"
#include "player/selector.h"

namespace player {
namespace {

Event logEvent(const std::string& text, std::vector<Field>& storage) {
    storage.assign({{"text", FieldValue(text)}});
    Event e;
    e.type = "log";
    e.fields = storage;
    return e;
}

TEST(Watch, LogChecksAnswerAsIfEveryLineWereMatchedInFull) {
    const std::vector<std::string> patterns = {"scale", "Get*Height", "??ll", "x*y*z", "7", "rare"};
    const std::vector<std::string> texts = {"hello", "Get Scale Height 0.5", "seven 7"};
    std::string scriptText = "launch\n";
    for (const std::string& p : patterns) {
        scriptText += "expect-log ~ \"" + p + "\"\n";
    }
    for (const std::string& t : texts) {
        scriptText += "expect-log \"" + t + "\"\n";
    }
    const ParseResult parsed = parseScript(scriptText, "w.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();

    // Few distinct lines, then lines mostly new, far past the bound on kept lines.
    for (const size_t lineLength : {size_t{8}, size_t{65536}}) {
        SCOPED_TRACE(lineLength);
        Watch watch(parsed.script);
        std::vector<std::string> since;  // the model: every line since the last held check
        std::mt19937 random(7);
        std::vector<Field> storage;
        size_t kept = 0, mostKept = 0;
        const int steps = lineLength > 8 ? 1500 : 4000;
        for (int step = 0; step < steps; ++step) {
            const int what = static_cast<int>(random() % 10);
            if (what < 9) {
                // Known texts, lines for "x*y*z", plain ones, and late in a period (past the bound
                // when the lines are long) now and then one for "rare".
                std::string line;
                const int pick = static_cast<int>(random() % 100);
                if (pick < 30) {
                    line = texts[static_cast<size_t>(pick % 3)];
                } else {
                    line = "n" + std::to_string(random() % (lineLength > 8 ? 100000 : 20));
                    const bool late = since.size() > 100;
                    line += pick < 40 ? " x-y-z" : late && pick >= 90 ? " rare" : "";
                    line.resize(std::max(line.size(), lineLength), '.');
                }
                watch.see(logEvent(line, storage));
                since.push_back(line);
                kept += line.size();
                mostKept = std::max(mostKept, kept);
            } else {
                const bool pattern = random() % 2 == 0;
                const std::string& asked =
                    pattern ? patterns[random() % patterns.size()] : texts[random() % texts.size()];
                bool expected = false;
                for (const std::string& line : since) {
                    expected =
                        expected || (pattern ? globMatch("*" + asked + "*", line) : line == asked);
                }
                ASSERT_EQ(watch.logSeen(asked, pattern), expected)
                    << (pattern ? "pattern " : "text ") << asked << " at step " << step;
                if (expected && random() % 20 == 0) {
                    watch.logsChecked();
                    since.clear();
                    kept = 0;
                }
            }
        }
        if (lineLength > 8) {
            EXPECT_GT(mostKept, 2 * Watch::kMaxLinesBytes) << "the lines never went past the bound";
        }
    }
}

}  // namespace
}  // namespace player
