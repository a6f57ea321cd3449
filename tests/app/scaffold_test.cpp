// The screen scaffold on a probe screen: the banner-scale chain, the touch-y correction, the back
// key, the common opening, the input pause and the celebration.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/celebration.h"
#include "app/screen.h"
#include "app_fixture.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "tests/support/test_names.h"

namespace app_test {
namespace {

// A screen of any scaffold row with every piece wired in the usual order; it records the
// corrected location of every touch it is offered.
class ProbeScreen : public Screen {
public:
    // The name picks the scaffold row, so one class can stand for each screen under test; a name
    // with no row makes init() fail.
    explicit ProbeScreen(const char* screenClass) : Screen(screenClass) {}
    bool init() override {
        if (!Screen::init()) {
            return false;
        }
        // These four calls are made for all rows, and the row decides what each one does.
        // LanguageSelection, for instance, gets here and still receives no touches, which is what
        // the tests of missing wiring rely on.
        commonOpening();
        startBannerChain();
        wireTouch();
        wireBackKey();
        return true;
    }
    // The location is recorded before the base class handles the touch, so the record shows what
    // arrived whatever Screen then does with it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override {
        began.push_back(correctedLocation(touch));
        return Screen::onTouchBegan(touch, event);
    }
    float designFactorX() const { return factor_x; }
    float designFactorY() const { return factor_y; }
    float windowHeight() const { return H; }

