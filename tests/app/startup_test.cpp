// Start-up on fresh and used settings files, and the background / foreground cycle.
#include <fstream>

#include "app_fixture.h"
#include "engine/layer.h"
#include "game/game_application.h"

namespace app_test {
namespace {

// The sixteen unlock keys in the order the first run resets them.
const std::vector<std::string> kResetOrder = {
    "makeuplens",  "makeuplash",   "makeupshadow",   "makeupeyebrow", "makeuphair", "makeuplips",
    "makeupblush", "makeupearing", "makeupneckless", "dress",         "hair",       "braclate",
    "earing",      "neckless",     "prop",           "tail",
};

// Builds the list a first run must write: the temp marker and a flush, then each key of
// kResetOrder set to false with a flush of its own. With sixteen keys that makes 2 + 16 * 2 = 34
// operations. The tests compare whole vectors, so the order of keys and the place of each flush
// count as much as the values.
std::vector<StoreOp> firstRunReset() {
    std::vector<StoreOp> ops = {intOp("temp", 1), flushOp()};
    for (const std::string& key : kResetOrder) {
        ops.push_back(boolOp(key, false));
        ops.push_back(flushOp());
    }
    return ops;
}

using StartupTest = AppTest;

TEST_F(StartupTest, FreshInstallWritesMarkersThenResetsEveryUnlockKeyBeforeTheFirstScene) {
    openStore();
    launch();

    // On a fresh file the temp2 marker and its flush come ahead of the reset, so the full expected
    // list has 36 operations.
    std::vector<StoreOp> expected = {intOp("temp2", 1), flushOp()};
    for (const StoreOp& op : firstRunReset()) {
        expected.push_back(op);
    }
    EXPECT_EQ(recorder.store(), expected);

    // Music first (looping theme, volumes), then the first scene runs at once.
    const std::vector<std::string> sound = {"music CoralynSound.mp3 loop", "volume music 0.5",
                                            "volume effects 1"};
    std::vector<std::string> events = recorder.events();
    // The min only ever shortens the list. If fewer than three events were recorded, a plain
    // resize to three would pad with empty strings and blur the failure message.
    events.resize(std::min(events.size(), sound.size()));
    EXPECT_EQ(events, sound);
    EXPECT_TRUE(engine::Audio::getInstance()->isMusicPlaying());

    auto* director = engine::Director::getInstance();
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->layerName(), "Loading_Screen");

    // All four handles point to the one store.
    auto* store = engine::SettingsStore::getInstance();
    EXPECT_EQ(gs::set_language, store);
    EXPECT_EQ(gs::temp_lang, store);
    EXPECT_EQ(gs::chack_lock, store);
    EXPECT_EQ(gs::temp, store);
    // Stops the test here on an empty log, because front() on an empty container is undefined.
    ASSERT_FALSE(logs().empty());
    EXPECT_EQ(logs().front().tag, "main");
}

TEST_F(StartupTest, EngineIsConfiguredForThePortraitDesignSpace) {
    openStore();
    launch();
    auto* director = engine::Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getName(), "Vellumire");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(director->getWinSize().width, 768);
    EXPECT_EQ(director->getWinSize().height, 1024);

    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    // Same order as expected below: red, green, blue, alpha, depth, stencil. A failure prints the
    // index, so "attribute 4" means the depth bits. A new entry must go into both arrays and into
    // the loop's bound.
    const int bits[] = {attrs.redBits,   attrs.greenBits, attrs.blueBits,
                        attrs.alphaBits, attrs.depthBits, attrs.stencilBits};
    const int expected[] = {8, 8, 8, 8, 24, 8};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bits[i], expected[i]) << "attribute " << i;
    }
}

TEST_F(StartupTest, AViewTheHostAlreadyMadeIsKept) {
    openStore();
    auto view = engine::GLView::create("host surface");
    view->setFrameSize(engine::Size(1080, 2160));
    // Ownership passes to the director here, so the frame size has to be set before this line and
    // the view is read back through the director afterwards. The 1080 x 2160 surface has a 1:2
    // shape, unlike the 3:4 design space, so a window size that followed the surface would fail
    // the height check.
    engine::Director::getInstance()->setOpenGLView(std::move(view));
    launch();
    auto* glview = engine::Director::getInstance()->getOpenGLView();
    EXPECT_EQ(glview->getName(), "host surface");
    // The window the game sees is the design space whatever the surface.
    EXPECT_EQ(engine::Director::getInstance()->getWinSize().height, 1024);
}

TEST_F(StartupTest, SecondLaunchOnTheSameFileWritesNothing) {
    openStore();
    launch();
    // The first launch wrote both markers as 1, so the second finds nothing missing. The empty
    // list also relies on relaunch() leaving the first launch's writes out of the recording.
    relaunch();
    EXPECT_TRUE(recorder.store().empty());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->layerName(), "Loading_Screen");
}

TEST_F(StartupTest, MusicPlaysEvenWhenTheSoundSwitchWasOff) {
    openStore();
    // Has to be set before launch(), since the music starts during it.
    gs::is_music_on = false;
    launch();
    EXPECT_EQ(engine::Audio::getInstance()->currentMusic(), "CoralynSound.mp3");
    EXPECT_TRUE(engine::Audio::getInstance()->isMusicLooping());
    EXPECT_TRUE(engine::Audio::getInstance()->isMusicPlaying());
}

