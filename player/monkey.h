#pragma once
// A seeded random player over the real game, its per-frame invariants and a shrinker of failing
// sessions. The monkey drives the player's driver directly, choosing what to do from the live
// scene, and writes every action down as a line of the player's script language, so that a
// session can be replayed (vellumire run) and shrunk.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "player/driver.h"

namespace player::monkey {

// Where the monkey plays: the screens it may go to (the first is where it starts and returns).
struct Area {
    const char* name;
    std::vector<std::string> screens;
};
// The front screens, each activity, and the screens of the unlock paths (makeup, dress-up, the
// activity selection with its rate gate, the language popup).
const std::vector<Area>& areas();
const Area& areaNamed(const std::string& name);
// Lures towards the unlock paths, most wanted first: the lock markers over locked items and what
// leads to them (the side panel's next page, the category buttons, the next row of the makeup
// down panel), the rate button of the activity selection's popup and the dress-up picture that
// opens it, and the languages.
const std::vector<std::string>& unlockLures();

// How often each kind of action comes (relative weights).
struct Weights {
    int tapNode = 40, tapPoint = 8, drag = 15, twoFingers = 4, back = 4, lifecycle = 2;
    int reward = 5, rewardThread = 5, wait = 8, travel = 3;
    int lure = 0;  // a tap on a shown node whose image is one of the monkey's lures
};
// Random play that stays on a screen long enough to reach its depths (open panels, second pages,
// locked items and their rewards) and heads for the unlock paths now and then.
Weights soakWeights();

class Monkey {
public:
    // `lures`: parts of image names the monkey heads for (taken with the weight `lure`), so that
    // it reaches what random taps find only rarely, such as the locked items. Mostly it taps a
    // node of the first lure on the screen, otherwise a node of any lure.
    Monkey(uint32_t seed, const Area& area, Weights weights = {},
           std::vector<std::string> lures = {});

    // The lines that set up a session before launch (seed, host answers and missing methods, a
    // store from an earlier build), applied to `driver` as a script would.
    std::vector<std::string> setUp(player::Driver& driver);
    // One random action on the live game; returns its script lines. A tap, drag or back key
    // sent while the game's input is off is written with --force, as a script replays it.
    std::vector<std::string> step(player::Driver& driver);

    // The host's banner answers setUp() chooses from (1: no banner). Touches are moved by a fixed
    // amount on a squeezed screen, so taps at what is drawn miss small targets there.
    std::vector<double> banners = {1, 1, 0.9, 0.85};
    // Parts of image names whose nodes the monkey never aims at (taps at random points may
    // still land on them).
    std::vector<std::string> avoid;
    // Called with each action's lines just before the action is played, so that a crash in the
    // middle of one leaves its lines told (setUp()'s lines come before its launch).
    std::function<void(const std::vector<std::string>&)> tell;

private:
    // Tells `lines` (with --force on what goes in while the input is off), then plays them.
    std::vector<std::string> play(std::vector<std::string> lines,
                                  const std::function<void()>& action);
    template <typename T>
    T pick(T lo, T hi);
    std::vector<std::string> act(player::Driver& d);
    std::vector<std::string> tapNode(player::Driver& d);
    std::vector<std::string> drag(player::Driver& d);
    std::vector<std::string> twoFingers(player::Driver& d);
    std::vector<std::string> travel(player::Driver& d);
    std::vector<std::string> tapLure(player::Driver& d);
    // A random point of the screen, off the nodes to avoid.
    engine::Vec2 somewhere(player::Driver& d);
    bool avoids(player::Driver& d, engine::Vec2 p) const;
    // The centre of a random node shown on the screen (with `lured`, one whose image is a lure);
    // false when there is none.
    bool someNode(player::Driver& d, engine::Vec2* at, bool lured = false);

    std::mt19937 rng_;
    uint32_t seed_;
    const Area& area_;
    Weights weights_;
    std::vector<std::string> lures_;
    bool inputOff_ = false;  // at the start of the step being played
};

// The bounds of the rules below; a QA engineer may tighten them (a script says so with its
// "check-rules" line, see rulesLine()).
struct Limits {
    size_t maxNodes = 5000;  // nodes in the running scene
    // A visit may add this many nodes at most, however long it lasts: the bubble rings, the
    // spa's celebrations (one a stage) and the bursts still playing.
    size_t maxGrowth = 64;
    double maxInputOffSeconds = 3;  // seconds the input may stay off
    bool operator==(const Limits&) const = default;
};

// The script line that turns the rules on with these limits ("check-rules" for the defaults).
std::string rulesLine(const Limits& limits);
// Reads the words after "check-rules" ("max-nodes=N", "max-growth=N", "input-off=SECONDS").
// False with a message.
bool parseLimits(const std::vector<std::string>& words, Limits* out, std::string* error);

// The rules every frame of the game must keep. check() records the first broken one.
class Invariants {
public:
    explicit Invariants(const Limits& limits = {});
    void check(player::Driver& driver);
    bool broken() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    size_t maxNodes() const { return maxNodes_; }
    // The most nodes a visit of a screen has added to what it held on its first frame, and
    // the longest visit (simulated seconds).
    size_t maxGrowth() const { return maxGrowth_; }
    double longestVisit() const { return longestVisit_; }
    uint64_t frames() const { return frames_; }
    // An extra rule (tests of the shrinker); returns a message when broken.
    std::function<std::string(player::Driver&)> extra;

    const Limits& limits() const { return limits_; }

private:
    void fail(player::Driver& d, const std::string& what);
    void checkStore(player::Driver& d);

    Limits limits_;
    std::string failure_;
    engine::SettingsStore::Values store_;
    std::vector<int32_t> flags_;
    double inputOffSince_ = -1;
    size_t maxNodes_ = 0;
    size_t maxGrowth_ = 0;
    static constexpr int kFirstVisitTag = 1000000;
    int visits_ = 0;
    int visitTag_ = 0;
    size_t visitBase_ = 0;
    double visitStart_ = 0;
    double longestVisit_ = 0;
    uint64_t frames_ = 0;
};

// Replays `lines` as a script on a fresh store in `folder` with the invariants checked every
// frame (rewards joined before each frame, so the replay is deterministic); the broken rule,
// "" when every frame kept them.
std::string replay(const std::vector<std::string>& lines, const std::string& folder,
                   const std::function<void(Invariants&)>& configure = {});
// The rule a failure names, without where it broke and its numbers: "frame 32 (t 0.5): the
// scene holds 5001 nodes" gives "the scene holds # nodes".
std::string ruleOf(const std::string& failure);
// The shortest script found by removing commands from `lines` while the replay still breaks the
// rule that the whole of `lines` breaks (at most `maxReplays` replays; `lines` unchanged when
// their replay breaks none).
std::vector<std::string> shrink(std::vector<std::string> lines, const std::string& folder,
                                const std::function<void(Invariants&)>& configure = {},
                                int maxReplays = 300);
// The same with replays of one's own (in another process, say): `replay` returns the broken
// rule of a script, "" when it kept them.
using Replayer = std::function<std::string(const std::vector<std::string>& lines)>;
std::vector<std::string> shrink(std::vector<std::string> lines, const Replayer& replay,
                                int maxReplays = 300);

std::string joinLines(const std::vector<std::string>& lines);

}  // namespace player::monkey
