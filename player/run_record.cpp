#include "player/run_record.h"

#include <algorithm>

#include "player/trace.h"

namespace player {

namespace {

// The folded text of a trace line held in `line`: from "type" on. The line starts
// {"t":..,"frame":..,"type": and the comma before "type" becomes the brace.
std::string_view foldedText(std::string& line) {
    const size_t type = line.find("\"type\":");
    if (type == std::string::npos || type == 0) {
        return line;
    }
    line[type - 1] = '{';
    return std::string_view(line).substr(type - 1);
}

}  // namespace

std::string_view eventText(const Event& e, std::string& buffer) {
    buffer.clear();
    appendTraceLine(buffer, e);
    return foldedText(buffer);
}

std::string eventText(const Event& e) {
    std::string buffer;
    return std::string(eventText(e, buffer));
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
            clearFolds();
        }
    }
    return record_.steps.back();
}

void RunRecorder::clearFolds() {
    folded_.clear();
    lastFold_ = nullptr;
}

void RunRecorder::beginStep(int line, const std::string& text, bool isCheck) {
    StepRecord step;
    step.line = line;
    step.isCheck = isCheck;
    step.text = text;
    step.startT = step.endT = now();
    record_.steps.push_back(std::move(step));
    clearFolds();
    inStep_ = true;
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
    if (fold != nullptr && step.events[fold->second.index].lastFrame != e.frame) {
        FoldedEvent& f = step.events[fold->second.index];
        ++f.count;
        f.lastT = t;
        f.lastFrame = e.frame;
    } else if (step.events.size() < kMaxFoldedPerStep) {
        if (fold != nullptr) {
            fold->second.index = step.events.size();
        } else {
            fold = &*folded_.emplace(std::string(key), Fold{step.events.size(), nullptr}).first;
        }
        std::string text;
        if (typeAt != std::string_view::npos && typeAt != 0) {
            text.reserve(key.size() + 1);
            text.push_back('{');
        }
        text.append(key);
        step.events.push_back({std::string(type), std::move(text), 1, t, t, e.frame, e.frame});
    } else {
        ++step.droppedKinds;
    }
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
    StepRecord& step = current();
    step.verdict = verdict;
    step.expected = expected;
    step.found = found;
    step.endT = std::max(step.endT, now());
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
    record_.steps.push_back(std::move(step));
    ++record_.skipped;
}

void RunRecorder::restart() {
    if (!record_.scenes.empty()) {
        record_.scenes.back().end = now();
        // The new process shows no scene until it runs one.
        record_.scenes.push_back({"", now(), now()});
    }
    mark(TimelineMark::Kind::Restart, now(), "restart");
    offset_ = now();
    lastT_ = 0;
    lastHostMethod_.clear();
}

RunRecord RunRecorder::finish() {
    inStep_ = false;
    record_.totalTime = now();
    if (!record_.scenes.empty()) {
        record_.scenes.back().end = now();
    }
    std::erase_if(record_.scenes, [](const SceneBand& b) { return b.scene.empty(); });
    return std::move(record_);
}

}  // namespace player