    // Corrected locations in order of arrival. Its size doubles as a count of the touches that got
    // through, so an empty list means the touch was dropped or never wired.
    std::vector<engine::Vec2> began;
};

// Builds a ProbeScreen as the running scene and drives it with synthetic touches and keys. Time
// moves on only through frames(), so a test can tie an effect to an exact frame.
class ScaffoldTest : public AppTest {
protected:
    // Returns a borrowed pointer: the scene owns the screen and the director owns the scene, so
    // the pointer must not be used once the scene has been replaced. A failed init() records a
    // test failure and gives null, which callers that go on to use the screen have to check.
    ProbeScreen* show(const char* screenClass) {
        auto screen = std::make_unique<ProbeScreen>(screenClass);
        if (!screen->init()) {
            ADD_FAILURE() << screenClass << " did not build";
            return nullptr;
        }
        auto scene = engine::Scene::create();
        ProbeScreen* raw = scene->add(std::move(screen));
        engine::Director::getInstance()->runWithScene(std::move(scene));
        return raw;
    }
    static engine::EventDispatcher* dispatcher() {
        return engine::Director::getInstance()->getEventDispatcher();
    }
    // Points are given in the same coordinates the tests expect back and are converted first,
    // because the dispatcher takes UI coordinates.
    static void touch(engine::TouchPhase phase, engine::Vec2 p) {
        dispatcher()->dispatchTouch(phase, 0, engine::Director::getInstance()->convertToUI(p));
    }
    // Press and release follow each other with no frame between them, so a test that expects one
    // log line also proves that the pair counts as a single back action.
    static void backKey() {
        dispatcher()->dispatchKey(engine::KeyCode::Back, true);
        dispatcher()->dispatchKey(engine::KeyCode::Back, false);
    }
    // Frames at which `text` was logged.
    std::vector<uint64_t> framesOf(const std::string& text) const {
        // Holds one entry per occurrence. Comparing the result with a one-element list therefore
        // checks both the frame and that the line was logged just once.
        std::vector<uint64_t> at;
        for (const LogLine& l : logs()) {
            if (l.text == text) {
                at.push_back(l.frame);
            }
        }
        return at;
    }
    // Names the layer of the running scene, or gives an empty string when there is none, so a
    // comparison with a class name fails cleanly instead of crashing.
    static std::string running() {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        return scene != nullptr ? scene->layerName() : "";
    }
};

// ---- banner-scale chain -----------------------------------------------------------------------

struct ChainCase {
    // One row of expected timing, counted in frames of 1/60 s from the build of the screen.
    const char* screenClass;
    uint64_t firstQueryFrame;  // D after the build, then one frame for the chain's start
    int scaleFrames;           // frames of the scale action of duration T
};

class BannerChainTest : public ScaffoldTest, public ::testing::WithParamInterface<ChainCase> {};

// Follows the whole chain for one screen: query, two follow-up steps one frame apart, then the
// scale action. With a first query at frame 301 the log lines fall on frames 301, 301, 302 and
// 303.
TEST_P(BannerChainTest, HostAnsweringPointNineSqueezesTheScreenTowardsItsTop) {
    const ChainCase& c = GetParam();
    // The answer has to be in place before frames run, since most rows ask as early as frame 2.
    host_->setAnswer("getScaleLevel", "()F", 0.9);
    ProbeScreen* screen = show(c.screenClass);
    ASSERT_NE(screen, nullptr);

    // Stops on the last frame before the query: 1 frame for most screens, 300 for Loading_Screen.
    // The next three frames then cover the query and both steps after it.
    frames(static_cast<int>(c.firstQueryFrame) - 1);
    EXPECT_EQ(host_->countCalls("getScaleLevel"), 0u) << "no query before the delay";
    frames(3);
    const uint64_t q = c.firstQueryFrame;
    // The braces make a list holding the single value q, not a list of q elements.
    EXPECT_EQ(framesOf("Get Scale Height 0.900000"), std::vector<uint64_t>{q});
    EXPECT_EQ(framesOf("continues call= 0.900000"), std::vector<uint64_t>{q});
    EXPECT_EQ(framesOf("not zero call= 0.900000"), std::vector<uint64_t>{q + 1});
    EXPECT_EQ(framesOf("quillan_VIEW_SCALE= 0.900000"), std::vector<uint64_t>{q + 2});
    EXPECT_EQ(host_->countCalls("getScaleLevel"), 1u);

    // The scale action runs for T, from the frame after it was started.
    if (c.scaleFrames > 1) {
        // The action was started on frame q + 2. With 30 scale frames, 29 more leave it one short
        // of its end, so the scale must lie strictly between 1 and 0.9; the next frame finishes
        // it.
        frames(c.scaleFrames - 1);
        EXPECT_LT(screen->getScaleY(), 1.0f);
        EXPECT_GT(screen->getScaleY(), 0.9f);
        frames(1);
    } else {
        // With a length of one frame there is no state in between to look at; the first frame
        // after the start already lands on the final scale.
        frames(1);
    }
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(screen->getScaleX(), 1.0f);
    // The top edge stays; the free strip is at the bottom.
    const engine::Rect box = screen->getBoundingBox();
    // The anchor is at the top, so the height of 1024 * 0.9 = 921.6 hangs from y = 1024 and the
    // lower edge rises to 1024 - 921.6 = 102.4.
    EXPECT_NEAR(box.maxY(), 1024.0f, 1e-3);
    EXPECT_NEAR(box.minY(), 102.4f, 1e-3);

    // Two more seconds show that an answer other than 1 ends the polling and that the scale step
    // does not run again.
    frames(120);
    EXPECT_EQ(host_->countCalls("getScaleLevel"), 1u) << "the chain is done";
    EXPECT_EQ(framesOf("quillan_VIEW_SCALE= 0.900000").size(), 1u);
}

// Loading_Screen waits 300 frames (5 s) plus the starting frame and scales over 1 s, HelloWorld
// over 0.5 s. The other rows start at frame 2 and scale within one frame.
INSTANTIATE_TEST_SUITE_P(
    Screens, BannerChainTest,
    ::testing::Values(ChainCase{"HelloWorld", 2, 30}, ChainCase{"Loading_Screen", 301, 60},
                      ChainCase{"level_screen", 2, 1}, ChainCase{"spa_screen_playarea", 2, 1},
                      ChainCase{"Rate_Us_Popup_screen", 2, 1}, ChainCase{"LanguageSelection", 2, 1},
                      ChainCase{"Makeup_screen_playarea", 2, 1},
                      ChainCase{"Dressup_playarea", 2, 1}),
    [](const ::testing::TestParamInfo<ChainCase>& p) { return std::string(p.param.screenClass); });

// An answer of exactly 1 means there is nothing to shrink yet, so the chain keeps asking. The
// first query comes on frame 2, hence 120 queries in 121 frames.
TEST_F(ScaffoldTest, HostAnsweringOneIsQueriedEveryFrameAndNothingShrinks) {
    host_->setAnswer("getScaleLevel", "()F", 1.0);
    ProbeScreen* screen = show("HelloWorld");
    frames(121);
    EXPECT_EQ(host_->countCalls("getScaleLevel"), 120u);
    EXPECT_EQ(countLog("Get Scale Height 1.000000"), 120u);
    EXPECT_EQ(countLog("continues call= 1.000000"), 120u);
    EXPECT_EQ(countLog("not zero call= 1.000000"), 0u);
    EXPECT_EQ(screen->getScaleY(), 1.0f);
    touch(engine::TouchPhase::Began, {300, 600});
    ASSERT_EQ(screen->began.size(), 1u);
    EXPECT_EQ(screen->began[0].y, 600.0f) << "no correction without a banner scale";
}

TEST_F(ScaffoldTest, MissingScaleMethodIsSkippedEveryFrameWithoutAnAnswer) {
    // The lookup of the host method now fails. The attempt is still recorded, with found false,
    // which is how the test counts the retries: frames 2 to 61 make 60.
    host_->setPresent("getScaleLevel", "()F", false);
    ProbeScreen* screen = show("level_screen");
    frames(61);
    const auto calls = host_->calls();
    ASSERT_EQ(calls.size(), 60u);
    for (const auto& call : calls) {
        EXPECT_FALSE(call.found);
    }
    // The polling step still logs on each of these frames, with the scale at its starting value of
    // 1, while the line that reports a host answer must not appear.
    EXPECT_EQ(countLog("continues call= 1.000000"), 60u);
    for (const std::string& text : logTexts()) {
        // rfind with position 0 tests for a prefix; npos means the line does not start with that
        // text.
        EXPECT_EQ(text.rfind("Get Scale Height", 0), std::string::npos) << text;
    }
    EXPECT_EQ(gs::scale_view, 1.0f);
    EXPECT_EQ(screen->getScaleY(), 1.0f);
}

// The scale is a game global that outlives a screen. Once it is known the query is skipped, so the
// two remaining steps fall on frames 2 and 3, one frame earlier than after a query on frame 2.
TEST_F(ScaffoldTest, ALaterScreenShrinksOnItsFirstFramesWithoutAskingTheHost) {
    gs::scale_view = 0.9f;
    ProbeScreen* screen = show("Makeup_screen_playarea");
    frames(4);
    EXPECT_EQ(host_->countCalls("getScaleLevel"), 0u);
    EXPECT_EQ(framesOf("not zero call= 0.900000"), std::vector<uint64_t>{2});
    EXPECT_EQ(framesOf("quillan_VIEW_SCALE= 0.900000"), std::vector<uint64_t>{3});
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
}

TEST_F(ScaffoldTest, ViewScaleWaitsWhileTheScreenIsScaledBySomethingElse) {
    gs::scale_view = 0.9f;
    ProbeScreen* screen = show("level_screen");
    // A vertical scale other than 1 holds the last step back. It stays scheduled and tries again
    // instead of giving up or overwriting the scale that is there.
    screen->setScaleY(0.5f);
    frames(10);
    EXPECT_EQ(countLog("quillan_VIEW_SCALE= 0.900000"), 0u);
    EXPECT_TRUE(screen->isScheduled("view_scale"));
    // Back at 1, the first frame logs and starts the action and the second one completes it. The
    // step has also taken itself off the schedule, so it cannot shrink the screen twice.
    screen->setScaleY(1.0f);
    frames(2);
    EXPECT_EQ(countLog("quillan_VIEW_SCALE= 0.900000"), 1u);
    EXPECT_FALSE(screen->isScheduled("view_scale"));
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
}

TEST_F(ScaffoldTest, ScreenWithoutTheChainNeverAsksTheHost) {
    for (const char* screenClass :
         {"Description_screen", "Setting_Playarea", "Baby_setting_panel"}) {
        SCOPED_TRACE(screenClass);
        // Each class gets its own process and a new host, so host_ has to be read again after this
        // call. The scale is set afterwards because the reset puts the game globals back to their
        // start.
        resetProcess();
        clearLogs();
        gs::scale_view = 0.9f;
        ProbeScreen* screen = show(screenClass);
        ASSERT_NE(screen, nullptr);
        frames(60);
        // The known scale of 0.9 would shrink a screen that had the chain, so an untouched scale
        // together with no calls and no log lines shows that these rows start no part of it.
        EXPECT_TRUE(host_->calls().empty());
        EXPECT_TRUE(logs().empty());
        EXPECT_EQ(screen->getScaleY(), 1.0f);
    }
}

// ---- touch-y correction -------------------------------------------------------------------------

struct CorrectionCase {
    // A touch at y under a given banner scale, and the y the screen must see after correction.
    const char* screenClass;
    float scaleView;
    float y;
    float expectedY;
};

class TouchCorrectionTest : public ScaffoldTest,
                            public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(TouchCorrectionTest, MovesTouchesDownOnlyOnAShrunkScreen) {
    const CorrectionCase& c = GetParam();
    // The correction goes by this global and not by the node's own scale: the touch is sent before
    // any frame has run, while the screen still has its full height.
    gs::scale_view = c.scaleView;
    ProbeScreen* screen = show(c.screenClass);
    touch(engine::TouchPhase::Began, {250, c.y});
    ASSERT_EQ(screen->began.size(), 1u);
    EXPECT_EQ(screen->began[0].x, 250.0f);
    EXPECT_EQ(screen->began[0].y, c.expectedY);
}

// The shift is a fixed distance, 40 on most corrected rows and 30 on spa_screen_playarea, and does
// not depend on how strong the scale is: 0.5 takes 700 to 660 just as 0.9 takes 500 to 460. The
// result is not clamped, so 0 becomes -40. A scale of 1, a y above the bound or a row without
// correction leaves y alone.
INSTANTIATE_TEST_SUITE_P(Touches, TouchCorrectionTest,
                         ::testing::Values(CorrectionCase{"HelloWorld", 0.9f, 1024,
                                                          984},  // the bound is inclusive
                                           CorrectionCase{"HelloWorld", 0.9f, 1025, 1025},
                                           CorrectionCase{"HelloWorld", 0.9f, 500, 460},
                                           CorrectionCase{"HelloWorld", 1.0f, 500, 500},
                                           CorrectionCase{"level_screen", 0.9f, 0, -40},
                                           CorrectionCase{"Dressup_playarea", 0.5f, 700, 660},
                                           CorrectionCase{"Makeup_screen_playarea", 0.9f, 500, 460},
                                           CorrectionCase{"Rate_Us_Popup_screen", 0.9f, 500, 500},
                                           CorrectionCase{"Description_screen", 0.9f, 500, 500},
                                           CorrectionCase{"spa_screen_playarea", 0.9f, 1024, 994},
                                           CorrectionCase{"Loading_Screen", 0.9f, 500, 500}),
                         [](const auto& p) {
                             // Scale and y are part of the name because HelloWorld appears several
                             // times and test names within a suite must be unique.
                             return test_support::testName({p.param.screenClass, "scale",
                                                            test_support::num(p.param.scaleView),
                                                            "y", test_support::num(p.param.y)});
                         });

TEST_F(ScaffoldTest, TouchEndLogsTheLocationInEnginePoints) {
    show("Rate_Us_Popup_screen");
    touch(engine::TouchPhase::Began, {100, 200});
    touch(engine::TouchPhase::Moved, {110, 210});
    touch(engine::TouchPhase::Ended, {120.5f, 220.25f});
    // Comparing the full list also proves that the began and moved phases log nothing. Both
    // coordinates are exact in binary, so the printed digits are exact too.
    EXPECT_EQ(logTexts(), std::vector<std::string>{"x= 120.500000  y = 220.250000"});
}

// ProbeScreen asks for touch wiring on all rows, so the empty record here comes from the row
// itself. The touch end must not log its location either.
TEST_F(ScaffoldTest, ScreenWithoutTouchWiringGetsNoTouches) {
    ProbeScreen* screen = show("LanguageSelection");
    touch(engine::TouchPhase::Began, {100, 200});
    touch(engine::TouchPhase::Ended, {100, 200});
    EXPECT_TRUE(screen->began.empty());
    EXPECT_TRUE(logs().empty());
}

// ---- back key --------------------------------------------------------------------------------

struct BackCase {
    // The expected result of a back press, for a key that the screen may also ignore altogether.
    const char* screenClass;
    const char* exitDialogOrScene;  // "extiDialog", a screen class, or null for nothing
};

class BackKeyTest : public ScaffoldTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKeyTest, DoesTheScreensBackAction) {
    const BackCase& c = GetParam();
    show(c.screenClass);
    // The HelloWorld keypad comes on with frame 60; a shorter wait would make that row look as if
    // it ignored the key.
    frames(60);  // past the main menu's first second
    // Drops the calls and lines of the opening frames, so that what is counted below comes from
    // the key press.
    host_->clearCalls();
    clearLogs();
    backKey();
    // A scene change takes effect on the next step of the director, so running() would still name
    // the old screen without this frame.
    frames(1);
    if (c.exitDialogOrScene == nullptr) {
        EXPECT_EQ(countLog("You pressed back button"), 0u);
        EXPECT_EQ(running(), c.screenClass);
        return;
    }
    EXPECT_EQ(countLog("You pressed back button"), 1u);
    if (std::string(c.exitDialogOrScene) == "extiDialog") {
        EXPECT_EQ(host_->countCalls("extiDialog"), 1u);
        // Asking the host for its dialog must not leave the screen; the other branch checks the
        // opposite, a scene change without a dialog.
        EXPECT_EQ(running(), c.screenClass);
    } else {
        EXPECT_EQ(host_->countCalls("extiDialog"), 0u);
        EXPECT_EQ(running(), c.exitDialogOrScene);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKeyTest,
    ::testing::Values(BackCase{"Loading_Screen", "extiDialog"},
                      BackCase{"HelloWorld", "extiDialog"}, BackCase{"level_screen", "HelloWorld"},
                      BackCase{"Rate_Us_Popup_screen", "HelloWorld"},
                      BackCase{"Description_screen", "HelloWorld"},
                      BackCase{"spa_screen_playarea", "level_screen"},
                      BackCase{"Makeup_screen_playarea", "level_screen"},
                      BackCase{"Dressup_playarea", "level_screen"},
                      BackCase{"LanguageSelection", nullptr}, BackCase{"Setting_Playarea", nullptr},
                      BackCase{"Baby_setting_panel", nullptr}),
    [](const ::testing::TestParamInfo<BackCase>& p) { return std::string(p.param.screenClass); });

TEST_F(ScaffoldTest, MainMenuIgnoresTheBackKeyDuringItsFirstSecond) {
    ProbeScreen* screen = show("HelloWorld");
    // One frame short of a second. The 60th frame switches the keypad on, and the key then acts at
    // once, without a further frame.
    frames(59);
    EXPECT_FALSE(screen->isKeypadEnabled());
    backKey();
    EXPECT_EQ(countLog("You pressed back button"), 0u);
    frames(1);
    EXPECT_TRUE(screen->isKeypadEnabled());
    backKey();
    EXPECT_EQ(countLog("You pressed back button"), 1u);
    EXPECT_EQ(host_->countCalls("extiDialog"), 1u);
}

TEST_F(ScaffoldTest, OtherKeysAreIgnored) {
    show("level_screen");
    // Press and release are both sent, so a handler that reacts to either of them for the wrong
    // key would be caught.
    dispatcher()->dispatchKey(engine::KeyCode::Menu, true);
    dispatcher()->dispatchKey(engine::KeyCode::Menu, false);
    frames(1);
    EXPECT_EQ(countLog("You pressed back button"), 0u);
    EXPECT_EQ(running(), "level_screen");
}

// ---- input pause ----------------------------------------------------------------------------

TEST_F(ScaffoldTest, PauseInputDropsTouchesAndKeysUntilItsDelayEnds) {
    ProbeScreen* screen = show("level_screen");
    // Input goes off at once, before any frame runs. The pause lasts 0.8 * 60 = 48 frames, stepped
    // below as 10 + 37 + 1; the longer second request in between must not move that end.
    screen->pauseInput(0.8);
    EXPECT_FALSE(dispatcher()->isEnabled());
    frames(10);
    screen->pauseInput(5.0);  // a pending pause keeps its deadline
    touch(engine::TouchPhase::Began, {100, 100});
    backKey();
    EXPECT_TRUE(screen->began.empty());
    EXPECT_EQ(countLog("You pressed back button"), 0u);
    frames(37);
    EXPECT_FALSE(dispatcher()->isEnabled());
    frames(1);  // 0.8 s = 48 frames after the first pause
    EXPECT_TRUE(dispatcher()->isEnabled());
    touch(engine::TouchPhase::Began, {100, 100});
    // One touch, not two: what arrived during the pause was dropped and is not delivered late.
    EXPECT_EQ(screen->began.size(), 1u);
}

TEST_F(ScaffoldTest, ARestartingPauseRunsItsWholeLengthUnderItsOwnOneShot) {
    ProbeScreen* screen = show("level_screen");
    // A separate one-shot name gives this pause its own pending end, and restart makes a repeated
    // call replace that end instead of keeping it.
    const Screen::InputPause restart{.oneShot = "settouchenable_true", .restart = true};
    screen->pauseInput(0.8, restart);
    frames(10);
    screen->pauseInput(0.8, restart);  // the first end is cancelled: 0.8 s from here
    frames(47);
    EXPECT_FALSE(dispatcher()->isEnabled());
    frames(1);  // 58 frames after the first pause
    EXPECT_TRUE(dispatcher()->isEnabled());
    // A pause under its own key leaves a pending end under the usual key alone, and the other
    // way round: whichever comes first switches input on.
    screen->pauseInput(0.8);
    frames(10);
    screen->pauseInput(0.8, restart);
    // The usual pause ends at frame 48 and the restarting one, begun 10 frames later, at 58. Input
    // is back on at 10 + 38 = 48, so the earlier end wins although the other is still pending.
    frames(38);
    EXPECT_TRUE(dispatcher()->isEnabled());
}

// ---- celebration --------------------------------------------------------------------------

// Effects the recorder saw, in order.
std::vector<std::string> effectsOf(const Recorder& recorder) {
    std::vector<std::string> out;
    for (const std::string& e : recorder.events()) {
        // The recorder also holds store writes and input changes; the prefix keeps just the
        // sounds.
        if (e.rfind("effect ", 0) == 0) {
            out.push_back(e);
        }
    }
    return out;
}

TEST_F(ScaffoldTest, ACelebrationOfOnePairDrawsNothingLogsNothingAndLeavesInputAlone) {
    ProbeScreen* screen = show("level_screen");
    static constexpr std::array<CelebrationPair, 1> kOne{
        {{.log = nullptr, .sound = "Particle_sound.mp3", .particle = "attrection_star.plist"}}};
    Celebration one(*screen, {.inputPause = 0, .drawOrder = 3, .pairs = kOne});
    // Takes the first number that seed 7 yields. After seeding again and playing, the next number
    // must be that same one; a draw inside play() would have moved the sequence on by one.
    const uint32_t expectedNext = [] {
        engine::seedRandom(7);
        return engine::random32();
    }();
    engine::seedRandom(7);
    clearLogs();
    recorder.clear();
    engine::ParticleSystem* particle = one.play({100, 200}, 1, 1);
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getParent(), screen);
    EXPECT_EQ(particle->getLocalZOrder(), 3);
    // The pick is an index into the pairs, so a celebration with a single pair reports 0.
    EXPECT_EQ(one.lastPick(), 0);
    EXPECT_EQ(engine::random32(), expectedNext);  // no number was drawn
    EXPECT_TRUE(logTexts().empty());
    EXPECT_EQ(effectsOf(recorder), std::vector<std::string>{"effect Particle_sound.mp3 once"});
    // An input pause of 0 means no pause at all, not one that ends on the next frame.
    EXPECT_TRUE(dispatcher()->isEnabled());
}

