// The script's commands as a run carries them out, and the checks with their messages.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "player/dump.h"
#include "player/node_property.h"
#include "player/number_text.h"
#include "player/run_outputs.h"
#include "player/scene_query.h"
#include "player/script_run.h"
#include "player/selector.h"

namespace player {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

Outcome ScriptRun::expectNode(const ScriptCommand& c) {
    const std::string expected = c.selector.written + " " + c.property + " " + compareOpWord(c.op) +
                                 " " + expectedText(c.expected);
    const std::vector<const engine::Node*> all = matches(c);
    const size_t n = c.selector.index > 0 ? static_cast<size_t>(c.selector.index) : 1;
    if (all.size() < n) {
        return failed(expected, std::to_string(all.size()) + " nodes match " + c.selector.written +
                                    " (scene " + inQuotes(driver_->sceneName()) + ")");
    }
    const PropertyValue held = propertyOf(*all[n - 1], c.property);
    return verdict(compare(held.value, c.op, c.expected), expected,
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

}  // namespace player
