#pragma once
// What a run leaves for its report: one step per script line with its verdict and the events it
// caused (repeated events folded into one line with a count), the scenes as bands of time and
// marks for sounds, host calls, touches, shots and failures. Everything is bounded, so an hour of
// frames costs no more than its distinct events.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/event.h"

namespace player {

enum class Verdict { None, Passed, Failed, Skipped };

// Events of one step that print the same (time and frame aside) and come in different frames,
// folded into one; repeats within one frame stay rows of their own, in order.
struct FoldedEvent {
    std::string type;
    std::string text;  // the trace line without "t" and "frame"
    int count = 0;
    double firstT = 0, lastT = 0;  // time on the run's timeline
    uint64_t firstFrame = 0, lastFrame = 0;
};

struct StepRecord {
    int line = 0;      // script line; 0 for the run's closing row
    std::string text;  // the command as written
    Verdict verdict = Verdict::None;
    bool isCheck = false;         // a check or wait: a test case of its own in a JUnit result
    std::string expected, found;  // set for checks, and for commands that failed
    double startT = 0, endT = 0;  // on the run's timeline
    double wallSeconds = 0;       // how long the step took on the wall clock
    std::vector<FoldedEvent> events;
    size_t eventCount = 0;           // events the step caused, folded or not
    size_t droppedKinds = 0;         // distinct events beyond the step's limit
    std::vector<std::string> shots;  // shot files (inside the output folder) the step took
};

struct SceneBand {
    std::string scene;
    double start = 0, end = 0;
};

struct TimelineMark {
    enum class Kind { Sound, Host, Touch, Shot, Failure, Restart };
    Kind kind = Kind::Sound;
    double t = 0;
    std::string label;
};

struct RunRecord {
    std::string scriptName;
    std::vector<StepRecord> steps;
    std::vector<SceneBand> scenes;
    std::vector<TimelineMark> marks;
    size_t droppedMarks = 0;
    double totalTime = 0;  // length of the run's timeline (every process's clock end to end)
    double wallSeconds = 0;  // how long the run took on the wall clock
    int passed = 0, failed = 0, skipped = 0;
};

// How much of a run the record keeps. Full: every line with its events, the scenes and the marks
// (the report page). Checks: only what a JUnit result holds, the checks and the lines that
// failed, with their verdicts and times. Counts: no line at all, only the counts. The scenes are
// kept in every case.
enum class RecordDetail { Full, Checks, Counts };

// Distinct events kept per step, and timeline marks per run.
inline constexpr size_t kMaxFoldedPerStep = 200;
inline constexpr size_t kMaxTimelineMarks = 5000;

class RunRecorder {
public:
    explicit RunRecorder(std::string scriptName, RecordDetail detail = RecordDetail::Full);

    // Room for the steps of a script of `lines` lines (and the rows before and after them), so
    // that beginning a step allocates nothing for the list of steps.
    void reserveSteps(size_t lines);
    void beginStep(int line, const std::string& text, bool isCheck);
    // An event of the running process.
    void event(const Event& e);
    // The same when its trace line is at hand (it is not written again); "" writes it.
    void event(const Event& e, std::string_view traceLine);
    // The step's outcome; a failure also puts a mark on the timeline.
    void endStep(Verdict verdict, const std::string& expected, const std::string& found);
    // A line that did not run because an earlier one failed.
    void skipped(int line, const std::string& text, bool isCheck);
    // The process ends here and a new one starts with its clock at 0.
    void restart();
    // Closes the scene band and the last row, and writes out every step's folded events; the
    // record is then complete.
    RunRecord finish();

    double now() const { return offset_ + lastT_; }

private:
    StepRecord& current();
    void mark(TimelineMark::Kind kind, double t, std::string label);

    // Whether the record keeps the line just ended (it is dropped at once otherwise).
    bool keeps(const StepRecord& step) const;

    RunRecord record_;
    RecordDetail detail_;
    bool inStep_ = false;
    std::chrono::steady_clock::time_point stepStart_;
    // Looks texts up without copying them.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A folded text, kept once for the whole run however many steps show it (a step that shows
    // only texts seen before allocates nothing for them): its event type, the row of it made
    // last and that row's step, and the text that came right after it last time. Frames mostly
    // repeat the events of the frame before in the same order, so the next event is first
    // compared with that one and looked up only when it differs.
    struct Fold {
        std::string type;
        bool brace = false;  // the row's text is "{" and the key (the key starts at "type")
        size_t step = 0;
        size_t row = 0;
        std::pair<const std::string, Fold>* next = nullptr;
    };
    using Folds = std::unordered_map<std::string, Fold, TextHash, std::equal_to<>>;
    // A row of a step while the run goes on; finish() turns it into the step's FoldedEvent.
    struct Row {
        const Folds::value_type* fold = nullptr;
        size_t step = 0;
        int count = 0;
        double firstT = 0, lastT = 0;
        uint64_t firstFrame = 0, lastFrame = 0;
    };
    Folds folded_;                           // text -> its latest row
    Folds::value_type* lastFold_ = nullptr;  // the text of the event before
    std::vector<Row> rows_;                  // every step's rows, in order
    size_t rowsStep_ = SIZE_MAX;             // the step that stepRows_ counts the rows of
    size_t stepRows_ = 0;
    std::string text_;   // the text of the event being recorded
    double offset_ = 0;  // timeline time at which the running process started
    double lastT_ = 0;   // the running process's clock at its last event
    std::string lastHostMethod_;
    uint64_t lastHostFrame_ = 0;
};

// A trace line without its time and frame: what folds events together.
std::string eventText(const Event& e);
// The same written into `buffer` (reused from event to event); the view points into it.
std::string_view eventText(const Event& e, std::string& buffer);

}  // namespace player