TEST_F(ScaffoldTest, ACelebrationOfThreePairsPicksByTheDrawAndPausesInput) {
    ProbeScreen* screen = show("level_screen");
    // No pairs are given, so the shared kCelebrationPairs are used, as the lookup below expects.
    Celebration three(*screen, {.inputPause = 1.0, .drawOrder = 25});
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        engine::seedRandom(seed);
        // Looks ahead at the draw, then seeds again so that play() gets the same number. A draw of
        // 7, for example, gives 7 % 3 = 1, the second pair.
        const int expected = static_cast<int>(engine::random32() % 3);
        engine::seedRandom(seed);
        clearLogs();
        recorder.clear();
        three.play({100, 200}, 1, 1);
        EXPECT_EQ(three.lastPick(), expected);
        const CelebrationPair& pair = kCelebrationPairs[static_cast<size_t>(expected)];
        EXPECT_EQ(countLog(pair.log), 1u);
        EXPECT_EQ(effectsOf(recorder),
                  std::vector<std::string>{std::string("effect ") + pair.sound + " once"});
        EXPECT_FALSE(dispatcher()->isEnabled());
        // The pause of 1.0 s is 60 frames. It has to run out inside the loop, or the next seed
        // would start with input still off and a pending end.
        frames(60);
        EXPECT_TRUE(dispatcher()->isEnabled());
    }
}

