#include "player/runner.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/layer.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "player/console.h"
#include "player/dump.h"
#include "player/render.h"
#include "player/scene_query.h"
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

std::string describe(const StoreValue& v) {
    return v.isBool ? (v.boolValue ? "true" : "false") : std::to_string(v.intValue);
}

// One run of a script on a driver.
class ScriptRun {
public:
    ScriptRun(const Script& script, const Options& options, const RunHooks& hooks, Driver& driver,
              RunResult& result)
        : script_(script), options_(options), hooks_(hooks), driver_(driver), result_(result) {}

    void execute(const ScriptCommand& c);

private:
    // Records the outcome of an expect (or of a command that counts as one when it fails).
    void expect(const ScriptCommand& c, bool ok, const std::string& reason);
    // A failed command: an expect event that did not hold.
    void fail(const ScriptCommand& c, const std::string& reason) { expect(c, false, reason); }
    void touch(const ScriptCommand& c);
    void tapImage(const ScriptCommand& c);
    void store(const ScriptCommand& c);
    void host(const ScriptCommand& c);
    // Whether the command's output file may be written; fails the command when it may not.
    bool outputAllowed(const ScriptCommand& c);
    void shot(const ScriptCommand& c);
    void dump(const ScriptCommand& c);
    void expectLog(const ScriptCommand& c);
    void expectKey(const ScriptCommand& c);

    const Script& script_;
    const Options& options_;
    const RunHooks& hooks_;
    Driver& driver_;
    RunResult& result_;
    size_t logMark_ = 0;  // event index after the last expect-log that held
};

void ScriptRun::expect(const ScriptCommand& c, bool ok, const std::string& reason) {
    std::string what = "line " + std::to_string(c.line) + ": " + c.text;
    if (!ok && !reason.empty()) {
        what += ": " + reason;
    }
    driver_.record({{"type", "expect"}, {"ok", ok}, {"what", what}});
    if (ok) {
        ++result_.expectsHeld;
        return;
    }
    ++result_.expectsFailed;
    if (hooks_.messages != nullptr) {
        *hooks_.messages << printable(script_.fileName + ":" + std::to_string(c.line) + ": " +
                                      c.text + ": " + (reason.empty() ? "failed" : reason))
                         << "\n";
    }
}

void ScriptRun::execute(const ScriptCommand& c) {
    switch (c.kind) {
        case CommandKind::Seed:
            engine::seedRandom(static_cast<uint32_t>(c.count));
            return;
        case CommandKind::StoreInt:
        case CommandKind::StoreBool:
            return store(c);
        case CommandKind::Host:
            return host(c);
        case CommandKind::Launch:
            return driver_.launch();
        case CommandKind::Goto:
            if (!driver_.gotoScreen(c.name)) {
                fail(c, "no screen of class " + c.name + " could be made");
            }
            return;
        case CommandKind::Wait:
            return driver_.wait(c.number);
        case CommandKind::Frames:
            return driver_.frames(static_cast<int>(c.count));
        case CommandKind::Down:
        case CommandKind::Move:
        case CommandKind::Up:
            return touch(c);
        case CommandKind::Tap:
            return driver_.tap(c.from);
        case CommandKind::TapImage:
            return tapImage(c);
        case CommandKind::Drag:
            return driver_.drag(c.from, c.to, static_cast<int>(c.count));
        case CommandKind::Back:
            return driver_.back();
        case CommandKind::Background:
            return driver_.background();
        case CommandKind::Foreground:
            return driver_.foreground();
        case CommandKind::Reward:
            return driver_.reward(c.flag);
        case CommandKind::Shot:
            return shot(c);
        case CommandKind::Dump:
            return dump(c);
        case CommandKind::ExpectScene: {
            const std::string scene = driver_.sceneName();
            return expect(c, scene == c.name, "the running scene is '" + scene + "'");
        }
        case CommandKind::ExpectLog:
            return expectLog(c);
        case CommandKind::ExpectKey:
            return expectKey(c);
    }
}

void ScriptRun::touch(const ScriptCommand& c) {
    const int id = static_cast<int>(c.count);
    if (c.kind == CommandKind::Down) {
        driver_.touchDown(id, c.from);
    } else if (c.kind == CommandKind::Move) {
        driver_.touchMove(id, c.from);
    } else {
        driver_.touchUp(id, c.from);
    }
}

void ScriptRun::tapImage(const ScriptCommand& c) {
    driver_.launch();
    const engine::Scene* scene = driver_.scene();
    const engine::Node* node =
        scene != nullptr ? findShowing(*scene, c.name, static_cast<int>(c.count)) : nullptr;
    if (node == nullptr) {
        return fail(c, "no node number " + std::to_string(c.count) + " showing '" + c.name +
                           "' is visible on the screen");
    }
    const engine::Rect box = screenBox(*node);
    driver_.tap({box.minX() + box.size.width / 2, box.minY() + box.size.height / 2});
}

