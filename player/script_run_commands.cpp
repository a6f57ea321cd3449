// The script's commands as a run carries them out, and the checks with their messages.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "player/catalog.h"
#include "player/dump.h"
#include "player/names.h"
#include "player/node_property.h"
#include "player/number_text.h"
#include "player/run_outputs.h"
#include "player/scene_query.h"
#include "player/script_run.h"
#include "player/selector.h"
#include "player/shot_compare.h"
#include "player/text_file.h"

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

// "; the game has no image 'X'; did you mean 'Y'?" when `name` is none of `known`; "" else.
std::string unknownName(const std::string& what, const std::string& name,
                        const std::vector<std::string>& known, const char* listCommand) {
    if (std::find(known.begin(), known.end(), name) != known.end()) {
        return "";
    }
    return "; the game has no " + what + " " + inQuotes(name) +
           suggestionText(name, known, listCommand);
}

// Tells a pattern from a plain name: only a plain name can be looked up among the game's known
// names.
bool hasGlob(const std::string& pattern) {
    return pattern.find_first_of("*?[") != std::string::npos;
}

std::string secondsText(uint64_t frames) {
    return numberText(static_cast<double>(frames) * kFrameSeconds) + " s";
}

}  // namespace

// Carries out one command on the current driver. A command that only acts returns an empty outcome
// (Verdict::None), or a failed one when it could not be carried out; a check returns Passed or
// Failed. Commands that need the state of the running game launch it before they look at it.
Outcome ScriptRun::execute(const ScriptCommand& c) {
    Driver& d = *driver_;
    switch (c.kind) {
        case CommandKind::Seed:
            // Kept in the options as well as given to the engine: the options seed the driver a
            // restart builds, the call seeds the process running now.
            driverOptions_.seed = static_cast<uint32_t>(c.count);
            engine::seedRandom(driverOptions_.seed);
            return {};
        case CommandKind::StoreInt:
        case CommandKind::StoreBool:
            return store(c);
        case CommandKind::Host:
            // Only the address is stored, and startDriver reads it again after a restart. The
            // command must therefore live as long as the run and must not move, as the elements of
            // the script's own list do.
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
        // Down, move and up go straight to the driver, without the input check that tap and drag
        // make.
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
            // Launched first, because inputRefused asks the event dispatcher whether the running
            // game takes input now.
            d.launch();
            if (Outcome o = inputRefused(c, "the tap"); o.verdict == Verdict::Failed) {
                return o;
            }
            d.tap(c.from);
            return {};
        case CommandKind::TapNode:
            return tapNode(c);
        case CommandKind::Drag:
            d.launch();
            if (Outcome o = inputRefused(c, "the drag"); o.verdict == Verdict::Failed) {
                return o;
            }
            d.drag(c.from, c.to, static_cast<int>(c.count));
            return {};
        case CommandKind::DragNode:
            return dragNode(c);
        case CommandKind::Rub:
            return rub(c);
        case CommandKind::Back:
            d.launch();
            if (Outcome o = inputRefused(c, "the back key"); o.verdict == Verdict::Failed) {
                return o;
            }
            d.back();
            return {};
        case CommandKind::WaitInput:
            return waitUntil(
                c,
                [] { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); },
                "the game's input on", [this] { return inputOffText(); });
        case CommandKind::ExpectShot:
            return expectShot(c);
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
            return verdict(scene == c.name, "scene " + c.name,
                           "scene " + inQuotes(scene) +
                               (scene == c.name ? ""
                                                : unknownName("screen class", c.name,
                                                              screenClassNames(), "screens")));
        }
        case CommandKind::ExpectLog: {
            const bool ok = watch_.logSeen(c.name, c.pattern);
            const std::string found = ok ? "it" : watch_.lastLog();
            // Only a check that held is reported to the watch; a failed one leaves logsChecked
            // uncalled. The sound check below keeps to the same rule.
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
            // Without an [N] one match is enough. With [2], the wait holds once two matches are on
            // the screen, and its "gone" form holds as soon as fewer than two are left, so one may
            // still be showing.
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
            // Told once, after the wait has ended, and not from the condition, which runs again on
            // every frame.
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
            const std::string found =
                ok ? "it"
                   : watch_.lastSound() + unknownName("sound", c.name, soundNames(), "sounds");
            if (ok) {
                watch_.soundsChecked();
            }
            return verdict(ok, "the sound " + c.name, found);
        }
        case CommandKind::ExpectVolume:
            return expectVolume(c);
        case CommandKind::Restart:
            return restart();
        case CommandKind::CheckRules:
            return checkRules(c);
    }
    return {};
}