// A pause still running when the scene is replaced: the next screen switches input on at build
// only on some rows, so the leaving screen must not take its pending re-enable with it.
struct LeaveCase {
    // The screen that pauses input, and the one that takes over before the pause is due to end.
    const char* from;
    const char* to;
};

class PauseAcrossReplacementTest : public ScaffoldTest,
                                   public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseAcrossReplacementTest, InputComesBackOnWhenThePausingScreenLeaves) {
    const LeaveCase& c = GetParam();
    ProbeScreen* from = show(c.from);
    ASSERT_NE(from, nullptr);
    // The pause would end after 48 frames; the scene is replaced after 30, with 18 still to go.
    from->pauseInput(0.8);
    frames(30);  // 0.5 s: the replacement comes before the pause would have ended
    auto next = std::make_unique<ProbeScreen>(c.to);
    ASSERT_TRUE(next->init());
    // Guards the test itself: if the new screen switched input on while being built, the check
    // further down would pass without the leaving screen doing anything.
    ASSERT_FALSE(dispatcher()->isEnabled()) << c.to << " switches input on at build";
    auto scene = engine::Scene::create();
    ProbeScreen* to = scene->add(std::move(next));
    engine::Director::getInstance()->replaceScene(std::move(scene));
    frames(1);
    ASSERT_EQ(running(), c.to);
    // Input is on after the replacement frame, well before the original deadline, so the leaving
    // screen ends its pause on the way out instead of losing it with its scheduler entries.
    EXPECT_TRUE(dispatcher()->isEnabled());
    touch(engine::TouchPhase::Began, {100, 100});
    EXPECT_EQ(to->began.size(), 1u);
    // Runs past the old deadline to show that nothing left over from the first screen changes the
    // switch later.
    frames(120);
    EXPECT_TRUE(dispatcher()->isEnabled());
}

