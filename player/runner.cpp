#include "player/runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "player/console.h"
#include "player/dump.h"
#include "player/movie.h"
#include "player/render.h"
#include "player/scene_query.h"
#include "player/selector.h"
#include "player/trace.h"

namespace player {

namespace fs = std::filesystem;

std::string tracePathOf(const Options& options) {
    return options.tracePath.empty() ? (fs::path(options.outDir) / "trace.jsonl").string()
                                     : options.tracePath;
}

std::string storePathOf(const Options& options) {
    return options.storePath.empty() ? (fs::path(options.outDir) / "settings.txt").string()
                                     : options.storePath;
}

namespace {

// Whether `a` and `b` name one file: the same place after links, or one file under two names.
bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) {
        return true;
    }
    const fs::path ca = fs::weakly_canonical(a, ec);
    const fs::path cb = ec ? fs::path() : fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

std::string outputClash(const std::string& path, const Options& options, bool checkTrace) {
    const std::string store = storePathOf(options);
    std::error_code ec;
    const std::string target = fs::weakly_canonical(path, ec).string();
    const std::string storeReal = fs::weakly_canonical(store, ec).string();
    // The store's own file and those it keeps beside it: its copy, temporary and damaged files.
    if (samePlace(path, store) || (!ec && target.rfind(storeReal + ".", 0) == 0)) {
        return "it is the settings file " + store + " or one kept beside it";
    }
    const std::string trace = tracePathOf(options);
    if (checkTrace && trace != "-" && samePlace(path, trace)) {
        return "it is the trace " + trace;
    }
    return "";
}

namespace {

struct Outcome {
    Verdict verdict = Verdict::None;
    std::string expected, found;
};

Outcome passed(std::string expected, std::string found) {
    return {Verdict::Passed, std::move(expected), std::move(found)};
}
Outcome failed(std::string expected, std::string found) {
    return {Verdict::Failed, std::move(expected), std::move(found)};
}
Outcome verdict(bool ok, std::string expected, std::string found) {
    return {ok ? Verdict::Passed : Verdict::Failed, std::move(expected), std::move(found)};
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describe(const StoreValue& v) {
    return v.isBool ? (v.boolValue ? "true" : "false") : std::to_string(v.intValue);
}

// "1 call", "3 calls".
std::string times(int64_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string secondsText(uint64_t frames) {
    return numberText(static_cast<double>(frames) * kFrameSeconds) + " s";
}

// What the checks look back at, kept small: for each log text, log pattern and sound file the
// script checks, whether it came since the last check of it that held; the last log line and
// sound; how often each host method was called.
class Watch {
public:
    explicit Watch(const Script& script) {
        for (const ScriptCommand& c : script.commands) {
            if (c.kind == CommandKind::ExpectLog || c.kind == CommandKind::WaitLog) {
                if (c.pattern) {
                    patterns_.emplace(c.name, Pattern{"*" + c.name + "*", false});
                } else {
                    texts_.emplace(c.name, false);
                }
            } else if (c.kind == CommandKind::ExpectSound) {
                sounds_.emplace(c.name, false);
            }
        }
    }

    void see(const Event& e) {
        if (e.type == "log") {
            lastLog_ = e.text("text");
            anyLog_ = true;
            if (const auto it = texts_.find(lastLog_); it != texts_.end()) {
                it->second = true;
            }
            for (auto& [pattern, p] : patterns_) {
                p.seen = p.seen || globMatch(p.glob, lastLog_);
            }
        } else if (e.type == "effect" || e.type == "music") {
            lastSound_ = e.text("file");
            anySound_ = true;
            if (const auto it = sounds_.find(lastSound_); it != sounds_.end()) {
                it->second = true;
            }
        } else if (e.type == "host") {
            lastHost_ = e.text("method");
            const auto it = hostCalls_.find(lastHost_);
            if (it != hostCalls_.end()) {
                ++it->second;
            } else {
                hostCalls_.emplace(lastHost_, 1);
            }
        }
    }

    // A log line since the last log check that held: exactly `text`, or holding the glob `text`
    // anywhere when `pattern`.
    bool logSeen(const std::string& text, bool pattern) const {
        if (pattern) {
            const auto it = patterns_.find(text);
            return it != patterns_.end() && it->second.seen;
        }
        const auto it = texts_.find(text);
        return it != texts_.end() && it->second;
    }
    // A log check held: every log check looks only at lines after this one.
    void logsChecked() {
        for (auto& [text, seen] : texts_) {
            seen = false;
        }
        for (auto& [pattern, p] : patterns_) {
            p.seen = false;
        }
        anyLog_ = false;
    }
    std::string lastLog() const {
        return anyLog_ ? "last log line " + inQuotes(lastLog_)
                       : "no log line since the last log check that held";
    }

    bool soundSeen(const std::string& file) const {
        const auto it = sounds_.find(file);
        return it != sounds_.end() && it->second;
    }
    void soundsChecked() {
        for (auto& [file, seen] : sounds_) {
            seen = false;
        }
        anySound_ = false;
    }
    std::string lastSound() const {
        return anySound_ ? "last sound " + lastSound_
                         : "no sound since the last sound check that held";
    }

    int hostCalls(const std::string& method) const {
        const auto it = hostCalls_.find(method);
        return it == hostCalls_.end() ? 0 : it->second;
    }
    const std::string& lastHost() const { return lastHost_; }

private:
    // A pattern the script looks for and the glob that finds it anywhere in a line, made once:
    // every log line is matched against it.
    struct Pattern {
        std::string glob;
        bool seen = false;
    };
    std::map<std::string, bool, std::less<>> texts_, sounds_;
    std::map<std::string, Pattern, std::less<>> patterns_;
    std::map<std::string, int, std::less<>> hostCalls_;
    std::string lastLog_, lastSound_, lastHost_;
    bool anyLog_ = false, anySound_ = false;
};

// One run of a script: the driver (a new one after each restart), the trace and the record.
class ScriptRun {
public:
    ScriptRun(const Script& script, const Options& options, const RunHooks& hooks,
              RunResult& result, TraceWriter& trace)
        : script_(script),
          options_(options),
          keepEvents_(hooks.keepEvents),
          frameHook_(hooks.frame),
          result_(result),
          trace_(trace),
          recorder_(script.fileName),
          watch_(script) {
        recorder_.reserveSteps(script.commands.size());
        driverOptions_.storePath = result.storePath;
        driverOptions_.assetsDir = options.assetsDir;
        driverOptions_.seed = options.seed;
    }
    ~ScriptRun() { stopDriver(); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // A fresh process on the settings file. False with a message.
    bool startDriver(std::string* error);
    Outcome execute(const ScriptCommand& c);
    // Writes the verdict into the trace and the counts; tells failures on `messages`.
    void conclude(const ScriptCommand& c, const Outcome& o, std::ostream* messages);
    RunRecorder& recorder() { return recorder_; }
    Driver& driver() { return *driver_; }
    // Ends the run: the end event, the record and the events kept.
    void finish();

    // The movie that follows the run's frames (null: none); before startDriver().
    void film(Movie* movie) { movie_ = movie; }
    // False with the movie's error when it could not be finished.
    [[nodiscard]] bool movieDone(std::string* error) const {
        *error = movieError_;
        return movieError_.empty();
    }

private:
    void see(const Event& e) {
        if (movie_ != nullptr) {
            movie_->see(e);
        }
        // One line for both: the recorder folds the line the trace got.
        const std::string_view line = trace_.write(e);
        watch_.see(e);
        recorder_.event(e, line);
    }
    void stopDriver();
    Outcome tapNode(const ScriptCommand& c);
    Outcome store(const ScriptCommand& c);
    void host(const ScriptCommand& c);
    // Why the command's output file must not be written; "" when it may.
    std::string outputRefused(const ScriptCommand& c) const;
    Outcome shot(const ScriptCommand& c);
    Outcome dump(const ScriptCommand& c);
    Outcome expectKey(const ScriptCommand& c);
    Outcome expectNode(const ScriptCommand& c);
    Outcome expectCount(const ScriptCommand& c);
    Outcome expectHost(const ScriptCommand& c);
    Outcome expectVolume(const ScriptCommand& c);
    // Steps frames until `holds` or the command's timeout; `expected` and `seen` describe it.
    Outcome waitUntil(const ScriptCommand& c, const std::function<bool()>& holds,
                      const std::string& expected, const std::function<std::string()>& seen);
    Outcome restart();
    // The nodes of the running scene that `c`'s selector matches, in draw order.
    std::vector<const engine::Node*> matches(const ScriptCommand& c) const;
    // The matches on the screen.
    std::vector<const engine::Node*> onScreen(const ScriptCommand& c) const;
    // How many there are, counted without a list (a wait asks on every frame).
    size_t countOnScreen(const ScriptCommand& c) const;
    std::string whatMatches(const ScriptCommand& c) const;

    const Script& script_;
    const Options& options_;
    bool keepEvents_;
    std::function<void(Driver&)> frameHook_;
    RunResult& result_;
    TraceWriter& trace_;
    ShotWriter shots_;
    RunRecorder recorder_;
    Watch watch_;
    DriverOptions driverOptions_;
    std::unique_ptr<Driver> driver_;
    Movie* movie_ = nullptr;
    std::string movieError_;
    std::vector<const ScriptCommand*> hostSetup_;  // host lines, applied again after a restart
    size_t earlierEvents_ = 0;                     // events of the processes before a restart
};

bool ScriptRun::startDriver(std::string* error) {
    driver_ = std::make_unique<Driver>();
    driver_->keepHistory(keepEvents_);
    driver_->setEventListener([this](const Event& e) { see(e); });
    if (frameHook_) {
        driver_->setFrameHook([this] { frameHook_(*driver_); });
    }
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
    result_.finalScene = driver_->sceneName();
    driver_->recordEnd(result_.finalScene);
    if (movie_ != nullptr) {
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

Outcome ScriptRun::execute(const ScriptCommand& c) {
    Driver& d = *driver_;
    switch (c.kind) {
        case CommandKind::Seed:
            driverOptions_.seed = static_cast<uint32_t>(c.count);
            engine::seedRandom(driverOptions_.seed);
            return {};
        case CommandKind::StoreInt:
        case CommandKind::StoreBool:
            return store(c);
        case CommandKind::Host:
            hostSetup_.push_back(&c);
            host(c);
            return {};
        case CommandKind::Launch:
            d.launch();
            return {};
        case CommandKind::Goto:
            if (!d.gotoScreen(c.name)) {
                return failed("a scene of class " + c.name, "none could be made");
            }
            return {};
        case CommandKind::Wait:
            d.wait(c.number);
            return {};
        case CommandKind::Frames:
            d.frames(static_cast<int>(c.count));
            return {};
        case CommandKind::Down:
            d.touchDown(static_cast<int>(c.count), c.from);
            return {};
        case CommandKind::Move:
            d.touchMove(static_cast<int>(c.count), c.from);
            return {};
        case CommandKind::Up:
            d.touchUp(static_cast<int>(c.count), c.from);
            return {};
        case CommandKind::Tap:
            d.tap(c.from);
            return {};
        case CommandKind::TapNode:
            return tapNode(c);
        case CommandKind::Drag:
            d.drag(c.from, c.to, static_cast<int>(c.count));
            return {};
        case CommandKind::Back:
            d.back();
            return {};
        case CommandKind::Background:
            d.background();
            return {};
        case CommandKind::Foreground:
            d.foreground();
            return {};
        case CommandKind::Reward:
            d.reward(c.flag);
            return {};
        case CommandKind::Shot:
            return shot(c);
        case CommandKind::Dump:
            return dump(c);
        case CommandKind::ExpectScene: {
            const std::string scene = d.sceneName();
            return verdict(scene == c.name, "scene " + c.name, "scene " + inQuotes(scene));
        }
        case CommandKind::ExpectLog: {
            const bool ok = watch_.logSeen(c.name, c.pattern);
            const std::string found = ok ? "it" : watch_.lastLog();
            if (ok) {
                watch_.logsChecked();
            }
            return verdict(ok,
                           (c.pattern ? "a log line holding " : "the log line ") + inQuotes(c.name),
                           found);
        }
        case CommandKind::ExpectKey:
            return expectKey(c);
        case CommandKind::WaitFor: {
            const size_t want = c.selector.index > 0 ? static_cast<size_t>(c.selector.index) : 1;
            return waitUntil(
                c,
                [&] {
                    const size_t n = countOnScreen(c);
                    return c.gone ? n < want : n >= want;
                },
                c.selector.written + (c.gone ? " gone from" : " on") + " the screen",
                [&] { return whatMatches(c); });
        }
        case CommandKind::WaitScene:
            return waitUntil(
                c,
                [&] {
                    const engine::Scene* scene = driver_->scene();
                    return scene != nullptr && scene->layerName() == c.name;
                },
                "scene " + c.name, [&] { return "scene " + inQuotes(driver_->sceneName()); });
        case CommandKind::WaitLog: {
            Outcome o = waitUntil(
                c, [&] { return watch_.logSeen(c.name, c.pattern); },
                (c.pattern ? "a log line holding " : "the log line ") + inQuotes(c.name),
                [&] { return watch_.lastLog(); });
            if (o.verdict == Verdict::Passed) {
                watch_.logsChecked();
            }
            return o;
        }
        case CommandKind::Expect:
            return expectNode(c);
        case CommandKind::ExpectCount:
            return expectCount(c);
        case CommandKind::ExpectHost:
            return expectHost(c);
        case CommandKind::ExpectSound: {
            const bool ok = watch_.soundSeen(c.name);
            const std::string found = ok ? "it" : watch_.lastSound();
            if (ok) {
                watch_.soundsChecked();
            }
            return verdict(ok, "the sound " + c.name, found);
        }
        case CommandKind::ExpectVolume:
            return expectVolume(c);
        case CommandKind::Restart:
            return restart();
    }
    return {};
}

std::vector<const engine::Node*> ScriptRun::matches(const ScriptCommand& c) const {
    const engine::Scene* scene = driver_->scene();
    return scene != nullptr ? matchingNodes(*scene, c.selector)
                            : std::vector<const engine::Node*>{};
}

std::vector<const engine::Node*> ScriptRun::onScreen(const ScriptCommand& c) const {
    std::vector<const engine::Node*> out = matches(c);
    std::erase_if(out, [](const engine::Node* n) { return !isOnScreen(*n); });
    return out;
}

size_t ScriptRun::countOnScreen(const ScriptCommand& c) const {
    const engine::Scene* scene = driver_->scene();
    size_t n = 0;
    if (scene != nullptr) {
        const Selector& selector = c.selector;
        forEachInDrawOrder(*scene, [&selector, &n](const engine::Node& node, int) {
            n += selector.matches(node) && isOnScreen(node) ? 1 : 0;
        });
    }
    return n;
}

std::string ScriptRun::whatMatches(const ScriptCommand& c) const {
    const std::vector<const engine::Node*> all = matches(c);
    const size_t shown = static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [](const engine::Node* n) { return isOnScreen(*n); }));
    std::string out = std::to_string(shown) + " on the screen";
    if (all.size() > shown) {
        out += ", " + std::to_string(all.size() - shown) + " off it or hidden";
    }
    return out + " (scene " + inQuotes(driver_->sceneName()) + ")";
}

Outcome ScriptRun::waitUntil(const ScriptCommand& c, const std::function<bool()>& holds,
                             const std::string& expected,
                             const std::function<std::string()>& seen) {
    driver_->launch();
    const auto limit = static_cast<uint64_t>(std::ceil(c.timeout / kFrameSeconds - 1e-6));
    for (uint64_t stepped = 0;; ++stepped) {
        if (holds()) {
            return passed(expected + " within " + numberText(c.timeout) + " s",
                          "after " + secondsText(stepped));
        }
        if (stepped >= limit) {
            return failed(expected + " within " + numberText(c.timeout) + " s",
                          "not after " + secondsText(stepped) + "; " + seen());
        }
        driver_->frames(1);
    }
}

Outcome ScriptRun::tapNode(const ScriptCommand& c) {
    driver_->launch();
    const std::vector<const engine::Node*> shown = onScreen(c);
    const size_t n = c.selector.index > 0 ? static_cast<size_t>(c.selector.index) : 1;
    const std::string expected = c.selector.index > 0 ? "match " + std::to_string(n) + " of " +
                                                            c.selector.written + " on the screen"
                                                      : c.selector.written + " on the screen";
    if (shown.size() < n) {
        return failed(expected, whatMatches(c));
    }
    const engine::Node& target = *shown[n - 1];
    const engine::Vec2 point = boxCentre(target);
    if (!c.force) {
        const engine::Node* taker = touchTakerAt(*driver_->scene(), point);
        const auto within = [](const engine::Node* inner, const engine::Node* outer) {
            for (const engine::Node* p = inner; p != nullptr; p = p->getParent()) {
                if (p == outer) {
                    return true;
                }
            }
            return false;
        };
        if (taker != nullptr && !within(taker, &target) && !within(&target, taker)) {
            return failed(describeNode(target) + " free to touch",
                          "covered by " + describeNode(*taker) +
                              ", which takes the touch first (--force taps anyway)");
        }
        if (taker == nullptr && target.kind() == engine::NodeKind::MenuItem) {
            return failed(describeNode(target) + " free to touch",
                          "the button takes no touch now: it or its menu is switched off "
                          "(--force taps anyway)");
        }
    }
    driver_->tap(point);
    return {};
}

Outcome ScriptRun::store(const ScriptCommand& c) {
    engine::SettingsStore* s = engine::SettingsStore::getInstance();
    if (c.value.isBool) {
        s->setBoolForKey(c.name, c.value.boolValue);
    } else {
        s->setIntegerForKey(c.name, c.value.intValue);
    }
    if (!s->flush()) {
        return failed("the settings file written", "it could not be written");
    }
    return {};
}

void ScriptRun::host(const ScriptCommand& c) {
    engine::InProcessHost& h = driver_->host();
    if (c.hostMode == HostMode::Answer) {
        h.setAnswer(c.name, c.sig, c.number);
    } else {
        h.setPresent(c.name, c.sig, c.hostMode == HostMode::Present);
    }
}

std::string ScriptRun::outputRefused(const ScriptCommand& c) const {
    const std::string target = (fs::path(options_.outDir) / c.name).string();
    const std::string clash = outputClash(target, options_);
    return clash.empty() ? "" : "refusing to write " + target + ": " + clash;
}

Outcome ScriptRun::shot(const ScriptCommand& c) {
    std::string error = outputRefused(c);
    if (!error.empty() ||
        !shots_.writeInside(driver_->view(), options_.scale, options_.outDir, c.name, &error)) {
        return failed("the shot " + c.name + " written", error);
    }
    driver_->record("shot", {{"file", c.name}});
    ShotRecord record;
    record.file = c.name;
    record.t = driver_->time();
    record.frame = driver_->frame();
    record.scene = driver_->sceneName();
    record.eventCount = earlierEvents_ + driver_->eventCount();
    result_.shots.push_back(std::move(record));
    return {};
}

Outcome ScriptRun::dump(const ScriptCommand& c) {
    std::string error = outputRefused(c);
    if (!error.empty() || !writeDumpInside(driver_->scene(), options_.outDir, c.name, &error)) {
        return failed("the dump " + c.name + " written", error);
    }
    driver_->record("dump", {{"file", c.name}});
    return {};
}

Outcome ScriptRun::expectKey(const ScriptCommand& c) {
    const std::string expected = c.name + " = " + describe(c.value);
    const auto found = engine::SettingsStore::getInstance()->find(c.name);
    if (!found) {
        return failed(expected, "the store has no key " + c.name);
    }
    StoreValue held;
    held.isBool = found->type == engine::SettingsStore::Value::Type::Bool;
    held.boolValue = found->boolValue;
    held.intValue = found->intValue;
    const bool ok =
        held.isBool == c.value.isBool &&
        (held.isBool ? held.boolValue == c.value.boolValue : held.intValue == c.value.intValue);
    return verdict(
        ok, expected,
        std::string("the store holds ") + (held.isBool ? "bool " : "int ") + describe(held));
}

// A node's property as `expect` compares it, and as text for the message.
struct PropertyValue {
    ExpectedValue value;
    std::string text;
};

PropertyValue propertyOf(const engine::Node& node, const std::string& name) {
    PropertyValue p;
    const auto number = [&p](double v) {
        p.value.type = ExpectedValue::Type::Number;
        p.value.number = traceNumber(v);
        p.text = numberText(v);
    };
    const auto text = [&p](std::string v) {
        p.value.type = ExpectedValue::Type::Text;
        p.text = inQuotes(v);
        p.value.text = std::move(v);
    };
    if (name == "image") {
        text(imageOf(node));
    } else if (name == "kind") {
        text(kindName(node));
    } else if (name == "class") {
        text(screenClassOf(node));
    } else if (name == "x") {
        number(node.getPositionX());
    } else if (name == "y") {
        number(node.getPositionY());
    } else if (name == "z") {
        number(node.getLocalZOrder());
    } else if (name == "tag") {
        number(node.getTag());
    } else if (name == "scale_x") {
        number(node.getScaleX());
    } else if (name == "scale_y") {
        number(node.getScaleY());
    } else if (name == "rotation") {
        number(node.getRotation());
    } else if (name == "opacity") {
        number(node.getOpacity());
    } else if (name == "visible") {
        p.value.type = ExpectedValue::Type::Bool;
        p.value.flag = node.isVisible();
        p.text = p.value.flag ? "true" : "false";
    } else if (name == "box") {
        const engine::Rect b = screenBox(node);
        p.value.type = ExpectedValue::Type::Box;
        const float v[4] = {b.minX(), b.minY(), b.maxX(), b.maxY()};
        for (size_t i = 0; i < 4; ++i) {
            p.value.box[i] = traceNumber(v[i]);
            p.text += (i == 0 ? "[" : ", ") + numberText(v[i]);
        }
        p.text += "]";
    }
    return p;
}

std::string expectedText(const ExpectedValue& v) {
    switch (v.type) {
        case ExpectedValue::Type::Number:
            return numberText(v.number);
        case ExpectedValue::Type::Bool:
            return v.flag ? "true" : "false";
        case ExpectedValue::Type::Text:
            return inQuotes(v.text);
        case ExpectedValue::Type::Box: {
            std::string out;
            for (size_t i = 0; i < 4; ++i) {
                out += (i == 0 ? "[" : ", ") + numberText(v.box[i]);
            }
            return out + "]";
        }
    }
    return "";
}

bool compare(const ExpectedValue& held, CompareOp op, const ExpectedValue& want, double tolerance) {
    bool equal = false;
    switch (want.type) {
        case ExpectedValue::Type::Number: {
            const double a = held.number, b = want.number;
            const bool same = std::fabs(a - b) <= tolerance;
            switch (op) {
                case CompareOp::Less:
                    return a < b && !same;
                case CompareOp::LessEqual:
                    return a < b || same;
                case CompareOp::Greater:
                    return a > b && !same;
                case CompareOp::GreaterEqual:
                    return a > b || same;
                default:
                    equal = same;
            }
            break;
        }
        case ExpectedValue::Type::Bool:
            equal = held.flag == want.flag;
            break;
        case ExpectedValue::Type::Text:
            if (op == CompareOp::Like) {
                return globMatch(want.text, held.text);
            }
            equal = held.text == want.text;
            break;
        case ExpectedValue::Type::Box:
            equal = true;
            for (size_t i = 0; i < 4; ++i) {
                equal = equal && std::fabs(held.box[i] - want.box[i]) <= tolerance;
            }
            break;
    }
    return op == CompareOp::NotEqual ? !equal : equal;
}

Outcome ScriptRun::expectNode(const ScriptCommand& c) {
    std::string expected = c.selector.written + " " + c.property + " " + compareOpWord(c.op) + " " +
                           expectedText(c.expected);
    if (c.op == CompareOp::Near) {
        expected += " within " + numberText(c.tolerance);
    }
    const std::vector<const engine::Node*> all = matches(c);
    const size_t n = c.selector.index > 0 ? static_cast<size_t>(c.selector.index) : 1;
    if (all.size() < n) {
        return failed(expected, std::to_string(all.size()) + " nodes match " + c.selector.written +
                                    " (scene " + inQuotes(driver_->sceneName()) + ")");
    }
    const PropertyValue held = propertyOf(*all[n - 1], c.property);
    return verdict(compare(held.value, c.op, c.expected, c.tolerance), expected,
                   c.property + " " + held.text + " on " + describeNode(*all[n - 1]));
}

Outcome ScriptRun::expectCount(const ScriptCommand& c) {
    const size_t n = onScreen(c).size();
    return verdict(n == static_cast<size_t>(c.count),
                   std::to_string(c.count) + " of " + c.selector.written + " on the screen",
                   whatMatches(c));
}

Outcome ScriptRun::expectHost(const ScriptCommand& c) {
    const int calls = watch_.hostCalls(c.name);
    const bool ok = c.count < 0 ? calls > 0 : calls == c.count;
    const std::string expected =
        c.count < 0 ? "a host call of " + c.name : times(c.count, "host call") + " of " + c.name;
    std::string found = times(calls, "call");
    if (!ok && !watch_.lastHost().empty()) {
        found += "; the last host call was " + watch_.lastHost();
    }
    return verdict(ok, expected, found);
}

Outcome ScriptRun::expectVolume(const ScriptCommand& c) {
    engine::Audio* audio = engine::Audio::getInstance();
    const double held =
        c.name == "music" ? audio->getBackgroundMusicVolume() : audio->getEffectsVolume();
    return verdict(std::fabs(traceNumber(held) - c.number) <= kExpectTolerance,
                   c.name + " volume " + numberText(c.number),
                   c.name + " volume " + numberText(held));
}

Outcome ScriptRun::restart() {
    driver_->launch();
    driver_->record("restart");
    stopDriver();
    recorder_.restart();
    std::string error;
    if (!startDriver(&error)) {
        return failed("the game launched again", error);
    }
    driver_->launch();
    return {};
}

}  // namespace

RunResult runScript(const Script& script, const Options& options, const RunHooks& hooks) {
    RunResult result;
    result.tracePath = tracePathOf(options);
    result.storePath = storePathOf(options);
    const auto cannotStart = [&](const std::string& error) {
        result.exitCode = 2;
        result.error = error;
        return result;
    };
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    if (ec || !fs::is_directory(options.outDir)) {
        return cannotStart("cannot make the output folder " + options.outDir +
                           (ec ? ": " + ec.message() : ""));
    }
    if (options.storePath.empty()) {
        // Every run into a folder starts where a first run does.
        fs::remove(result.storePath, ec);
        fs::remove(result.storePath + ".bak", ec);
    }
    if (result.tracePath != "-") {
        const std::string clash = outputClash(result.tracePath, options, false);
        if (!clash.empty()) {
            return cannotStart("refusing to write the trace " + result.tracePath + ": " + clash);
        }
    }
    // Every file the run will write, checked before anything is written.
    std::vector<std::pair<std::string, std::string>> outputs;  // what, path
    if (!options.moviePath.empty()) {
        outputs.emplace_back("the movie ", options.moviePath);
    }
    if (options.report) {
        outputs.emplace_back("the report ", (fs::path(options.outDir) / "report.html").string());
    }
    if (!options.junitPath.empty()) {
        outputs.emplace_back("the JUnit result ", options.junitPath);
    }
    for (const auto& [what, path] : outputs) {
        const std::string clash = outputClash(path, options, true);
        if (!clash.empty()) {
            return cannotStart("refusing to write " + what + path + ": " + clash);
        }
    }
    TraceWriter trace;
    std::string error;
    const bool opened = options.tracePath.empty()
                            ? trace.openInside(options.outDir, "trace.jsonl", &error)
                            : trace.open(result.tracePath, &error);
    if (!opened) {
        return cannotStart(error);
    }
    std::unique_ptr<Movie> movie;
    if (!options.moviePath.empty()) {
        movie = Movie::start(movieSettingsOf(options, options.moviePath), &error);
        if (movie == nullptr) {
            return cannotStart(error);
        }
    }
    ScriptRun run(script, options, hooks, result, trace);
    run.film(movie.get());
    if (!run.startDriver(&error)) {
        return cannotStart(error);
    }

    bool stopped = false;
    for (size_t i = 0; i < script.commands.size(); ++i) {
        const ScriptCommand& c = script.commands[i];
        if (hooks.progress) {
            hooks.progress(i, script.commands.size(), c);
        }
        if (stopped) {
            run.recorder().skipped(c.line, c.text, isCheck(c.kind));
            ++result.skipped;
            continue;
        }
        run.recorder().beginStep(c.line, c.text, isCheck(c.kind));
        const Outcome o = run.execute(c);
        run.conclude(c, o, hooks.messages);
        run.recorder().endStep(o.verdict, o.expected, o.found);
        stopped = o.verdict == Verdict::Failed && !options.keepGoing;
    }
    if (stopped && result.skipped > 0 && hooks.messages != nullptr) {
        *hooks.messages << script.fileName << ": stopped at the first failure; " << result.skipped
                        << " lines not run (--keep-going runs on)\n";
    }
    run.finish();
    if (!trace.close(&error)) {
        return cannotStart(error);
    }
    if (!run.movieDone(&error)) {
        return cannotStart(error);
    }
    result.exitCode = result.expectsFailed > 0 ? 1 : 0;
    return result;
}

}  // namespace player