// What a store holds before launch, and what launch must write.
struct StoredCase {
    const char* name;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, bool>> bools;
    // The exact operations in order; empty when both markers already hold 1.
    std::vector<StoreOp> expected;
    // True in the cases where temp is not 1, whatever temp2 holds. Stored unlocks must then read
    // back as false.
    bool resetsUnlocks;
};

class StartupOnStoredValues : public AppTest, public ::testing::WithParamInterface<StoredCase> {};

// Fills a store, saves it, starts the game again on it and compares both the writes and the values
// left behind. The writes made here to fill the store are not part of c.expected, so the recording
// must cover only what the relaunch does.
TEST_P(StartupOnStoredValues, WritesOnlyTheMissingMarkers) {
    const StoredCase& c = GetParam();
    openStore();
    auto* store = engine::SettingsStore::getInstance();
    for (const auto& [key, value] : c.ints) {
        store->setIntegerForKey(key, value);
    }
    for (const auto& [key, value] : c.bools) {
        store->setBoolForKey(key, value);
    }
    // The values must be in the file before the relaunch reads it. If saving fails the later
    // checks would say nothing about the stored case, so the test stops.
    ASSERT_TRUE(store->flush());
    relaunch();
    EXPECT_EQ(recorder.store(), c.expected);
    // Unlock keys hold what they held unless the first-run reset ran.
    store = engine::SettingsStore::getInstance();
    for (const auto& [key, value] : c.bools) {
        // The default of false matches a reset key, so this line alone cannot tell a key written
        // as false from a missing one; the comparison with c.expected covers that. Each case
        // stores true, so a value that was kept cannot be mistaken for the default.
        EXPECT_EQ(store->getBoolForKey(key, false), c.resetsUnlocks ? false : value) << key;
    }
    EXPECT_EQ(store->getIntegerForKey("temp", 0), 1);
    EXPECT_EQ(store->getIntegerForKey("temp2", 0), 1);
}

// Puts the temp2 marker and its flush in front of rest. The parameter is a copy, so the caller's
// list stays as it was.
std::vector<StoreOp> withTemp2(std::vector<StoreOp> rest) {
    rest.insert(rest.begin(), {intOp("temp2", 1), flushOp()});
    return rest;
}

// The two markers are judged apart. In Temp2WithoutTemp, temp2 is already 1 and is not written
// again, but the missing temp still starts the reset, which turns prop from true to false. The
// name of each case becomes part of the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, StartupOnStoredValues,
    ::testing::Values(
        StoredCase{"TempWithoutTemp2",
                   {{"temp", 1}},
                   {{"makeuplens", true}, {"tail", true}},
                   {intOp("temp2", 1), flushOp()},
                   false},
        StoredCase{"BothMarkers", {{"temp", 1}, {"temp2", 1}}, {{"dress", true}}, {}, false},
        StoredCase{"Temp2WithoutTemp", {{"temp2", 1}}, {{"prop", true}}, firstRunReset(), true},
        // A marker with any other value than 1 counts as missing.
        StoredCase{"MarkersNotOne",
                   {{"temp", 2}, {"temp2", 7}},
                   {{"hair", true}},
                   withTemp2(firstRunReset()),
                   true}),
    [](const ::testing::TestParamInfo<StoredCase>& p) { return p.param.name; });

TEST_F(StartupTest, BackgroundStopsTheLoopThenPausesMusicAndForegroundUndoesBoth) {
    openStore();
    launch();
    frames(30);
    auto* director = engine::Director::getInstance();
    const double clock = director->getTotalTime();
    const uint64_t frame = director->getTotalFrames();
    // Drops the launch events, so the list compared below holds just the pause and the resume.
    recorder.clear();

    engine::Application::getInstance()->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(engine::Audio::getInstance()->isMusicPaused());
    // Long enough for the loading screen's 10 s to have ended, had time moved.
    frames(1200);
    // Compared exactly and without a tolerance, because the clock must not move at all while the
    // loop is stopped.
    EXPECT_EQ(director->getTotalTime(), clock);
    EXPECT_EQ(director->getTotalFrames(), frame);
    EXPECT_EQ(director->getRunningScene()->layerName(), "Loading_Screen");

    engine::Application::getInstance()->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(engine::Audio::getInstance()->isMusicPlaying());
    // The text in brackets gives the loop's state at the moment of each music call. It proves the
    // order: the loop stops before the music pauses, and runs again before the music resumes.
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"music_pause (loop stopped)",
                                                           "music_resume (loop running)"}));
    frames(1);
    // One frame after the return adds exactly one to the count, so the 1200 frames asked for in
    // the background are not made up later.
    EXPECT_EQ(director->getTotalFrames(), frame + 1);
}

TEST_F(StartupTest, InitHookMakesOneApplication) {
    // Called twice in this test: the second call must keep the application the first one made,
    // though two log lines are expected in all.
    native_app_init(nullptr);
    engine::Application* first = engine::Application::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<GameApplication*>(first), nullptr);
    native_app_init(nullptr);
    EXPECT_EQ(engine::Application::getInstance(), first);
    ASSERT_EQ(logs().size(), 2u);
    EXPECT_EQ(logs()[0].tag, "main");
}

}  // namespace
}  // namespace app_test