// Lists every match, on the screen or not, and an empty list when no scene runs. The selector's
// [N] is left to the callers, which take entry N - 1. The pointers lead into the live scene, so
// use them before another frame is stepped.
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

// Must apply the same two tests as onScreen, or wait-for and expect-count would disagree about the
// same selector.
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

// Describes the matches for a failure message, keeping those on the screen apart from the rest.
// With three matches and one of them showing it gives "1 on the screen, 2 off it or hidden", then
// the scene.
std::string ScriptRun::whatMatches(const ScriptCommand& c) const {
    const std::vector<const engine::Node*> all = matches(c);
    const size_t shown = static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [](const engine::Node* n) { return isOnScreen(*n); }));
    std::string out = std::to_string(shown) + " on the screen";
    if (all.size() > shown) {
        out += ", " + std::to_string(all.size() - shown) + " off it or hidden";
    }
    out += " (scene " + inQuotes(driver_->sceneName()) + ")";
    // A plain image name the game has nowhere is most likely a slip.
    if (all.empty() && c.selector.kind == Selector::Kind::Image && !hasGlob(c.selector.pattern)) {
        out += unknownName("image", c.selector.pattern, imageNames(), "images");
    }
    return out;
}

// Launches the game if needed, then tests the condition before each frame it steps. A condition
// that is already true passes after 0 frames, and the one reached on the last allowed frame still
// counts. `seen` is called only when time has run out, so it may do more work than `holds`.
Outcome ScriptRun::waitUntil(const ScriptCommand& c, const std::function<bool()>& holds,
                             const std::string& expected,
                             const std::function<std::string()>& seen) {
    driver_->launch();
    // Rounds a part of a frame up, so the wait is not shorter than asked: 2.5 frames become 3.
    // Taking off 1e-6 first keeps floating-point noise from adding a frame: a quotient of
    // 600.0000001 stays 600. A timeout of 0 gives limit 0, which means one test and no stepping.
    const auto limit = static_cast<uint64_t>(std::ceil(c.timeout / kFrameSeconds - 1e-6));
    for (uint64_t stepped = 0;; ++stepped) {
        if (holds()) {
            return passed(expected + " within " + numberText(c.timeout) + " s",
                          "after " + secondsText(stepped));
        }
        if (stepped >= limit) {
            return failed(expected + " within " + numberText(c.timeout) + " s",
                          "after " + secondsText(stepped) + ": " + seen());
        }
        driver_->frames(1);
    }
}

std::string ScriptRun::inputOffText() const {
    if (engine::Director::getInstance()->getEventDispatcher()->isEnabled()) {
        return "the game's input is on";
    }
    return "the game's input is off since frame " + std::to_string(watch_.inputChangedFrame()) +
           " (t " + numberText(watch_.inputChangedTime()) + " s)";
}

// Returns an empty outcome when the input may go, so callers test for Failed and not for Passed.
// `what` begins the message, as in "the tap delivered to the game". Ask after the launch and just
// before sending, with no frame in between, as the game can switch its input at any frame.
Outcome ScriptRun::inputRefused(const ScriptCommand& c, const char* what) const {
    if (c.force || engine::Director::getInstance()->getEventDispatcher()->isEnabled()) {
        return {};
    }
    return failed(std::string(what) + " delivered to the game",
                  inputOffText() +
                      ": it takes no touch or key now (wait-input waits for it; --force sends it "
                      "anyway)");
}