// The targets are all rows that leave the input switch alone at build, as the table of OpeningTest
// lists them; another kind of target would fail the guard above.
INSTANTIATE_TEST_SUITE_P(Screens, PauseAcrossReplacementTest,
                         ::testing::Values(LeaveCase{"level_screen", "Makeup_screen_playarea"},
                                           LeaveCase{"level_screen", "Dressup_playarea"},
                                           LeaveCase{"Makeup_screen_playarea", "level_screen"},
                                           LeaveCase{"Dressup_playarea", "level_screen"},
                                           LeaveCase{"spa_screen_playarea", "level_screen"}),
                         [](const ::testing::TestParamInfo<LeaveCase>& p) {
                             return std::string(p.param.from) + "_to_" + p.param.to;
                         });

TEST_F(ScaffoldTest, AScreenLeavingWithInputOnLeavesTheSwitchAlone) {
    show("level_screen");
    // Forgets what building the first screen reported. The target row does not touch the switch at
    // build, so an input event from here on would come from the leaving screen, which has no pause
    // to end.
    recorder.clear();
    engine::Director::getInstance()->replaceScene(makeSceneOf("Makeup_screen_playarea"));
    frames(1);
    ASSERT_EQ(running(), "Makeup_screen_playarea");
    EXPECT_TRUE(dispatcher()->isEnabled());
    for (const std::string& e : recorder.events()) {
        EXPECT_EQ(e.rfind("input", 0), std::string::npos) << e;
    }
}

