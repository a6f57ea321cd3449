// The folding settings panels: fan-out and fold, the press lock, the buttons' host calls and
// the sound switch shared by every panel of a run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/game_state.h"
#include "app/settings_panel.h"
#include "engine/audio.h"
#include "engine/menu.h"
#include "player/scene_query.h"
#include "screens/hello_world.h"
#include "spa/spa_screen_playarea.h"
#include "tests/screens/screen_fixture.h"

namespace {

struct PanelCase {
    const char* name;
    const char* screen;                // the screen that carries the panel
    int z;                             // the panel's draw order there
    std::array<engine::Vec2, 5> open;  // list index 1 to 5 when open
};

const PanelCase kPanels[] = {
    {"Baby_setting_panel",
     "HelloWorld",
     5,
     {{{700, 200}, {700, 320}, {700, 440}, {700, 560}, {700, 680}}}},
    {"Setting_Playarea_spa",
     "spa_screen_playarea",
     5,
     {{{60, 960}, {180, 960}, {300, 960}, {420, 960}, {540, 960}}}},
    {"Setting_Playarea_makeup",
     "Makeup_screen_playarea",
     5,
     {{{60, 960}, {180, 960}, {300, 960}, {420, 960}, {540, 960}}}},
    {"Setting_Playarea_dressup",
     "Dressup_playarea",
     550,
     {{{60, 960}, {180, 960}, {300, 960}, {420, 960}, {540, 960}}}},
};

class PanelTest : public ScreenFixture, public ::testing::WithParamInterface<PanelCase> {
protected:
    SettingsPanel* panel() {
        return childOf<SettingsPanel>(d().scene()->getChildren().front().get());
    }
    void expectAt(int index, engine::Vec2 p, const char* when) {
        const engine::Vec2 at = panel()->menuAt(index)->getPosition();
        EXPECT_NEAR(at.x, p.x, 0.001f) << when << " button " << index;
        EXPECT_NEAR(at.y, p.y, 0.001f) << when << " button " << index;
    }
};

TEST_P(PanelTest, SettingsButtonFansTheColumnOutAndFoldsItBack) {
    const PanelCase& c = GetParam();
    goTo(c.screen);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getLocalZOrder(), c.z);
    EXPECT_FALSE(panel()->isOpen());
    for (int i = 1; i <= 5; ++i) {
        expectAt(i, c.open[0], "folded");
        EXPECT_EQ(panel()->buttonAt(i)->getTag(), i);
        EXPECT_EQ(panel()->menuAt(i)->getLocalZOrder(), 100);
    }
    // The settings button is drawn on top of the folded stack, so a tap there presses it.
    const size_t from = mark();
    tapImage("Setting-Button.png");
    EXPECT_TRUE(panel()->isOpen());
    EXPECT_EQ(countEffect("tap_sound.mp3", from), 1);
    const uint64_t press = d().frame() - 1;  // the button fired on the touch's end

    // Button i settles 0.5 + 0.2 (i - 1) s after the press, overshooting on the way.
    for (int i = 2; i <= 5; ++i) {
        const uint64_t settle = press + static_cast<uint64_t>(framesIn(0.5 + 0.2 * (i - 1)));
        d().frames(static_cast<int>(settle - 3 - d().frame()));
        const engine::Vec2 near = panel()->menuAt(i)->getPosition();
        const engine::Vec2 travel = c.open[i - 1] - c.open[0];
        const engine::Vec2 done = near - c.open[0];
        // Past the end point (back-out easing) just before settling.
        EXPECT_GT(done.x * travel.x + done.y * travel.y, travel.x * travel.x + travel.y * travel.y)
            << "button " << i;
        d().frames(3);
        expectAt(i, c.open[i - 1], "open");
    }
    expectAt(1, c.open[0], "open");

    d().wait(0.5);
    tapImage("Setting-Button.png");
    EXPECT_FALSE(panel()->isOpen());
    d().wait(1.4);
    for (int i = 1; i <= 5; ++i) {
        expectAt(i, c.open[0], "folded again");
    }
}

TEST_P(PanelTest, PressesWithinOneSecondOfAPressAreIgnored) {
    const PanelCase& c = GetParam();
    goTo(c.screen);
    tapImage("Setting-Button.png");
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(panel()->menuAt(i)->isEnabled()) << i;
    }
    d().wait(0.5);
    tapImage("Setting-Button.png");  // ignored: the column opens once
    EXPECT_TRUE(panel()->isOpen());
    d().wait(1);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(panel()->menuAt(i)->isEnabled()) << i;
        expectAt(i, c.open[i - 1], "open");
    }
}

