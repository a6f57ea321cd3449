/*
 * Builds the record of a run as it goes on. A step is begun, events are added to it as they come,
 * and a verdict ends it; in full detail, events outside a step get rows of their own. Equal events
 * are then counted on small rows that point into a shared table of texts, and only finish() writes
 * those texts into the steps. With less detail, events change just the clock and the scenes, and
 * an unwanted line is dropped when it ends.
 */
#include "player/run_record.h"

#include <algorithm>

#include "player/trace.h"

namespace player {

namespace {

// The folded text of a trace line held in `line`: from "type" on. The line starts
// {"t":..,"frame":..,"type": and the comma before "type" becomes the brace.
std::string_view foldedText(std::string& line) {
    const size_t type = line.find("\"type\":");
    // A line without "type", or with nothing before it to turn into the brace, is used whole.
    // Otherwise {"t":1.5,"frame":90,"type":"log"} becomes {"type":"log"}, by overwriting the comma
    // in place.
    if (type == std::string::npos || type == 0) {
        return line;
    }
    line[type - 1] = '{';
    return std::string_view(line).substr(type - 1);
}

}  // namespace

std::string_view eventText(const Event& e, std::string& buffer) {
    // The trace line is added to what the buffer holds, so the event before must go first. The
    // view returned is good only until the buffer changes.
    buffer.clear();
    appendTraceLine(buffer, e);
    return foldedText(buffer);
}

std::string eventText(const Event& e) {
    std::string buffer;
    return std::string(eventText(e, buffer));
}

RunRecorder::RunRecorder(std::string scriptName, RecordDetail detail) : detail_(detail) {
    record_.scriptName = std::move(scriptName);
    if (detail_ == RecordDetail::Full) {
        rows_.reserve(256);
    }
}

void RunRecorder::reserveSteps(size_t lines) {
    if (detail_ == RecordDetail::Full) {
        record_.steps.reserve(lines + 2);
    }
}

bool RunRecorder::keeps(const StepRecord& step) const {
    switch (detail_) {
        case RecordDetail::Full:
            return true;
        case RecordDetail::Checks:
            return step.isCheck || step.verdict == Verdict::Failed;
        case RecordDetail::Counts:
            break;
    }
    return false;
}

StepRecord& RunRecorder::current() {
    if (!inStep_) {
        // Events outside any line (the run's start and end) gather in a row of their own.
        if (record_.steps.empty() || record_.steps.back().line != 0 ||
            record_.steps.back().verdict != Verdict::None) {
            StepRecord row;
            row.text = record_.steps.empty() ? "(start)" : "(end of the run)";
            row.startT = now();
            record_.steps.push_back(std::move(row));
        }
    }
    return record_.steps.back();
}

void RunRecorder::beginStep(int line, const std::string& text, bool isCheck) {
    StepRecord step;
    step.line = line;
    step.isCheck = isCheck;
    step.text = text;
    step.startT = step.endT = now();
    record_.steps.push_back(std::move(step));
    inStep_ = true;
    stepStart_ = std::chrono::steady_clock::now();
}

void RunRecorder::mark(TimelineMark::Kind kind, double t, std::string label) {
    if (record_.marks.size() >= kMaxTimelineMarks) {
        ++record_.droppedMarks;
        return;
    }
    record_.marks.push_back({kind, t, std::move(label)});
}

void RunRecorder::event(const Event& e) {
    event(e, {});
}

void RunRecorder::event(const Event& e, std::string_view traceLine) {
    if (traceLine.empty()) {
        text_.clear();
        appendTraceLine(text_, e);
        traceLine = text_;
    }
    lastT_ = e.t;
    const double t = now();
    if (detail_ != RecordDetail::Full) {
        if (e.type == "scene") {
            if (!record_.scenes.empty()) {
                record_.scenes.back().end = t;
            }
            record_.scenes.push_back({std::string(e.text("name")), t, t});
        }
        return;
    }
    StepRecord& step = current();
    step.endT = t;
    ++step.eventCount;
    // Events fold on the line from "type" on (the folded text without its opening brace), read
    // in place: an event like one already kept copies and allocates nothing.
    const std::string_view type = e.type;
    const size_t typeAt = traceLine.find("\"type\":");
    const std::string_view key =
        typeAt == std::string_view::npos ? traceLine : traceLine.substr(typeAt);
    Folds::value_type* fold = nullptr;
    if (lastFold_ != nullptr && lastFold_->second.next != nullptr &&
        lastFold_->second.next->first == key) {
        fold = lastFold_->second.next;
    } else if (const auto found = folded_.find(key); found != folded_.end()) {
        fold = &*found;
    }
    const size_t stepIndex = record_.steps.size() - 1;
    if (rowsStep_ != stepIndex) {
        rowsStep_ = stepIndex;
        stepRows_ = 0;
    }
    // A repeat adds to the text's latest row only within the same step and in another frame. Twice
    // in frame 10 makes two rows; in frame 11 the first one raises the second row to a count of 2,
    // and the next makes a third row.
    if (fold != nullptr && fold->second.step == stepIndex &&
        rows_[fold->second.row].lastFrame != e.frame) {
        Row& row = rows_[fold->second.row];
        ++row.count;
        row.lastT = t;
        row.lastFrame = e.frame;
    } else if (stepRows_ < kMaxFoldedPerStep) {
        if (fold == nullptr) {
            Fold made;
            made.type = type;
            made.brace = typeAt != std::string_view::npos && typeAt != 0;
            // Pointers to the table's entries stay good when it grows, so the rows and the next
            // links can hold them.
            fold = &*folded_.emplace(std::string(key), std::move(made)).first;
        }
        fold->second.step = stepIndex;
        fold->second.row = rows_.size();
        rows_.push_back({fold, stepIndex, 1, t, t, e.frame, e.frame});
        ++stepRows_;
    } else {
        ++step.droppedKinds;
    }
    // fold is null when a new text came past the step's limit. The chain then breaks off, and the
    // next event is looked up in the table.
    if (lastFold_ != nullptr) {
        lastFold_->second.next = fold;
    }
    lastFold_ = fold;

    if (type == "scene") {
        if (!record_.scenes.empty()) {
            record_.scenes.back().end = t;
        }
        record_.scenes.push_back({std::string(e.text("name")), t, t});
    } else if (type == "effect" || type == "music") {
        mark(TimelineMark::Kind::Sound, t, std::string(type) + " " + std::string(e.text("file")));
    } else if (type == "host") {
        const std::string_view method = e.text("method");
        // A method asked on every frame is one mark for the whole run of frames.
        const bool continues = method == lastHostMethod_ && e.frame <= lastHostFrame_ + 1;
        lastHostMethod_.assign(method);
        lastHostFrame_ = e.frame;
        if (!continues) {
            mark(TimelineMark::Kind::Host, t, "host " + lastHostMethod_);
        }
    } else if (type == "touch" && e.text("phase") == "began") {
        mark(TimelineMark::Kind::Touch, t, "touch");
    } else if (type == "shot") {
        const std::string file(e.text("file"));
        mark(TimelineMark::Kind::Shot, t, "shot " + file);
        step.shots.push_back(file);
    }
}

void RunRecorder::endStep(Verdict verdict, const std::string& expected, const std::string& found) {
    // With less detail events add no rows, so the last step is the one begun. Its verdict is set
    // before keeps() looks at it, and it is counted first, so a dropped line still shows in the
    // totals.
    if (detail_ != RecordDetail::Full && inStep_) {
        StepRecord& step = record_.steps.back();
        step.verdict = verdict;
        step.endT = std::max(step.endT, now());
        record_.passed += verdict == Verdict::Passed ? 1 : 0;
        record_.failed += verdict == Verdict::Failed ? 1 : 0;
        if (keeps(step)) {
            step.expected = expected;
            step.found = found;
        } else {
            record_.steps.pop_back();
        }
        inStep_ = false;
        return;
    }
    StepRecord& step = current();
    step.verdict = verdict;
    step.expected = expected;
    step.found = found;
    step.endT = std::max(step.endT, now());
    step.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count();
    if (verdict == Verdict::Passed) {
        ++record_.passed;
    } else if (verdict == Verdict::Failed) {
        ++record_.failed;
        mark(TimelineMark::Kind::Failure, now(), "line " + std::to_string(step.line));
    }
    inStep_ = false;
}

void RunRecorder::skipped(int line, const std::string& text, bool isCheck) {
    StepRecord step;
    step.line = line;
    step.isCheck = isCheck;
    step.text = text;
    step.verdict = Verdict::Skipped;
    step.startT = step.endT = now();
    ++record_.skipped;
    if (keeps(step)) {
        record_.steps.push_back(std::move(step));
    }
}

void RunRecorder::restart() {
    // The empty band takes the end time that the next scene event writes into the last band;
    // without it the old scene would stretch into the new process. finish() removes it.
    if (!record_.scenes.empty()) {
        record_.scenes.back().end = now();
        // The new process shows no scene until it runs one.
        record_.scenes.push_back({"", now(), now()});
    }
    mark(TimelineMark::Kind::Restart, now(), "restart");
    // This must come before lastT_ is cleared, as now() still needs the old clock. After a first
    // process that ended at 12 the offset is 12, and an event at 3 in the next one lands at 15.
    offset_ = now();
    lastT_ = 0;
    // A lower frame number passes the test for a continued call, so the first call after a restart
    // must find no earlier method, or it would get no mark.
    lastHostMethod_.clear();
}

RunRecord RunRecorder::finish() {
    inStep_ = false;
    std::vector<size_t> perStep(record_.steps.size());
    for (const Row& row : rows_) {
        ++perStep[row.step];
    }
    for (size_t i = 0; i < perStep.size(); ++i) {
        record_.steps[i].events.reserve(perStep[i]);
    }
    for (const Row& row : rows_) {
        const auto& [key, fold] = *row.fold;
        std::string text;
        text.reserve(key.size() + 1);
        if (fold.brace) {
            text.push_back('{');
        }
        text.append(key);
        record_.steps[row.step].events.push_back({fold.type, std::move(text), row.count, row.firstT,
                                                  row.lastT, row.firstFrame, row.lastFrame});
    }
    // The rows and lastFold_ point into the table, so they are let go before it is cleared.
    rows_.clear();
    lastFold_ = nullptr;
    folded_.clear();
    record_.totalTime = now();
    if (!record_.scenes.empty()) {
        record_.scenes.back().end = now();
    }
    std::erase_if(record_.scenes, [](const SceneBand& b) { return b.scene.empty(); });
    return std::move(record_);
}

}  // namespace player