// ---- common opening --------------------------------------------------------------------------

struct OpeningCase {
    // What commonOpening() must have set for a row by the time the screen is built, before any
    // frame has run.
    const char* screenClass;
    bool switchesInputOn;
    bool keypadAtBuild;
    bool anchorTop;
};

class OpeningTest : public ScaffoldTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTest, SetsWhatTheScreenRowSays) {
    const OpeningCase& c = GetParam();
    // Input starts switched off, so finding it on afterwards can only be the work of the opening.
    dispatcher()->setEnabled(false);
    ProbeScreen* screen = show(c.screenClass);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dispatcher()->isEnabled(), c.switchesInputOn);
    EXPECT_EQ(screen->isKeypadEnabled(), c.keypadAtBuild);
    const engine::Vec2 anchor = screen->getAnchorPoint();
    // A top anchor is what keeps the upper edge in place when the banner chain shrinks the height.
    // The rows that stay at the centre are the three that have no chain.
    EXPECT_EQ(anchor.y, c.anchorTop ? 1.0f : 0.5f);
    EXPECT_EQ(anchor.x, 0.5f);
    EXPECT_EQ(screen->getName(), c.screenClass);
    EXPECT_EQ(screen->windowHeight(), 1024.0f);
    EXPECT_EQ(screen->designFactorX(), 1.0f);
    EXPECT_EQ(screen->designFactorY(), 1.0f);
}