TEST_P(PanelTest, AFoldStartedBeforeTheFanOutEndsStillReturnsEveryButtonHome) {
    const PanelCase& c = GetParam();
    goTo(c.screen);
    tapImage("Setting-Button.png");
    d().wait(1.05);  // the lock is over, buttons 4 and 5 are still moving
    panel()->panel_clicked(panel()->buttonAt(SettingsPanel::kSettings));
    EXPECT_FALSE(panel()->isOpen());
    d().wait(1.5);
    for (int i = 1; i <= 5; ++i) {
        expectAt(i, c.open[0], "folded");
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTest, ::testing::ValuesIn(kPanels),
                         [](const auto& p) { return std::string(p.param.name); });

// What the buttons do, by panel and button (pressed on the open column): the host call, the
// log line, how often "tap_sound.mp3" plays, and the pulse as (scale factor, seconds) steps.
struct PulseCheck {
    float factor;
    double seconds;
};

struct ButtonCase {
    const char* name;
    const char* screen;
    const char* image;
    const char* host;  // expected host method, or null
    const char* log;   // expected log line, or null
    int taps;
    std::array<PulseCheck, 3> pulse;  // factor 0 ends; no steps: the scale stays
};

class PanelButtonTest : public ScreenFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PanelButtonTest, ButtonPulsesAndAsksTheHost) {
    const ButtonCase& c = GetParam();
    goTo(c.screen);
    tapImage("Setting-Button.png");
    d().wait(1.5);
    const engine::Node* button = player::findShowing(*d().scene(), c.image, 1);
    ASSERT_NE(button, nullptr);
    const float s = button->getScaleX();
    const size_t from = mark();
    const uint64_t press = d().frame() + 1;  // menu buttons fire when the touch ends
    tapImage(c.image);
    if (c.host != nullptr) {
        EXPECT_EQ(countHost(c.host, from), 1);
    }
    if (c.log != nullptr) {
        EXPECT_EQ(countLog(c.log, from), 1);
    }
    EXPECT_EQ(countEffect("tap_sound.mp3", from), c.taps);
    double end = 0;
    for (const PulseCheck& step : c.pulse) {
        if (step.factor == 0) {
            break;
        }
        end += step.seconds;
        d().frames(static_cast<int>(press + framesIn(end) - d().frame()));
        EXPECT_NEAR(button->getScaleX(), step.factor * s, 1e-4) << "at " << end << " s";
        EXPECT_NEAR(button->getScaleY(), step.factor * s, 1e-4) << "at " << end << " s";
    }
    if (end == 0) {
        d().frames(framesIn(0.3));
        EXPECT_FLOAT_EQ(button->getScaleX(), s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PanelButtonTest,
    ::testing::Values(
        ButtonCase{"MainMenuRate",
                   "HelloWorld",
                   "Rate-Us.png",
                   "rateUs",
                   "RATE US",
                   1,
                   {{{0.5f, 0.3}, {1.2f, 0.3}, {1.0f, 0.2}}}},
        ButtonCase{"MainMenuSound",
                   "HelloWorld",
                   "Sound-On.png",
                   nullptr,
                   nullptr,
                   1,
                   {{{0.5f, 0.3}, {1.2f, 0.3}, {1.0f, 0.2}}}},
        ButtonCase{"MainMenuShare",
                   "HelloWorld",
                   "main_Share-Button.png",
                   "shareApp",
                   nullptr,
                   2,
                   {{{0.5f, 0.2}, {1.0f, 0.2}}}},
        ButtonCase{"MainMenuMore",
                   "HelloWorld",
                   "More.png",
                   "moreGames",
                   "More_games",
                   1,
                   {{{0.5f, 0.3}, {1.2f, 0.3}, {1.0f, 0.2}}}},
        ButtonCase{"ActivityHome",
                   "spa_screen_playarea",
                   "Menu-Button.png",
                   nullptr,
                   nullptr,
                   1,
                   {{{0.9f, 0.2}, {1.0f, 0.2}}}},
        ButtonCase{"ActivitySound", "Dressup_playarea", "Sound-On.png", nullptr, nullptr, 1, {}},
        ButtonCase{"ActivityShare",
                   "Makeup_screen_playarea",
                   "main_Share-Button.png",
                   "shareApp",
                   nullptr,
                   1,
                   {{{0.5f, 0.2}, {1.0f, 0.2}}}},
        ButtonCase{"ActivityMore",
                   "spa_screen_playarea",
                   "More.png",
                   "moreGames",
                   "More_games",
                   1,
                   {{{0.5f, 0.3}, {1.0f, 0.3}, {1.0f, 0.2}}}}),
    [](const auto& p) { return std::string(p.param.name); });

class SoundSwitchTest : public ScreenFixture {
protected:
    SettingsPanel* panel() {
        return childOf<SettingsPanel>(d().scene()->getChildren().front().get());
    }
    const engine::MenuItemImage* sound() { return panel()->buttonAt(SettingsPanel::kSound); }
    std::vector<std::pair<std::string, float>> volumes(size_t from) const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto* e : eventsOf("volume", from)) {
            out.emplace_back(e->fields["channel"].get<std::string>(),
                             e->fields["value"].get<float>());
        }
        return out;
    }
    void pressSound() {
        tapImage("Setting-Button.png");
        d().wait(1.5);
        tapImage(sound()->getNormalImage());
        d().wait(1.1);
        tapImage("Setting-Button.png");  // fold again
        d().wait(1.5);
    }
};