const engine::Node* ScriptRun::touchTarget(const Selector& selector, bool force, const char* verb,
                                           Outcome* refused) const {
    const std::string hint = std::string("(--force ") + verb + " anyway)";
    const engine::Scene* scene = driver_->scene();
    std::vector<const engine::Node*> shown =
        scene != nullptr ? matchingNodes(*scene, selector) : std::vector<const engine::Node*>{};
    std::erase_if(shown, [](const engine::Node* n) { return !isOnScreen(*n); });
    // [N] counts from 1 and only over the matches on the screen; without it the first one in draw
    // order is taken.
    const size_t n = selector.index > 0 ? static_cast<size_t>(selector.index) : 1;
    const std::string expected = selector.index > 0 ? "match " + std::to_string(n) + " of " +
                                                          selector.written + " on the screen"
                                                    : selector.written + " on the screen";
    if (shown.size() < n) {
        // whatMatches takes a whole command but reads only its selector. The selector at hand may
        // be the end of a drag, so it is wrapped in a command of its own.
        ScriptCommand probe;
        probe.selector = selector;
        *refused = failed(expected, whatMatches(probe));
        return nullptr;
    }
    const engine::Node& target = *shown[n - 1];
    // The callers touch this same box centre, so the cover check is made at the point where the
    // touch will land. At least one match was found, so `scene` is not null from here on.
    const engine::Vec2 point = boxCentre(target);
    if (!force) {
        const engine::Node* taker = touchTakerAt(*scene, point);
        // Follows the parents upwards and also says yes when both are the same node.
        const auto within = [](const engine::Node* inner, const engine::Node* outer) {
            for (const engine::Node* p = inner; p != nullptr; p = p->getParent()) {
                if (p == outer) {
                    return true;
                }
            }
            return false;
        };
        // Whoever takes the touch may be the target, something inside it or something around it. A
        // label inside a button passes, since the button takes the touch for it; a panel with a
        // button at its centre passes too. A node from another branch that takes the touch first
        // is a cover, and the command is refused.
        if (taker != nullptr && !within(taker, &target) && !within(&target, taker)) {
            *refused = failed(
                describeNode(target) + " free to touch",
                "covered by " + describeNode(*taker) + ", which takes the touch first " + hint);
            return nullptr;
        }
        // With no taker at all, only a menu item is refused. Other kinds of node go through, and
        // the touch is sent to their centre even though nothing claims it.
        if (taker == nullptr && target.kind() == engine::NodeKind::MenuItem) {
            *refused =
                failed(describeNode(target) + " free to touch",
                       "the button takes no touch now: it or its menu is switched off " + hint);
            return nullptr;
        }
    }
    return &target;
}

// Looks for the target first and checks the input second, so a missing or covered node is told
// even while the input is off. No frame passes between finding the node and tapping it, which
// keeps the pointer and its centre up to date.
Outcome ScriptRun::tapNode(const ScriptCommand& c) {
    driver_->launch();
    Outcome refused;
    const engine::Node* target = touchTarget(c.selector, c.force, "taps", &refused);
    if (target == nullptr) {
        return refused;
    }
    if (Outcome o = inputRefused(c, "the tap"); o.verdict == Verdict::Failed) {
        return o;
    }
    driver_->tap(boxCentre(*target));
    return {};
}

// Works out both ends before the finger goes down. A target that moves during the drag is not
// followed, and a missing end node refuses the whole command without a touch having been sent.
Outcome ScriptRun::dragNode(const ScriptCommand& c) {
    driver_->launch();
    Outcome refused;
    const engine::Node* from = touchTarget(c.selector, c.force, "drags", &refused);
    if (from == nullptr) {
        return refused;
    }
    const engine::Vec2 start = boxCentre(*from);
    // The point written on the line; it is replaced below when the line names a second selector.
    engine::Vec2 end = c.to;
    if (c.toNode) {
        // The end needs no free touch: a drag ends over whatever lies there.
        const engine::Node* to = touchTarget(c.toSelector, true, "drags", &refused);
        if (to == nullptr) {
            return refused;
        }
        end = boxCentre(*to);
    }
    if (Outcome o = inputRefused(c, "the drag"); o.verdict == Verdict::Failed) {
        return o;
    }
    driver_->drag(start, end, static_cast<int>(c.count));
    return {};
}