// HelloWorld has no keypad at build because its back key comes on a second later;
// LanguageSelection and the two setting rows have none because they take no back key.
INSTANTIATE_TEST_SUITE_P(Screens, OpeningTest,
                         ::testing::Values(OpeningCase{"Loading_Screen", true, true, true},
                                           OpeningCase{"HelloWorld", false, false, true},
                                           OpeningCase{"level_screen", false, true, true},
                                           OpeningCase{"Rate_Us_Popup_screen", true, true, true},
                                           OpeningCase{"Description_screen", true, true, false},
                                           OpeningCase{"LanguageSelection", true, false, true},
                                           OpeningCase{"Setting_Playarea", false, false, false},
                                           OpeningCase{"Baby_setting_panel", false, false, false},
                                           OpeningCase{"spa_screen_playarea", true, true, true},
                                           OpeningCase{"Makeup_screen_playarea", false, true, true},
                                           OpeningCase{"Dressup_playarea", false, true, true}),
                         [](const ::testing::TestParamInfo<OpeningCase>& p) {
                             return std::string(p.param.screenClass);
                         });

TEST_F(ScaffoldTest, DesignFactorsFollowTheWindow) {
    auto view = engine::GLView::create("test");
    // Half the usual width of 768 and twice the usual height of 1024, so that a mix-up of the two
    // factors would show: 384 / 768 = 0.5 and 2048 / 1024 = 2.
    view->setDesignResolutionSize(384, 2048, engine::ResolutionPolicy::ExactFit);
    engine::Director::getInstance()->setOpenGLView(std::move(view));
    gs::scale_view = 0.9f;
    ProbeScreen* screen = show("HelloWorld");
    EXPECT_EQ(screen->designFactorX(), 0.5f);
    EXPECT_EQ(screen->designFactorY(), 2.0f);
    touch(engine::TouchPhase::Began, {100, 2048});  // the bound is 1024 * factor_y
    ASSERT_EQ(screen->began.size(), 1u);
    // The shift grows with the vertical factor just as the bound does: 40 * 2 = 80, which gives
    // 1968.
    EXPECT_EQ(screen->began[0].y, 2048.0f - 80.0f);
}

