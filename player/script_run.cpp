/*
 * Carries one script run over one or more drivers and gathers its results. startDriver builds a
 * driver and connects it to the run; stopDriver disconnects it and moves its events into the
 * result, and a restart does one after the other. What must outlast a driver (host lines, options,
 * rules, recorder, count of earlier events) is kept in the run itself. keptRules can turn a
 * command's outcome into a failure, and conclude writes a verdict into the trace and the counts.
 */
#include "player/script_run.h"

#include <algorithm>
#include <iterator>

#include "player/console.h"

namespace player {

void ScriptRun::installFrameHook() {
    if (!frameHook_ && !rules_) {
        return;
    }
    // The hook belongs to one driver, so startDriver installs it again on each new one. It looks
    // at rules_ when a frame runs, so a rules object swapped in later is picked up.
    driver_->setFrameHook([this] {
        if (frameHook_) {
            frameHook_(*driver_);
        }
        if (rules_) {
            rules_->check(*driver_);
        }
    });
}

Outcome ScriptRun::checkRules(const ScriptCommand& c) {
    std::vector<std::string> words;
    for (size_t start = 0; start < c.name.size();) {
        // The last word has no space after it: min turns npos into the length and the loop ends.
        // "max-nodes=5 input-off=2" is cut at 11, then from 12 to 23.
        const size_t end = std::min(c.name.find(' ', start), c.name.size());
        words.push_back(c.name.substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    if (!monkey::parseLimits(words, &rulesLimits_, &error)) {
        return failed("the rules " + c.name, error);
    }
    rules_ = std::make_unique<monkey::Invariants>(rulesLimits_);
    installFrameHook();
    return {};
}

Outcome ScriptRun::keptRules(Outcome o) {
    if (!rules_ || !rules_->broken() || rulesTold_) {
        return o;
    }
    rulesTold_ = true;
    // A command that failed by itself keeps its own message and gets the broken rule added; any
    // other outcome is replaced by the failure.
    if (o.verdict == Verdict::Failed) {
        o.found += "; and a frame broke the rules: " + rules_->failure();
        return o;
    }
    return failed("every frame keeping the rules", rules_->failure());
}

bool ScriptRun::startDriver(std::string* error) {
    driver_ = std::make_unique<Driver>();
    driver_->keepHistory(keepEvents_);
    driver_->setEventListener([this](const Event& e) { see(e); });
    installFrameHook();
    if (!driver_->start(driverOptions_, error)) {
        driver_->setEventListener(nullptr);
        return false;
    }
    for (const ScriptCommand* c : hostSetup_) {
        host(*c);
    }
    if (movie_ != nullptr) {
        movie_->attach(*driver_);
    }
    return true;
}

void ScriptRun::stopDriver() {
    if (driver_ == nullptr) {
        return;
    }
    if (movie_ != nullptr) {
        movie_->detach();
    }
    driver_->setEventListener(nullptr);
    // Shots of the next process add this to their own count.
    earlierEvents_ += driver_->eventCount();
    std::vector<TraceEvent> events = driver_->takeEvents();
    if (result_.events.empty()) {
        result_.events = std::move(events);
    } else {
        result_.events.insert(result_.events.end(), std::make_move_iterator(events.begin()),
                              std::make_move_iterator(events.end()));
    }
    // The old process goes before the new one starts: both share the engine's globals.
    driver_.reset();
}

void ScriptRun::finish() {
    // The scene name and the end event need a live driver with its listener, so both come before
    // stopDriver.
    result_.finalScene = driver_->sceneName();
    driver_->recordEnd(result_.finalScene);
    if (movie_ != nullptr) {
        // movieDone looks only at the text of movieError_, so a failure without a message must get
        // one here.
        if (!movie_->finish(driver_->view(), &movieError_) && movieError_.empty()) {
            movieError_ = "the movie " + movie_->path() + " could not be written";
        }
        result_.moviePath = movieError_.empty() ? movie_->path() : "";
        result_.movieFrames = movie_->frames();
    }
    stopDriver();
    result_.record = recorder_.finish();
    for (const SceneBand& band : result_.record.scenes) {
        result_.scenes.push_back(band.scene);
    }
}

void ScriptRun::conclude(const ScriptCommand& c, const Outcome& o, std::ostream* messages) {
    if (o.verdict == Verdict::None) {
        return;
    }
    const bool ok = o.verdict == Verdict::Passed;
    const std::string what = "line " + std::to_string(c.line) + ": " + c.text;
    driver_->record("expect",
                    {{"expected", o.expected}, {"found", o.found}, {"ok", ok}, {"what", what}});
    if (ok) {
        ++result_.expectsHeld;
        return;
    }
    ++result_.expectsFailed;
    if (messages != nullptr) {
        *messages << printable(script_.fileName + ":" + std::to_string(c.line) + ": " + c.text +
                               ": expected " + o.expected + "; found " + o.found)
                  << "\n";
    }
}

Outcome ScriptRun::restart() {
    driver_->launch();
    driver_->record("restart");
    stopDriver();
    recorder_.restart();
    // Broken rules are kept, so that keptRules can still tell the break after the restart.
    if (rules_ && !rules_->broken()) {
        // A new process: its flags and scenes start over, and so do the rules' records of them.
        rules_ = std::make_unique<monkey::Invariants>(rulesLimits_);
    }
    std::string error;
    if (!startDriver(&error)) {
        return failed("the game launched again", error);
    }
    driver_->launch();
    return {};
}

}  // namespace player