TEST_F(SoundSwitchTest, SwitchIsSharedByEveryPanelOfTheRunAndNotSaved) {
    goTo("HelloWorld");
    EXPECT_EQ(sound()->getNormalImage(), "Sound-On.png");
    size_t from = mark();
    pressSound();
    EXPECT_FALSE(gs::is_music_on);
    EXPECT_EQ(sound()->getNormalImage(), "Sound-Off.png");
    EXPECT_EQ(sound()->getSelectedImage(), "Sound-Off.png");
    EXPECT_EQ(volumes(from),
              (std::vector<std::pair<std::string, float>>{{"effects", 0}, {"music", 0}}));
    EXPECT_TRUE(eventsOf("store", from).empty());

    // An activity's panel shows the switch as it is and keeps both volumes at 0, also for music
    // started on the way.
    from = mark();
    goTo("level_screen");
    goTo("spa_screen_playarea");
    EXPECT_EQ(sound()->getNormalImage(), "Sound-Off.png");
    EXPECT_EQ(volumes(from),
              (std::vector<std::pair<std::string, float>>{{"effects", 0}, {"music", 0}}));
    EXPECT_FLOAT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Audio::getInstance()->getEffectsVolume(), 0.0f);
    EXPECT_EQ(engine::Audio::getInstance()->currentMusic(), "CoralynSound.mp3");

    // Switching on restores effects 1, music 0.5 and plays the tap again, now audible.
    from = mark();
    pressSound();
    EXPECT_TRUE(gs::is_music_on);
    EXPECT_EQ(sound()->getNormalImage(), "Sound-On.png");
    EXPECT_EQ(volumes(from),
              (std::vector<std::pair<std::string, float>>{{"effects", 1}, {"music", 0.5f}}));
    // Settings press, sound press and its audible repeat, the fold press.
    EXPECT_EQ(countEffect("tap_sound.mp3", from), 4);

    // Off again, then a new run: the switch is on and the music plays.
    pressSound();
    EXPECT_FALSE(gs::is_music_on);
    restart();
    d().launch();
    EXPECT_TRUE(gs::is_music_on);
    goTo("HelloWorld");
    EXPECT_EQ(sound()->getNormalImage(), "Sound-On.png");
    EXPECT_FLOAT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), 0.5f);
}

TEST_F(SoundSwitchTest, PanelBuiltWithSoundOnSetsTheVolumesAndResumesTheMusic) {
    goTo("Makeup_screen_playarea");
    const size_t from = mark();
    goTo("Dressup_playarea");
    EXPECT_EQ(volumes(from),
              (std::vector<std::pair<std::string, float>>{{"music", 0.5f}, {"effects", 1}}));
    EXPECT_FALSE(eventsOf("music_resume", from).empty());
}

TEST_F(SoundSwitchTest, HomeButtonLeavesHalfASecondAfterThePressEvenWhenFoldedMeanwhile) {
    goTo("Dressup_playarea");
    tapImage("Setting-Button.png");
    d().wait(1.5);
    const size_t from = mark();
    const uint64_t press = d().frame() + 1;
    tapImage("Menu-Button.png");
    d().frames(5);
    panel()->panel_clicked(panel()->buttonAt(SettingsPanel::kSettings));  // folds the column
    d().wait(0.6);
    EXPECT_EQ(d().sceneName(), "level_screen");
    EXPECT_EQ(sceneFrame("level_screen", from), static_cast<long>(press + framesIn(0.5) + 1));
}

TEST_F(SoundSwitchTest, SpaKeepsItsPanelInTheGlobalOnlyWhileTheSpaLives) {
    goTo("spa_screen_playarea");
    ASSERT_NE(gs::Setting_Playarea, nullptr);
    EXPECT_EQ(gs::Setting_Playarea, screen<spa_screen_playarea>()->settingsPanel());
    EXPECT_EQ(static_cast<SettingsPanel*>(gs::Setting_Playarea), panel());
    d().back();
    d().frames(1);
    ASSERT_EQ(d().sceneName(), "level_screen");
    EXPECT_EQ(gs::Setting_Playarea, nullptr);  // not left pointing at the destroyed panel
}

}  // namespace