void ScriptRun::store(const ScriptCommand& c) {
    engine::SettingsStore* s = engine::SettingsStore::getInstance();
    if (c.value.isBool) {
        s->setBoolForKey(c.name, c.value.boolValue);
    } else {
        s->setIntegerForKey(c.name, c.value.intValue);
    }
    if (!s->flush()) {
        fail(c, "the settings file could not be written");
    }
}

void ScriptRun::host(const ScriptCommand& c) {
    engine::InProcessHost& h = driver_.host();
    if (c.hostMode == HostMode::Answer) {
        h.setAnswer(c.name, c.sig, c.number);
    } else {
        h.setPresent(c.name, c.sig, c.hostMode == HostMode::Present);
    }
}

bool ScriptRun::outputAllowed(const ScriptCommand& c) {
    const std::string target = (fs::path(options_.outDir) / c.name).string();
    const std::string clash = outputClash(target, options_);
    if (!clash.empty()) {
        fail(c, "refusing to write " + target + ": " + clash);
        return false;
    }
    return true;
}

void ScriptRun::shot(const ScriptCommand& c) {
    if (!outputAllowed(c)) {
        return;
    }
    std::string error;
    if (!writeShotInside(driver_.scene(), options_.scale, options_.outDir, c.name, &error)) {
        return fail(c, error);
    }
    ShotRecord record;
    record.file = c.name;
    record.t = driver_.time();
    record.frame = driver_.frame();
    record.scene = driver_.sceneName();
    record.eventCount = driver_.events().size();
    result_.shots.push_back(std::move(record));
}

void ScriptRun::dump(const ScriptCommand& c) {
    if (!outputAllowed(c)) {
        return;
    }
    std::string error;
    if (!writeDumpInside(driver_.scene(), options_.outDir, c.name, &error)) {
        fail(c, error);
    }
}

void ScriptRun::expectLog(const ScriptCommand& c) {
    const std::vector<std::string> texts = driver_.logTexts(logMark_);
    const bool ok = std::find(texts.begin(), texts.end(), c.name) != texts.end();
    if (ok) {
        logMark_ = driver_.events().size();
    }
    expect(c, ok, "no such log line since the last expect-log that held");
}

void ScriptRun::expectKey(const ScriptCommand& c) {
    const auto found = engine::SettingsStore::getInstance()->find(c.name);
    if (!found) {
        return fail(c, "the store has no key '" + c.name + "'");
    }
    StoreValue held;
    held.isBool = found->type == engine::SettingsStore::Value::Type::Bool;
    held.boolValue = found->boolValue;
    held.intValue = found->intValue;
    const bool ok =
        held.isBool == c.value.isBool &&
        (held.isBool ? held.boolValue == c.value.boolValue : held.intValue == c.value.intValue);
    expect(c, ok,
           std::string("the store holds ") + (held.isBool ? "bool " : "int ") + describe(held));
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
    if (result.tracePath != "-") {
        const std::string clash = outputClash(result.tracePath, options, false);
        if (!clash.empty()) {
            return cannotStart("refusing to write the trace " + result.tracePath + ": " + clash);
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
    Driver driver;
    driver.setEventListener([&trace](const TraceEvent& e) { trace.write(e); });
    DriverOptions driverOptions;
    driverOptions.storePath = result.storePath;
    driverOptions.assetsDir = options.assetsDir;
    driverOptions.seed = options.seed;
    if (!driver.start(driverOptions, &error)) {
        driver.setEventListener(nullptr);
        return cannotStart(error);
    }

    if (hooks.frame) {
        driver.setFrameHook([&hooks, &driver] { hooks.frame(driver); });
    }
    ScriptRun run(script, options, hooks, driver, result);
    for (size_t i = 0; i < script.commands.size(); ++i) {
        if (hooks.progress) {
            hooks.progress(i, script.commands.size(), script.commands[i]);
        }
        run.execute(script.commands[i]);
    }
    driver.setFrameHook(nullptr);
    result.finalScene = driver.sceneName();
    driver.recordEnd(result.finalScene);
    driver.setEventListener(nullptr);

    result.events = driver.events();
    for (const TraceEvent& e : result.events) {
        if (e.type() == "scene") {
            result.scenes.push_back(e.fields.value("name", ""));
        }
    }
    if (!trace.close(&error)) {
        return cannotStart(error);
    }
    result.exitCode = result.expectsFailed > 0 ? 1 : 0;
    return result;
}

}  // namespace player