Outcome ScriptRun::rub(const ScriptCommand& c) {
    driver_->launch();
    Outcome refused;
    const engine::Node* target = touchTarget(c.selector, c.force, "rubs", &refused);
    if (target == nullptr) {
        return refused;
    }
    if (Outcome o = inputRefused(c, "the rub"); o.verdict == Verdict::Failed) {
        return o;
    }
    // Press at the centre, then small moves around it (a quarter of the box each way, corner to
    // corner), a frame after each, and lift at the centre.
    const engine::Vec2 centre = boxCentre(*target);
    // Measured once before the press, so the moves stay around this spot even if the node follows
    // the finger. For a box of 80 by 40 centred on (100, 100), dx is 20 and dy 10, and the moves
    // go to (80, 90), (120, 110), (120, 90) and (80, 110).
    const engine::Rect box = screenBox(*target);
    const auto dx = static_cast<float>(box.size.width * kRubReach);
    const auto dy = static_cast<float>(box.size.height * kRubReach);
    constexpr float kCorners[4][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    driver_->touchDown(0, centre);
    driver_->frames(1);
    // The four corners repeat, so 20 moves make five rounds. With a count of 0 this is a press and
    // a lift at the centre.
    for (int64_t i = 0; i < c.count; ++i) {
        const float* k = kCorners[i % 4];
        driver_->touchMove(0, engine::Vec2(centre.x + k[0] * dx, centre.y + k[1] * dy));
        driver_->frames(1);
    }
    driver_->touchUp(0, centre);
    driver_->frames(1);
    return {};
}

Outcome ScriptRun::store(const ScriptCommand& c) {
    engine::SettingsStore* s = engine::SettingsStore::getInstance();
    if (c.value.isBool) {
        s->setBoolForKey(c.name, c.value.boolValue);
    } else {
        s->setIntegerForKey(c.name, c.value.intValue);
    }
    // Written out at once, so a failure is told on the line that caused it and the driver built by
    // a restart, which gets the same store path, finds the value in the file.
    if (!s->flush()) {
        return failed("the settings file written", "it could not be written");
    }
    return {};
}

// Sets up the host of the current driver only. execute therefore also stores the line, and
// startDriver calls this again for each stored line on a new driver.
void ScriptRun::host(const ScriptCommand& c) {
    engine::InProcessHost& h = driver_->host();
    if (c.hostMode == HostMode::Answer) {
        h.setAnswer(c.name, c.sig, c.number);
    } else {
        h.setPresent(c.name, c.sig, c.hostMode == HostMode::Present);
    }
}

// Joins the name to the output folder and asks outputClash whether that path collides with one the
// options name. The text it returns becomes the reason in the caller's failure.
std::string ScriptRun::outputRefused(const ScriptCommand& c) const {
    const std::string target = (fs::path(options_.outDir) / c.name).string();
    const std::string clash = outputClash(target, options_);
    return clash.empty() ? "" : "refusing to write " + target + ": " + clash;
}

Outcome ScriptRun::shot(const ScriptCommand& c) {
    std::string error = outputRefused(c);
    // A refusal is tested first: when there is one, the || stops there and nothing is written.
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
    // Counts over the whole run and not just this process: 40 events before a restart and 6 since
    // give 46. It is read after the shot's own event has been recorded.
    record.eventCount = earlierEvents_ + driver_->eventCount();
    result_.shots.push_back(std::move(record));
    return {};
}

// Takes a shot into the output folder, then either makes it the new baseline or compares it with
// the old one. The shot is written in both cases, so a run that fails for want of a baseline still
// leaves the picture behind.
Outcome ScriptRun::expectShot(const ScriptCommand& c) {
    const std::string file = c.name + ".png";
    const ShotTolerance tolerance{c.shotPixels, c.shotChannel};
    const std::string expected =
        "the shot " + file + " like its baseline" +
        (c.shotPixels > 0 || c.shotChannel > 0 ? " within " + shotToleranceText(tolerance) : "");
    if (options_.baselineDir.empty()) {
        return failed(expected, "no baseline folder (--baseline DIR names it)");
    }
    // The check names the picture without its extension, while shot() takes a file name, so it
    // gets a copy of the command with ".png" added. Its failure is wrapped again to keep what this
    // check expected.
    ScriptCommand shotLine = c;
    shotLine.name = file;
    if (Outcome o = shot(shotLine); o.verdict == Verdict::Failed) {
        return failed(expected, o.found);
    }
    const std::string taken = (fs::path(options_.outDir) / file).string();
    const std::string baseline = (fs::path(options_.baselineDir) / file).string();
    std::string error;
    // Updating passes without comparing, whatever the old baseline held.
    if (options_.updateBaseline) {
        std::string bytes;
        std::error_code ec;
        fs::create_directories(options_.baselineDir, ec);
        if (!readTextFile(taken, "the shot", &bytes, &error) ||
            !writeTextFile(baseline, bytes, "the baseline ", &error)) {
            return failed(expected, error);
        }
        return passed(expected, "the baseline " + baseline + " written (--update-baseline)");
    }
    std::error_code ec;
    // The form with an error code does not throw; a path that cannot be examined counts as a
    // missing baseline.
    if (!fs::exists(baseline, ec)) {
        return failed(expected, "no baseline " + baseline + " (--update-baseline writes it)");
    }
    const std::string diff = c.name + ".diff.png";
    ShotComparison found;
    // False here means that no comparison could be made. Whether the pictures are alike enough is
    // in found.holds.
    if (!compareShotFiles(taken, baseline, tolerance, options_.outDir, diff, &found, &error)) {
        return failed(expected, error);
    }
    std::string text = describeComparison(found, tolerance);
    // The diff picture is listed even when the check holds: 3 changed pixels with 5 allowed pass
    // and still show up among the shots. Pictures of different sizes get no diff entry.
    if (found.sameSize && found.changed > 0) {
        driver_->record("shot", {{"file", diff}});
        ShotRecord record;
        record.file = diff;
        record.t = driver_->time();
        record.frame = driver_->frame();
        record.scene = driver_->sceneName();
        record.eventCount = earlierEvents_ + driver_->eventCount();
        result_.shots.push_back(std::move(record));
        text += "; the changed pixels in " + diff;
    }
    return verdict(found.holds, expected, text);
}

Outcome ScriptRun::dump(const ScriptCommand& c) {
    std::string error = outputRefused(c);
    // A refused name stops the || before anything is written, as in shot(). A dump leaves an event
    // in the trace but no entry among the result's shots.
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
        // Suggestions come from the known key names and from the keys the store holds now, each
        // listed once, so a key that a script stored itself can be suggested too.
        std::vector<std::string> keys = savedKeyNames();
        for (const auto& [key, value] : engine::SettingsStore::getInstance()->values()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
        return failed(expected, "the store has no key " + c.name + suggestionText(c.name, keys));
    }
    StoreValue held;
    held.isBool = found->type == engine::SettingsStore::Value::Type::Bool;
    held.boolValue = found->boolValue;
    held.intValue = found->intValue;
    // The types must agree before the values are compared, and only the field of that type counts.
    // A stored int 1 does not meet an expected true: the check fails with "the store holds int 1".
    const bool ok =
        held.isBool == c.value.isBool &&
        (held.isBool ? held.boolValue == c.value.boolValue : held.intValue == c.value.intValue);
    return verdict(
        ok, expected,
        std::string("the store holds ") + (held.isBool ? "bool " : "int ") + describe(held));
}

// Searches all matches and not just those on the screen, so a hidden node's properties can be
// checked as well. This also means that [N] may pick a different node here than it does for a tap,
// which counts only what is showing.
Outcome ScriptRun::expectNode(const ScriptCommand& c) {
    std::string expected = c.selector.written + " " + c.property + " " + compareOpWord(c.op) + " " +
                           expectedText(c.expected);
    if (c.op == CompareOp::Near) {
        expected += " within " + numberText(c.tolerance);
    }
    const std::vector<const engine::Node*> all = matches(c);
    // Without an [N] the first match is checked and the others are ignored. With [2] and a single
    // match the check fails before any property is read.
    const size_t n = c.selector.index > 0 ? static_cast<size_t>(c.selector.index) : 1;
    if (all.size() < n) {
        return failed(expected, std::to_string(all.size()) + " nodes match " + c.selector.written +
                                    " (scene " + inQuotes(driver_->sceneName()) + ")");
    }
    const PropertyValue held = propertyOf(*all[n - 1], c.property);
    return verdict(compare(held.value, c.op, c.expected, c.tolerance), expected,
                   c.property + " " + held.text + " on " + describeNode(*all[n - 1]));
}

// Compares the exact number on the screen, so a count of 0 passes when nothing matches there.
// Matches that are hidden or off the screen do not count, but whatMatches mentions them in the
// message.
Outcome ScriptRun::expectCount(const ScriptCommand& c) {
    const size_t n = onScreen(c).size();
    return verdict(n == static_cast<size_t>(c.count),
                   std::to_string(c.count) + " of " + c.selector.written + " on the screen",
                   whatMatches(c));
}

Outcome ScriptRun::expectHost(const ScriptCommand& c) {
    const int calls = watch_.hostCalls(c.name);
    // A negative count stands for a line without a number, where one call or more is enough.
    // Otherwise the number must be exact: 3 calls fail an expected 2, and an expected 0 holds only
    // when there was no call.
    const bool ok = c.count < 0 ? calls > 0 : calls == c.count;
    const std::string expected =
        c.count < 0 ? "a host call of " + c.name : times(c.count, "host call") + " of " + c.name;
    std::string found = times(calls, "call");
    // The last call and the hint about an unknown method are added only on a failure, to show what
    // the game called instead.
    if (!ok && !watch_.lastHost().empty()) {
        found += "; the last host call was " + watch_.lastHost();
    }
    if (!ok) {
        found += unknownName("host method", c.name, hostMethodNames(), "host");
    }
    return verdict(ok, expected, found);
}

Outcome ScriptRun::expectVolume(const ScriptCommand& c) {
    engine::Audio* audio = engine::Audio::getInstance();
    // Any name other than "music" reads the effects volume.
    const double held =
        c.name == "music" ? audio->getBackgroundMusicVolume() : audio->getEffectsVolume();
    // Compared within kExpectTolerance and not with ==, because the engine's volume may not hold a
    // decimal fraction such as 0.7 exactly.
    return verdict(std::fabs(traceNumber(held) - c.number) <= kExpectTolerance,
                   c.name + " volume " + numberText(c.number),
                   c.name + " volume " + numberText(held));
}

}  // namespace player
