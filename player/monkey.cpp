/*
 * Plays the game at random and checks rules after frames. The monkey draws each action from a
 * seeded generator, performs it on the driver and returns the script lines that repeat it. The
 * invariants compare the saved keys, unlock flags, input state and node count with earlier frames
 * and keep the first failure. Replay runs such lines again under the same rules, and shrink drops
 * lines while the same rule still breaks. This works because an action and its lines use the same
 * values, so the two must be changed together.
 */
#include "player/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/game_state.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/random.h"
#include "game/screen_table.h"
#include "player/number_text.h"
#include "player/runner.h"
#include "player/scene_query.h"
#include "player/script.h"

namespace player::monkey {

namespace fs = std::filesystem;

namespace {

constexpr float kWidth = 768;
constexpr float kHeight = 1024;

// A number as a script writes it, and the value a script reading it back gets, so that what the
// monkey does and what its script replays are the same to the last bit.
std::string text(float v) {
    char buf[32];
    // Nine significant digits are enough to bring a float back exactly.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
std::string point(engine::Vec2 p) {
    return text(p.x) + " " + text(p.y);
}
double readBack(const std::string& word) {
    return std::strtod(word.c_str(), nullptr);
}

// The edges count as inside, matching the random points, which can be 768 or 1024.
bool onScreen(engine::Vec2 p) {
    return p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight;
}

}  // namespace

// The first entry doubles as the fallback of areaNamed, so the order matters.
const std::vector<Area>& areas() {
    static const std::vector<Area> all = {
        {"front",
         {"HelloWorld", "Loading_Screen", "level_screen", "Description_screen",
          "LanguageSelection"}},
        {"spa", {"spa_screen_playarea"}},
        {"makeup", {"Makeup_screen_playarea"}},
        {"dressup", {"Dressup_playarea"}},
        {"unlock",
         {"Makeup_screen_playarea", "Dressup_playarea", "level_screen", "LanguageSelection"}},
    };
    return all;
}

// Parts of image names, matched anywhere in the name. The order is a ranking: someNode mostly goes
// for the earliest one that is shown.
const std::vector<std::string>& unlockLures() {
    static const std::vector<std::string> lures = {
        "getitem_free_1.png",         "Next_Arrow.png",    "-Tool",       " Button.png",
        "down_panal_next_button.png", "rateus_button.png", "Level-3.png", "Language_",
    };
    return lures;
}

Weights soakWeights() {
    Weights w;
    w.travel = 1;
    w.back = 2;
    w.lure = 12;
    return w;
}

// An unknown name gives the first area, without an error.
const Area& areaNamed(const std::string& name) {
    for (const Area& a : areas()) {
        if (name == a.name) {
            return a;
        }
    }
    return areas().front();
}

Monkey::Monkey(uint32_t seed, const Area& area, Weights weights, std::vector<std::string> lures)
    : rng_(seed), seed_(seed), area_(area), weights_(weights), lures_(std::move(lures)) {}

// The lines are told before the action runs, so a listener has them even if the action does not
// come back. The returned lines include any --force added here.
std::vector<std::string> Monkey::play(std::vector<std::string> lines,
                                      const std::function<void()>& action) {
    // A tap, drag or back key sent while the game's input is off is written with --force, as a
    // script replays it.
    for (std::string& line : lines) {
        // rfind with position 0 tests for a prefix. The down, move and up lines of two fingers are
        // left as they are.
        if (inputOff_ &&
            (line.rfind("tap ", 0) == 0 || line.rfind("drag ", 0) == 0 || line == "back")) {
            line += " --force";
        }
    }
    if (tell) {
        tell(lines);
    }
    action();
    return lines;
}

// Whole numbers include both ends. Each call advances the generator, so adding, removing or
// reordering a call changes what a given seed plays from there on.
template <typename T>
T Monkey::pick(T lo, T hi) {
    if constexpr (std::is_integral_v<T>) {
        return std::uniform_int_distribution<T>(lo, hi)(rng_);
    } else {
        return std::uniform_real_distribution<T>(lo, hi)(rng_);
    }
}

engine::Vec2 Monkey::somewhere(player::Driver& d) {
    // Values in braces are evaluated left to right, so x is drawn before y with any compiler; as
    // function arguments the order would be open.
    engine::Vec2 p{static_cast<float>(pick(0, 768)), static_cast<float>(pick(0, 1024))};
    // A point on a node to avoid is drawn again (a few times at most).
    for (int again = 0; again < 8 && avoids(d, p); ++again) {
        // After eight new draws the last point is used even if it is still on a node to avoid.
        p = {static_cast<float>(pick(0, 768)), static_cast<float>(pick(0, 1024))};
    }
    return p;
}

// True when p lies in the box of a shown node whose image name contains one of the parts in
// `avoid`. The callback cannot end the walk, so once there is a hit the remaining nodes return at
// once.
bool Monkey::avoids(player::Driver& d, engine::Vec2 p) const {
    const engine::Scene* scene = d.scene();
    if (avoid.empty() || scene == nullptr) {
        return false;
    }
    bool hit = false;
    player::forEachInDrawOrder(*scene, [&](const engine::Node& n, int) {
        if (hit || !player::isShown(n)) {
            return;
        }
        const std::string image = player::imageOf(n);
        for (const std::string& part : avoid) {
            if (image.find(part) != std::string::npos && player::screenBox(n).containsPoint(p)) {
                hit = true;
                return;
            }
        }
    });
    return hit;
}

// Picks the centre of a random shown sprite or menu item. False, with `at` untouched, when there
// is no scene or no node fits; callers then choose a point of their own or wait.
bool Monkey::someNode(player::Driver& d, engine::Vec2* at, bool lured) {
    const engine::Scene* scene = d.scene();
    if (scene == nullptr) {
        return false;
    }
    // Buttons, items and tools are small; backgrounds and characters are not. Mostly the small.
    const bool small = lured || pick(0, 3) != 0;
    // Lures come first to last in the order given: mostly the first one shown is taken.
    const bool firstLure = lured && pick(0, 3) != 0;
    // The index of the first lure found in the name; lures_.size() means none.
    const auto lureOf = [this](const std::string& image) {
        for (size_t i = 0; i < lures_.size(); ++i) {
            if (image.find(lures_[i]) != std::string::npos) {
                return i;
            }
        }
        return lures_.size();
    };
    std::vector<engine::Vec2> centres;
    size_t best = lures_.size();
    player::forEachInDrawOrder(*scene, [&](const engine::Node& n, int) {
        const std::string kind = player::kindName(n);
        if ((kind != "sprite" && kind != "menu_item") || !player::isShown(n)) {
            return;
        }
        const std::string image = player::imageOf(n);
        for (const std::string& part : avoid) {
            if (image.find(part) != std::string::npos) {
                return;
            }
        }
        const size_t lure = lured ? lureOf(player::imageOf(n)) : 0;
        // With best at 3, a node of lure 5 is skipped, one of lure 3 joins the list, and one of
        // lure 1 empties the list below and becomes the new best.
        if (lured && (lure == lures_.size() || (firstLure && lure > best))) {
            return;
        }
        const engine::Rect box = player::screenBox(n);
        const engine::Vec2 c(box.minX() + box.size.width / 2, box.minY() + box.size.height / 2);
        // A sixteenth of the screen is 49152 square points: a 200 x 200 box (40000) is small, a
        // 256 x 256 one (65536) is not.
        const bool isSmall = box.size.width * box.size.height < kWidth * kHeight / 16;
        if (box.size.width > 0 && box.size.height > 0 && onScreen(c) && (!small || isSmall)) {
            // Done after the size and position tests, so a better lure that is off the screen does
            // not push out one that can be tapped.
            if (firstLure && lure < best) {
                centres.clear();
                best = lure;
            }
            centres.push_back(c);
        }
    });
    if (centres.empty()) {
        return false;
    }
    *at = centres[pick<size_t>(0, centres.size() - 1)];
    return true;
}

// Starts a run: seeds the engine, varies the host and the store, then launches. Each change is
// both applied and written as a line, and the launch comes last so that the game starts with all
// of them in place.
std::vector<std::string> Monkey::setUp(player::Driver& d) {
    std::vector<std::string> lines = {"seed " + std::to_string(seed_)};
    // The engine gets the same seed as the script line. The monkey's own choices come from rng_,
    // so they do not use up the engine's random numbers.
    engine::seedRandom(seed_);
    const double banner = banners.empty() ? 1.0 : banners[pick<size_t>(0, banners.size() - 1)];
    lines.push_back("host getScaleLevel ()F answer " + text(static_cast<float>(banner)));
    // The value goes through its text form, so the host gets what the script would read: 0.9 as a
    // float is written 0.899999976, and that is the number set.
    d.host().setAnswer("getScaleLevel", "()F", readBack(text(static_cast<float>(banner))));
    static constexpr const char* kMethods[] = {"moreGames",  "callRewardedVideo",
                                               "showFullAd", "displayVideoAds",
                                               "rateUs",     "getScaleLevel"};
    for (const char* method : kMethods) {
        // Each method is absent one time in six.
        if (pick(0, 5) == 0) {
            // Turned into a std::string because == on two char pointers would compare addresses,
            // not text.
            const char* sig = std::string(method) == "getScaleLevel" ? "()F" : "()V";
            lines.push_back(std::string("host ") + method + " " + sig + " absent");
            d.host().setPresent(method, sig, false);
        }
    }
    if (pick(0, 3) == 0) {  // a store from an earlier run: no first-run reset
        lines.push_back("store-int temp 1");
        engine::SettingsStore::getInstance()->setIntegerForKey("temp", 1);
        (void)engine::SettingsStore::getInstance()
            ->flush();  // as the script does: a failure shows in the log
    }
    lines.push_back("launch");
    inputOff_ = false;
    // The lambda runs inside play, before it returns, so capturing locals by reference is fine
    // here and in the actions below.
    return play(std::move(lines), [&] { d.launch(); });
}

// Without a fitting node it taps a random point, so the step still does something.
std::vector<std::string> Monkey::tapNode(player::Driver& d) {
    engine::Vec2 at;
    if (!someNode(d, &at)) {
        at = somewhere(d);
    }
    return play({"tap " + point(at)}, [&] { d.tap(at); });
}

std::vector<std::string> Monkey::tapLure(player::Driver& d) {
    engine::Vec2 at;
    // With input off, someNode is not called and so draws nothing.
    if (!engine::Director::getInstance()->getEventDispatcher()->isEnabled() ||
        !someNode(d, &at, true)) {
        // Nothing to head for yet (input off, buttons still sliding in): a moment for it.
        return play({"wait 0.2"}, [&] { d.wait(readBack("0.2")); });
    }
    // Then a look at what the tap did (panels and pages slide) before heading on.
    const std::string look = text(static_cast<float>(pick(3, 10)) / 10);
    return play({"tap " + point(at), "wait " + look}, [&] {
        d.tap(at);
        d.wait(readBack(look));
    });
}

// Starts on a node if there is one, ends anywhere, and takes 1 to 20 steps.
std::vector<std::string> Monkey::drag(player::Driver& d) {
    engine::Vec2 from;
    if (!someNode(d, &from)) {
        from = somewhere(d);
    }
    const engine::Vec2 to = somewhere(d);
    const int steps = pick(1, 20);
    return play({"drag " + point(from) + " " + point(to) + " " + std::to_string(steps)},
                [&] { d.drag(from, to, steps); });
}

// The first finger rests at a while the second goes down at b, moves to c and lifts; then the
// first lifts. The frames between let the game see the touches one after the other, though the two
// lifts share a frame. The lines and the calls must list the same events in the same order.
std::vector<std::string> Monkey::twoFingers(player::Driver& d) {
    const engine::Vec2 a = somewhere(d);
    engine::Vec2 b;
    if (!someNode(d, &b)) {
        b = somewhere(d);
    }
    const engine::Vec2 c = somewhere(d);
    return play(
        {"down 0 " + point(a), "frames 1", "down 1 " + point(b), "frames 1", "move 1 " + point(c),
         "frames 1", "up 1 " + point(c), "up 0 " + point(a), "frames 1"},
        [&] {
            d.touchDown(0, a);
            d.frames(1);
            d.touchDown(1, b);
            d.frames(1);
            d.touchMove(1, c);
            d.frames(1);
            d.touchUp(1, c);
            d.touchUp(0, a);
            d.frames(1);
        });
}

// From inside the area it goes to a random screen of it, possibly the current one; from outside,
// to the first. The area needs at least one screen.
std::vector<std::string> Monkey::travel(player::Driver& d) {
    const std::string now = d.sceneName();
    const bool inArea =
        std::find(area_.screens.begin(), area_.screens.end(), now) != area_.screens.end();
    const std::string& to =
        inArea ? area_.screens[pick<size_t>(0, area_.screens.size() - 1)] : area_.screens.front();
    return play({"goto " + to}, [&] { d.gotoScreen(to); });
}

std::vector<std::string> Monkey::step(player::Driver& d) {
    // Read before the action is chosen, because play uses it to decide on --force; the action
    // itself may switch input on or off.
    inputOff_ = !engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    return act(d);
}

std::vector<std::string> Monkey::act(player::Driver& d) {
    // Away from the area (the back key leaves an activity): mostly go back to it.
    const std::string now = d.sceneName();
    // Half the time it heads straight back; otherwise the weighted choice below is made, which can
    // also travel.
    if (std::find(area_.screens.begin(), area_.screens.end(), now) == area_.screens.end() &&
        pick(0, 1) == 0) {
        return travel(d);
    }
    const Weights& w = weights_;
    const int total = w.tapNode + w.tapPoint + w.drag + w.twoFingers + w.back + w.lifecycle +
                      w.reward + w.rewardThread + w.wait + w.travel + w.lure;
    // A number from 0 to total - 1 is counted down by one weight after another, and the action
    // that takes it below zero is chosen. With a lure weight of 12 and a tapNode weight of 5, r =
    // 14 leaves 2 after the lure and -3 after tapNode, so a node is tapped. A weight of 0 is not
    // chosen, as r is still 0 or more when its turn comes. The total must be at least 1.
    int r = pick(0, total - 1);
    const auto take = [&r](int weight) {
        r -= weight;
        return r < 0;
    };
    if (take(w.lure)) {
        return tapLure(d);
    }
    if (take(w.tapNode)) {
        return tapNode(d);
    }
    if (take(w.tapPoint)) {
        const engine::Vec2 at = somewhere(d);
        return play({"tap " + point(at)}, [&] { d.tap(at); });
    }
    if (take(w.drag)) {
        return drag(d);
    }
    if (take(w.twoFingers)) {
        return twoFingers(d);
    }
    if (take(w.back)) {
        return play({"back"}, [&] { d.back(); });
    }
    if (take(w.lifecycle)) {
        // From 0 to 2 seconds in the background, in tenths.
        const std::string away = text(static_cast<float>(pick(0, 20)) / 10);
        return play({"background", "wait " + away, "foreground"}, [&] {
            d.background();
            d.wait(readBack(away));
            d.foreground();
        });
    }
    if (take(w.reward)) {
        return play({"reward"}, [&] { d.reward(false); });
    }
    if (take(w.rewardThread)) {
        return play({"reward thread"}, [&] { d.reward(true); });
    }
    if (take(w.wait)) {
        // From 0.01 to 3 seconds.
        const std::string s = text(static_cast<float>(pick(1, 300)) / 100);
        return play({"wait " + s}, [&] { d.wait(readBack(s)); });
    }
    // What is left over is the travel weight, so a new weight must be added both to the total and
    // as a take above.
    return travel(d);
}

// Writes just the limits that differ from the defaults, in the words parseLimits reads. With
// default limits the line is the bare command.
std::string rulesLine(const Limits& limits) {
    const Limits defaults;
    std::string line = "check-rules";
    if (limits.maxNodes != defaults.maxNodes) {
        line += " max-nodes=" + std::to_string(limits.maxNodes);
    }
    if (limits.maxGrowth != defaults.maxGrowth) {
        line += " max-growth=" + std::to_string(limits.maxGrowth);
    }
    if (limits.maxInputOffSeconds != defaults.maxInputOffSeconds) {
        line += " input-off=" + numberText(limits.maxInputOffSeconds);
    }
    return line;
}

// Reads words such as max-nodes=500 on top of the defaults. `out` is set once all the words are
// accepted; on an error it keeps its old value.
bool parseLimits(const std::vector<std::string>& words, Limits* out, std::string* error) {
    Limits limits;
    std::set<std::string> seen;
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        // Without '=' the whole word is the key and the value is empty, so "max-nodes" is told
        // that it needs a value.
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (key != "max-nodes" && key != "max-growth" && key != "input-off") {
            *error = "expected max-nodes=N, max-growth=N or input-off=SECONDS, not '" + word + "'";
            return false;
        }
        if (value.empty()) {
            *error = key;
            *error += " needs a value (" + key + "=...)";
            return false;
        }
        if (!seen.insert(key).second) {
            *error = key + " is given twice";
            return false;
        }
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        const bool whole = key != "input-off";
        // `end` must reach the end of the value, which refuses "12x"; isfinite refuses "inf" and
        // "nan". "2.5" is fine for input-off but not for a node count, while "1e3" counts as 1000.
        // The upper bound keeps the casts to size_t below in range.
        if (end != value.c_str() + value.size() || !std::isfinite(v) || v < 0 ||
            (whole && (v != std::floor(v) || v < 1 || v > 1e9)) || (!whole && v > 3600)) {
            *error = key;
            *error += " '" + value + "' is not ";
            *error += whole ? "a whole number from 1 to 1000000000"
                            : "a number of seconds from 0 to 3600";
            return false;
        }
        if (key == "max-nodes") {
            limits.maxNodes = static_cast<size_t>(v);
        } else if (key == "max-growth") {
            limits.maxGrowth = static_cast<size_t>(v);
        } else {
            limits.maxInputOffSeconds = v;
        }
    }
    *out = limits;
    return true;
}

Invariants::Invariants(const Limits& limits) : limits_(limits) {
    for (const gs::Unlock& u : gs::kUnlocks) {
        // The flags as they stand now are the first values to compare with. The order is that of
        // gs::kUnlocks, as check uses one index for both.
        flags_.push_back(*u.flag);
    }
}

void Invariants::fail(player::Driver& d, const std::string& what) {
    // Later failures are dropped, so the result names the first broken rule. ruleOf looks for the
    // "): " written here to find where the rule starts.
    if (failure_.empty()) {
        failure_ =
            "frame " + std::to_string(d.frame()) + " (t " + std::to_string(d.time()) + "): " + what;
    }
}

// Compares the saved keys with those of the previous check. On the first check store_ has nothing
// to compare with unless it was filled before, so a key seen for the first time is judged by its
// type and range.
void Invariants::checkStore(player::Driver& d) {
    static const std::set<std::string> kInts = {"temp", "temp2", "chack_lock_level",
                                                "set_language"};
    std::set<std::string> bools;
    for (const gs::Unlock& u : gs::kUnlocks) {
        bools.insert(u.key);
    }
    using Type = engine::SettingsStore::Value::Type;
    const auto& now = engine::SettingsStore::getInstance()->values();
    for (const auto& [key, before] : store_) {
        if (now.count(key) == 0) {
            fail(d, "saved key " + key + " is gone");
        }
    }
    for (const auto& [key, v] : now) {
        const auto old = store_.find(key);
        const bool had = old != store_.end();
        if (bools.count(key) != 0) {
            if (v.type != Type::Bool) {
                fail(d, "unlock key " + key + " is not a boolean");
            } else if (had && old->second.boolValue && !v.boolValue) {
                fail(d, "unlock key " + key + " was taken back");
            }
        } else if (kInts.count(key) != 0) {
            // A new key counts as coming from 0. So chack_lock_level may go from 0 to 2, but not
            // to 1 or from 2 to 0; temp and temp2 may go from 0 to 1 and stay there; set_language
            // may move either way within 1 to 11.
            const int was = had ? old->second.intValue : 0;
            const int is = v.intValue;
            const bool ok = v.type == Type::Int &&
                            (key == "set_language"       ? (is >= 1 && is <= 11)
                             : key == "chack_lock_level" ? ((is == 0 || is == 2) && is >= was)
                                                         : ((is == 0 || is == 1) && is >= was));
            if (!ok) {
                fail(d, "saved key " + key + " went from " + std::to_string(was) + " to " +
                            std::to_string(is));
            }
        } else {
            fail(d, "unknown saved key " + key);
        }
    }
    // Updated even after a failure, so the next check compares with the latest values.
    store_ = now;
}

// Meant to run once a frame, as replay hooks it up: it counts frames and measures changes since
// the last call.
void Invariants::check(player::Driver& d) {
    ++frames_;
    const engine::Scene* scene = d.scene();
    const auto& classes = screenClasses();
    if (scene == nullptr ||
        std::find(classes.begin(), classes.end(), d.sceneName()) == classes.end()) {
        fail(d, "the running scene is not one of the game's screens: '" + d.sceneName() + "'");
        // The checks below need a scene, so this one ends here.
        return;
    }
    checkStore(d);
    for (size_t i = 0; i < gs::kUnlocks.size(); ++i) {
        const int32_t f = *gs::kUnlocks[i].flag;
        // A flag may stay at 0 or 1 or go from 0 to 1.
        if ((f != 0 && f != 1) || f < flags_[i]) {
            fail(d, std::string("unlock flag of ") + gs::kUnlocks[i].key + " went from " +
                        std::to_string(flags_[i]) + " to " + std::to_string(f));
        }
        flags_[i] = f;
    }
    if (!engine::Director::getInstance()->getEventDispatcher()->isEnabled()) {
        // A negative value means input was on at the last check. With a limit of 10 seconds and
        // input off since t 5, t 15 still passes and t 15.1 fails; the 1e-6 absorbs rounding in
        // the clock.
        if (inputOffSince_ < 0) {
            inputOffSince_ = d.time();
        } else if (d.time() - inputOffSince_ > limits_.maxInputOffSeconds + 1e-6) {
            fail(d, "input has been off since t " + std::to_string(inputOffSince_));
        }
    } else {
        inputOffSince_ = -1;
    }
    size_t nodes = 0;
    player::forEachInDrawOrder(*scene, [&nodes](const engine::Node&, int) { ++nodes; });
    maxNodes_ = std::max(maxNodes_, nodes);
    if (nodes > limits_.maxNodes) {
        fail(d, "the scene holds " + std::to_string(nodes) + " nodes");
    }
    // Each visit's scene is marked with a tag of its own on its first frame: two scenes
    // replaced with no frame between can leave the next one at an earlier one's address.
    if (scene->getTag() != visitTag_) {
        visitTag_ = ++visits_ + kFirstVisitTag;
        // Set through the driver because `scene` is a pointer to const.
        d.scene()->setTag(visitTag_);
        visitBase_ = nodes;
        visitStart_ = d.time();
    }
    longestVisit_ = std::max(longestVisit_, d.time() - visitStart_);
    // The counts are unsigned: 40 nodes on a base of 50 must give 0, not wrap around to a huge
    // number.
    const size_t growth = nodes > visitBase_ ? nodes - visitBase_ : 0;
    maxGrowth_ = std::max(maxGrowth_, growth);
    if (growth > limits_.maxGrowth) {
        fail(d, d.sceneName() + " has grown by " + std::to_string(growth) + " nodes since t " +
                    std::to_string(visitStart_));
    }
    // A check added by the caller; an empty answer means that it holds.
    if (extra) {
        const std::string why = extra(d);
        if (!why.empty()) {
            fail(d, why);
        }
    }
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

// Runs the lines as a script and returns the first broken rule, or "" if none broke. Problems with
// the script itself start with "the script", which shrink uses to tell them from broken rules,
// whose text starts with "frame".
std::string replay(const std::vector<std::string>& lines, const std::string& folder,
                   const std::function<void(Invariants&)>& configure) {
    std::error_code ec;
    // Whatever the folder held is deleted first, so it must be one kept for replays.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const player::ParseResult parsed = player::parseScript(joinLines(lines), "soak.txt");
    if (!parsed.ok()) {
        return "the script does not parse: " + parsed.errors.front();
    }
    player::Options options;
    options.outDir = folder;
    options.tracePath = "/dev/null";
    Invariants invariants;
    if (configure) {
        configure(invariants);
    }
    player::RunHooks hooks;
    hooks.frame = [&invariants](player::Driver& d) { invariants.check(d); };
    const player::RunResult r = player::runScript(parsed.script, options, hooks);
    // Status 1, a failed command or wait, is not reported here: what counts is whether a rule
    // broke.
    if (r.exitCode == 2) {
        return "the script cannot run: " + r.error;
    }
    return invariants.failure();
}

// Strips the frame and time and turns each number into '#', so that the same rule broken at
// another moment compares equal. "frame 120 (t 2.000000): the scene holds 912 nodes" becomes "the
// scene holds # nodes".
std::string ruleOf(const std::string& failure) {
    const size_t colon = failure.find("): ");
    const std::string what = colon == std::string::npos ? failure : failure.substr(colon + 3);
    std::string out;
    for (size_t i = 0; i < what.size();) {
        if (what[i] >= '0' && what[i] <= '9') {
            while (i < what.size() && ((what[i] >= '0' && what[i] <= '9') || what[i] == '.')) {
                ++i;
            }
            out += '#';
        } else {
            out += what[i++];
        }
    }
    return out;
}

// Shrinks with real replays, each of which empties `folder` again.
std::vector<std::string> shrink(std::vector<std::string> lines, const std::string& folder,
                                const std::function<void(Invariants&)>& configure, int maxReplays) {
    return shrink(
        std::move(lines),
        [&](const std::vector<std::string>& candidate) {
            return replay(candidate, folder, configure);
        },
        maxReplays);
}

std::vector<std::string> shrink(std::vector<std::string> lines, const Replayer& replayer,
                                int maxReplays) {
    // A shorter script must break the same rule as the whole one: a tight bound broken by
    // something else at launch is not what is being looked for.
    const std::string whole = replayer(lines);
    // Nothing to shrink when the full script breaks no rule or cannot run; it is returned
    // unchanged.
    if (whole.empty() || whole.rfind("the script", 0) == 0) {
        return lines;
    }
    const std::string rule = ruleOf(whole);
    // The replay of the full script counts towards maxReplays too.
    int replays = 1;
    const auto stillFails = [&](const std::vector<std::string>& candidate) {
        ++replays;
        const std::string why = replayer(candidate);
        return !why.empty() && why.rfind("the script", 0) != 0 && ruleOf(why) == rule;
    };
    // Large pieces go first: eight lines are tried in pieces of 4, then 2, then 1, if nothing can
    // be removed. A size is repeated as long as a pass removes something, since one removal can
    // make another possible.
    size_t chunk = std::max<size_t>(1, lines.size() / 2);
    while (replays < maxReplays) {
        bool removed = false;
        for (size_t start = 0; start < lines.size() && replays < maxReplays;) {
            std::vector<std::string> candidate = lines;
            const size_t end = std::min(lines.size(), start + chunk);
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                            candidate.begin() + static_cast<std::ptrdiff_t>(end));
            // `lines` is replaced just when the shorter script breaks the same rule, so the result
            // still shows the failure even if the replays run out.
            if (!candidate.empty() && stillFails(candidate)) {
                lines = std::move(candidate);
                removed = true;
            } else {
                // Moved on after a failed try alone: after a removal the following lines have slid
                // into this position.
                start += chunk;
            }
        }
        if (!removed) {
            // A full pass of single lines removed nothing, so no line can be dropped by itself.
            if (chunk == 1) {
                break;
            }
            chunk = std::max<size_t>(1, chunk / 2);
        }
    }
    return lines;
}

}  // namespace player::monkey
