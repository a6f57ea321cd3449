#include "player/runner.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/layer.h"
#include "engine/random.h"
#include "engine/settings_store.h"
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

std::string describe(const StoreValue& v) {
    return v.isBool ? (v.boolValue ? "true" : "false") : std::to_string(v.intValue);
}

// One run of a script on a driver.
class ScriptRun {
public:
    ScriptRun(const Script& script, const Options& options, const RunHooks& hooks, Driver& driver,
              RunResult& result)
        : script_(script), options_(options), hooks_(hooks), driver_(driver), result_(result) {
        for (const ScriptCommand& c : script.commands) {
            if (c.kind == CommandKind::ExpectLog) {
                expectedLogs_.push_back(c.name);
            }
        }
        std::sort(expectedLogs_.begin(), expectedLogs_.end());
        expectedLogs_.erase(std::unique(expectedLogs_.begin(), expectedLogs_.end()),
                            expectedLogs_.end());
        loggedSinceMark_.assign(expectedLogs_.size(), 0);
    }

    void execute(const ScriptCommand& c);
    // Told of every event as it happens: keeps what the commands need.
    void onEvent(const Event& e);

private:
    // Records the outcome of an expect (or of a command that counts as one when it fails).
    void expect(const ScriptCommand& c, bool ok, const std::string& reason);
    // A failed command: an expect event that did not hold.
    void fail(const ScriptCommand& c, const std::string& reason) { expect(c, false, reason); }
    void touch(const ScriptCommand& c);
    void tapImage(const ScriptCommand& c);
    void store(const ScriptCommand& c);
    void host(const ScriptCommand& c);
    // Where a shot or dump goes; "" after failing the command when its folder cannot be made.
    std::string outputPath(const ScriptCommand& c);
    void shot(const ScriptCommand& c);
    void dump(const ScriptCommand& c);
    void expectLog(const ScriptCommand& c);
    void expectKey(const ScriptCommand& c);

    const Script& script_;
    const Options& options_;
    const RunHooks& hooks_;
    Driver& driver_;
    RunResult& result_;
    // The texts the script's expect-log commands look for (sorted, distinct), and whether each
    // was logged since the last expect-log that held.
    std::vector<std::string> expectedLogs_;
    std::vector<char> loggedSinceMark_;
};

void ScriptRun::expect(const ScriptCommand& c, bool ok, const std::string& reason) {
    std::string what = "line " + std::to_string(c.line) + ": " + c.text;
    if (!ok && !reason.empty()) {
        what += ": " + reason;
    }
    driver_.record("expect", {{"ok", ok}, {"what", what}});
    if (ok) {
        ++result_.expectsHeld;
        return;
    }
    ++result_.expectsFailed;
    if (hooks_.messages != nullptr) {
        *hooks_.messages << script_.fileName << ":" << c.line << ": " << c.text << ": "
                         << (reason.empty() ? "failed" : reason) << "\n";
    }
}

void ScriptRun::onEvent(const Event& e) {
    if (e.type == "log" && !expectedLogs_.empty()) {
        const std::string_view text = e.text("text");
        const auto it = std::lower_bound(expectedLogs_.begin(), expectedLogs_.end(), text);
        if (it != expectedLogs_.end() && *it == text) {
            loggedSinceMark_[static_cast<size_t>(it - expectedLogs_.begin())] = 1;
        }
    } else if (e.type == "scene") {
        result_.scenes.emplace_back(e.text("name"));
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

std::string ScriptRun::outputPath(const ScriptCommand& c) {
    const fs::path path = fs::path(options_.outDir) / c.name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        fail(c, "cannot make the folder " + path.parent_path().string() + ": " + ec.message());
        return "";
    }
    return path.string();
}

void ScriptRun::shot(const ScriptCommand& c) {
    const std::string path = outputPath(c);
    if (path.empty()) {
        return;
    }
    std::string error;
    if (!writeShot(driver_.scene(), options_.scale, path, &error)) {
        return fail(c, error);
    }
    ShotRecord record;
    record.file = c.name;
    record.t = driver_.time();
    record.frame = driver_.frame();
    record.scene = driver_.sceneName();
    record.eventCount = driver_.eventCount();
    result_.shots.push_back(std::move(record));
}

void ScriptRun::dump(const ScriptCommand& c) {
    const std::string path = outputPath(c);
    if (path.empty()) {
        return;
    }
    std::string error;
    if (!writeDump(driver_.scene(), path, &error)) {
        fail(c, error);
    }
}

void ScriptRun::expectLog(const ScriptCommand& c) {
    const auto it = std::lower_bound(expectedLogs_.begin(), expectedLogs_.end(), c.name);
    const bool ok = it != expectedLogs_.end() && *it == c.name &&
                    loggedSinceMark_[static_cast<size_t>(it - expectedLogs_.begin())] != 0;
    if (ok) {
        std::fill(loggedSinceMark_.begin(), loggedSinceMark_.end(), 0);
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
    TraceWriter trace;
    std::string error;
    if (!trace.open(result.tracePath, &error)) {
        return cannotStart(error);
    }
    Driver driver;
    driver.keepHistory(hooks.keepEvents);
    ScriptRun run(script, options, hooks, driver, result);
    driver.setEventListener([&trace, &run](const Event& e) {
        trace.write(e);
        run.onEvent(e);
    });
    DriverOptions driverOptions;
    driverOptions.storePath = result.storePath;
    driverOptions.assetsDir = options.assetsDir;
    driverOptions.seed = options.seed;
    if (!driver.start(driverOptions, &error)) {
        driver.setEventListener(nullptr);
        return cannotStart(error);
    }

    for (size_t i = 0; i < script.commands.size(); ++i) {
        if (hooks.progress) {
            hooks.progress(i, script.commands.size(), script.commands[i]);
        }
        run.execute(script.commands[i]);
    }
    result.finalScene = driver.sceneName();
    driver.recordEnd(result.finalScene);
    driver.setEventListener(nullptr);

    result.events = driver.takeEvents();
    if (!trace.close(&error)) {
        return cannotStart(error);
    }
    result.exitCode = result.expectsFailed > 0 ? 1 : 0;
    return result;
}

}  // namespace player
