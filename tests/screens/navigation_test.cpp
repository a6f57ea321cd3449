// The navigation between the screens, end to end through the driver: which scene runs, from
// which frame, and what the host is asked on the way.
#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "screens/hello_world.h"
#include "screens/level_screen.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/test_names.h"

namespace {

class NavigationTest : public ScreenFixture {};

TEST_F(NavigationTest, StartUpShowsTheLoadingScreenForTenSecondsThenTheMainMenu) {
    d().launch();
    EXPECT_EQ(sceneFrame("Loading_Screen"), 0);

    // Taps never shorten or lengthen the ten seconds; the back key asks for the exit dialog.
    for (const engine::Vec2 p : {engine::Vec2(384, 512), engine::Vec2(10, 10),
                                 engine::Vec2(384, 480), engine::Vec2(760, 1020)}) {
        d().tap(p);
    }
    d().back();
    EXPECT_EQ(countHost("extiDialog"), 1);
    EXPECT_EQ(countLog("You pressed back button"), 1);

    d().frames(framesIn(10) - static_cast<int>(d().frame()));
    EXPECT_EQ(d().sceneName(), "Loading_Screen");
    d().frames(1);
    EXPECT_EQ(d().sceneName(), "HelloWorld");
    // The replacement asked for at 10 s runs at the start of the next frame.
    EXPECT_EQ(sceneFrame("HelloWorld"), framesIn(10) + 1);
}

TEST_F(NavigationTest, MainMenuMusicStartsWithTheIntroThenLoopsTheThemeAfterTwentySeconds) {
    goTo("HelloWorld");
    const uint64_t built = d().frame() - 1;  // built between frames, started on the next one
    const size_t from = 0;
    d().wait(21);
    const auto music = eventsOf("music", from);
    ASSERT_GE(music.size(), 3u);  // launch theme, the intro, the theme again
    const auto& intro = *music[music.size() - 2];
    const auto& theme = *music.back();
    EXPECT_EQ(intro.fields["file"], "SeaSide (1).mp3");
    EXPECT_EQ(intro.fields["loop"], false);
    EXPECT_EQ(intro.frame, built);
    EXPECT_EQ(theme.fields["file"], "CoralynSound.mp3");
    EXPECT_EQ(theme.fields["loop"], true);
    EXPECT_EQ(theme.frame, built + framesIn(20));
}

TEST_F(NavigationTest, MainMenuAsksForMoreGamesOneSecondAfterEveryArrival) {
    for (int visit = 0; visit < 2; ++visit) {
        const size_t from = mark();
        goTo("HelloWorld");
        const uint64_t built = d().frame() - 1;
        d().wait(1.5);
        const auto calls = eventsWith("host", "method", "moreGames", from);
        ASSERT_EQ(calls.size(), 1u) << "visit " << visit;
        EXPECT_EQ(calls.front()->frame, built + framesIn(1));
    }
}

TEST_F(NavigationTest, ActivitySelectionAsksForAFullScreenAdOnEveryBuild) {
    const size_t from = mark();
    goTo("level_screen");
    d().tap(centreOf("Level-1.png"));
    d().wait(1.1);
    ASSERT_EQ(d().sceneName(), "spa_screen_playarea");
    d().back();
    d().frames(1);
    ASSERT_EQ(d().sceneName(), "level_screen");
    const auto ads = eventsWith("host", "method", "showFullAd", from);
    const auto builds = eventsWith("scene", "name", "level_screen", from);
    ASSERT_EQ(ads.size(), 2u);
    ASSERT_EQ(builds.size(), 2u);
    // Each build asks once, while the screen is being built: at most a frame before it runs.
    for (size_t i = 0; i < ads.size(); ++i) {
        EXPECT_LT(ads[i], builds[i]) << "visit " << i;
        if (i > 0) {
            EXPECT_GT(ads[i], builds[i - 1]) << "visit " << i;
        }
        EXPECT_LE(builds[i]->frame - ads[i]->frame, 1u) << "visit " << i;
    }
    EXPECT_EQ(countLog("Android full screen called", from), 2);
}

// One move of the navigation table.
enum class Trigger { TapImage, TapMenuImage, Back, PanelHome };

struct NavCase {
    const char* name;
    const char* from;
    double settle;  // seconds on the screen before the trigger
    Trigger trigger;
    const char* image;  // for the taps
    const char* to;
    double delay;  // seconds from the trigger to the replacement request
    bool unlocked = false;
};

class NavigationTableTest : public ScreenFixture, public ::testing::WithParamInterface<NavCase> {};

TEST_P(NavigationTableTest, ReachesTheNextScreenAtTheGivenMoment) {
    const NavCase& c = GetParam();
    if (c.unlocked) {
        d().launch();
        engine::SettingsStore* store = gs::chack_lock;
        ASSERT_NE(store, nullptr);
        store->setIntegerForKey("chack_lock_level", 2);
    }
    goTo(c.from);
    d().wait(c.settle);
    if (c.trigger == Trigger::PanelHome) {
        tapImage("Setting-Button.png");
        d().wait(1.5);  // the column has fanned out and the press lock is over
    }
    const size_t from = mark();
    // Sprites are hit-tested when the touch begins, menu buttons fire when it ends (one frame
    // later), the back key acts at once.
    const bool onRelease = c.trigger == Trigger::TapMenuImage || c.trigger == Trigger::PanelHome;
    const long trigger = static_cast<long>(d().frame()) + (onRelease ? 1 : 0);
    switch (c.trigger) {
        case Trigger::TapImage:
        case Trigger::TapMenuImage:
            tapImage(c.image);
            break;
        case Trigger::Back:
            d().back();
            break;
        case Trigger::PanelHome:
            tapImage("Menu-Button.png");
            break;
    }
    d().wait(c.delay + 0.2);
    EXPECT_EQ(d().sceneName(), c.to);
    // A timer fires on the frame its deadline is reached; the replacement it asks for runs at
    // the start of the next frame.
    EXPECT_EQ(sceneFrame(c.to, from), trigger + framesIn(c.delay) + 1);
    EXPECT_EQ(eventsOf("scene", from).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NavigationTableTest,
    ::testing::Values(
        NavCase{"PlayButton", "HelloWorld", 2.6, Trigger::TapImage, "Play_Button_Anim_5.png",
                "level_screen", 0},
        NavCase{"SpaPicture", "level_screen", 0.2, Trigger::TapImage, "Level-1.png",
                "spa_screen_playarea", 1},
        NavCase{"MakeupPicture", "level_screen", 0.2, Trigger::TapImage, "Level-2.png",
                "Makeup_screen_playarea", 1},
        NavCase{"UnlockedDressupPicture", "level_screen", 0.2, Trigger::TapImage, "Level-3.png",
                "Dressup_playarea", 3, true},
        NavCase{"ActivitySelectionHome", "level_screen", 0.2, Trigger::TapMenuImage,
                "Home-Button.png", "HelloWorld", 0},
        NavCase{"ActivitySelectionBack", "level_screen", 0.2, Trigger::Back, nullptr, "HelloWorld",
                0},
        NavCase{"SpaBack", "spa_screen_playarea", 0.2, Trigger::Back, nullptr, "level_screen", 0},
        NavCase{"MakeupBack", "Makeup_screen_playarea", 0.2, Trigger::Back, nullptr, "level_screen",
                0},
        NavCase{"DressupBack", "Dressup_playarea", 0.2, Trigger::Back, nullptr, "level_screen", 0},
        NavCase{"SpaPanelHome", "spa_screen_playarea", 0.2, Trigger::PanelHome, nullptr,
                "level_screen", 0.5},
        NavCase{"MakeupPanelHome", "Makeup_screen_playarea", 0.2, Trigger::PanelHome, nullptr,
                "level_screen", 0.5},
        NavCase{"DressupPanelHome", "Dressup_playarea", 0.2, Trigger::PanelHome, nullptr,
                "level_screen", 0.5},
        NavCase{"DescriptionBack", "Description_screen", 0.2, Trigger::Back, nullptr, "HelloWorld",
                0},
        NavCase{"DescriptionHome", "Description_screen", 0.2, Trigger::TapMenuImage,
                "Description.png", "HelloWorld", 0},
        NavCase{"FirstLanguage", "LanguageSelection", 1.2, Trigger::TapMenuImage,
                "Language_1_Tamsora.png", "HelloWorld", 0}),
    [](const ::testing::TestParamInfo<NavCase>& p) { return std::string(p.param.name); });

// The back key of the loading screen and of the main menu asks for the host's exit dialog; the
// main menu's keypad handling only comes on one second after the build.
struct ExitCase {
    const char* screen;
    double at;  // seconds after arriving
    int dialogs;
};

class ExitDialogTest : public ScreenFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDialogTest, BackKeyAsksForTheExitDialog) {
    const ExitCase& c = GetParam();
    goTo(c.screen);
    d().frames(framesIn(c.at) - 1);
    const size_t from = mark();
    d().back();
    d().frames(2);
    EXPECT_EQ(countHost("extiDialog", from), c.dialogs);
    EXPECT_EQ(countLog("You pressed back button", from), c.dialogs);
    EXPECT_EQ(d().sceneName(), c.screen);  // the player stays unless the host ends the app
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ExitDialogTest,
    ::testing::Values(ExitCase{"Loading_Screen", 0.5, 1}, ExitCase{"Loading_Screen", 9.5, 1},
                      ExitCase{"HelloWorld", 0.5, 0}, ExitCase{"HelloWorld", 1.1, 1}),
    [](const auto& p) {
        return test_support::testName({p.param.screen, "at", test_support::num(p.param.at), "s"});
    });

// The video buttons ask the host for a video and switch all input off for 0.8 s.
struct PauseCase {
    const char* screen;
    double settle;
};

class InputPauseTest : public ScreenFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(InputPauseTest, VideoButtonPausesAllInputForPointEightSeconds) {
    const PauseCase& c = GetParam();
    goTo(c.screen);
    d().wait(c.settle);
    const size_t from = mark();
    const uint64_t down = d().frame();
    tapImage("video_ads_button.png");
    EXPECT_EQ(countHost("displayVideoAds", from), 1);
    EXPECT_EQ(countLog("showVideo", from), 1);
    EXPECT_EQ(countEffect("click.mp3", from), 1);

    // The back key does nothing during the pause.
    d().back();
    d().frames(2);
    EXPECT_EQ(countLog("You pressed back button", from), 0);
    EXPECT_EQ(d().sceneName(), c.screen);

    d().wait(1);
    const auto switches = eventsOf("input", from);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0]->fields["enabled"], false);
    EXPECT_EQ(switches[0]->frame, down);
    EXPECT_EQ(switches[1]->fields["enabled"], true);
    EXPECT_EQ(switches[1]->frame, down + framesIn(0.8));

    // Input works again afterwards.
    d().back();
    d().frames(1);
    EXPECT_EQ(countLog("You pressed back button", from), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, InputPauseTest,
                         ::testing::Values(PauseCase{"HelloWorld", 1.2},
                                           PauseCase{"level_screen", 0.2}),
                         [](const auto& p) { return test_support::testName({p.param.screen}); });

}  // namespace
