// How the run record folds events: against a plain model of the rule (an event folds into the
// latest row of its line's text unless that row already took an event of the same frame), over
// frames that repeat, reorder, repeat texts within a frame and run past the row limit, and over
// lines that show the same texts.
#include "player/run_record.h"

#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/trace.h"

namespace player {
namespace {

struct Row {
    std::string text;
    int count = 0;
    uint64_t firstFrame = 0, lastFrame = 0;
};

// The folding rule written out without any shortcut.
class Model {
public:
    void event(const std::string& text, uint64_t frame) {
        const auto it = latest_.find(text);
        if (it != latest_.end() && rows_[it->second].lastFrame != frame) {
            ++rows_[it->second].count;
            rows_[it->second].lastFrame = frame;
        } else if (rows_.size() < kMaxFoldedPerStep) {
            latest_[text] = rows_.size();
            rows_.push_back({text, 1, frame, frame});
        }
    }
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
    std::map<std::string, size_t> latest_;
};

TEST(RunRecord, EventsFoldAsTheRuleSaysWhateverTheirOrder) {
    const struct {
        const char* what;
        int kinds;         // distinct texts
        int perFrame;      // events a frame
        int reorderEvery;  // frames between changes of the order; 0 for random events
    } cases[] = {
        {"the same events in the same order every frame", 3, 3, 1000000},
        {"a text twice in every frame", 2, 4, 1000000},
        {"the order changes now and then", 4, 5, 7},
        {"random events", 6, 4, 0},
        {"more texts than rows", 400, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(3);
        RunRecorder recorder("x.txt");
        // Three lines that show the same texts: each line has rows of its own.
        constexpr int kSteps = 3;
        constexpr uint64_t kFramesPerStep = 200;
        std::vector<Model> models(kSteps);
        std::vector<int> order;
        for (int i = 0; i < c.perFrame; ++i) {
            order.push_back(i % c.kinds);
        }
        uint64_t frame = 0;
        for (int step = 0; step < kSteps; ++step) {
            recorder.beginStep(step + 1, "wait 10", true);
            for (uint64_t i = 0; i < kFramesPerStep; ++i) {
                ++frame;
                if (c.reorderEvery == 0) {
                    for (int& k : order) {
                        k = static_cast<int>(random() % static_cast<unsigned>(c.kinds));
                    }
                } else if (frame % static_cast<uint64_t>(c.reorderEvery) == 0) {
                    std::shuffle(order.begin(), order.end(), random);
                }
                for (const int k : order) {
                    const std::string value = "line " + std::to_string(k);
                    const Field fields[] = {{"text", FieldValue(value)}};
                    Event e;
                    e.t = static_cast<double>(frame) / 60;
                    e.frame = frame;
                    e.type = "log";
                    e.fields = fields;
                    recorder.event(e);
                    models[static_cast<size_t>(step)].event(eventText(e), frame);
                }
            }
            recorder.endStep(Verdict::Passed, "", "");
        }
        const RunRecord record = recorder.finish();
        ASSERT_EQ(record.steps.size(), static_cast<size_t>(kSteps));
        for (size_t step = 0; step < record.steps.size(); ++step) {
            SCOPED_TRACE("line " + std::to_string(step + 1));
            const std::vector<FoldedEvent>& rows = record.steps[step].events;
            const Model& model = models[step];
            ASSERT_EQ(rows.size(), model.rows().size());
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(rows[i].type, "log");
                EXPECT_EQ(rows[i].text, model.rows()[i].text);
                EXPECT_EQ(rows[i].count, model.rows()[i].count);
                EXPECT_EQ(rows[i].firstFrame, model.rows()[i].firstFrame);
                EXPECT_EQ(rows[i].lastFrame, model.rows()[i].lastFrame);
            }
            EXPECT_EQ(record.steps[step].eventCount,
                      kFramesPerStep * static_cast<size_t>(c.perFrame));
        }
    }
}

}  // namespace
}  // namespace player