// ---- classes ---------------------------------------------------------------------------------

TEST_F(ScaffoldTest, AClassWithoutAScaffoldRowBuildsNoScreen) {
    struct Stray : Screen {
        Stray() : Screen("NoSuchScreen") {}
    };
    // The failed init() reaches the caller as a null pointer, so no half-built screen is handed
    // out.
    EXPECT_EQ(Screen::create<Stray>(), nullptr);
    // A failed lookup yields a row with an empty name rather than an error, and a null name is
    // accepted and treated the same way.
    EXPECT_EQ(std::string(screenRowNamed("NoSuchScreen").name), "");
    EXPECT_EQ(std::string(screenRowNamed(nullptr).name), "");
    // A subclass that passes no class name at all must fail just like one with an unknown name.
    struct Unlisted : Screen {};
    EXPECT_EQ(Screen::create<Unlisted>(), nullptr);
}

TEST_F(ScaffoldTest, EveryScreenClassHasAScaffoldRow) {
    for (const std::string& name : screenClasses()) {
        // Unknown names give an empty row, so comparing the name proves that the lookup found the
        // right one.
        EXPECT_EQ(screenRowNamed(name.c_str()).name, name);
        // The row's factory builds a screen that found this very row.
        auto scene = makeSceneOf(name);
        ASSERT_NE(scene, nullptr) << name;
        EXPECT_EQ(scene->layerName(), name);
    }
    // A new screen class has to be counted here, and it needs its own entry in the opening and
    // back key tables, which list these same eleven names by hand.
    EXPECT_EQ(screenClasses().size(), 11u);
}

}  // namespace
}  // namespace app_test
