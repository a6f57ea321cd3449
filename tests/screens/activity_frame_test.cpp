// The activities' common frame on a probe activity: the video button and the settings panel's
// global.
#include <memory>

#include "app/activity_screen.h"
#include "app/game_state.h"
#include "app/settings_panel.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "tests/screens/screen_fixture.h"

namespace {

// An activity with the makeup row's scaffold and the whole frame, video button included.
class ProbeActivity : public ActivityScreen {
public:
    explicit ProbeActivity(PanelGlobal global)
        : ActivityScreen("Makeup_screen_playarea"), global_(global) {}
    bool init() override {
        if (!Screen::init()) {
            return false;
        }
        commonOpening();
        addBackground("Makeup_Bg.png");
        addCharacter("makeup_Character.png", {365, 523});
        addSettingsPanel(5, global_);
        // Read inside init, before the scene runs a frame, so the test can check the starting
        // scale separately from the pulse that changes it later.
        scaleAtBuild = addVideoButton({60.431f, 850.251f}, 100)->getScaleX();
        startBannerChain();
        wireTouch();
        wireBackKey();
        return true;
    }

    float scaleAtBuild = 0;

private:
    PanelGlobal global_;
};

class ActivityFrameTest : public ScreenFixture {
protected:
    // Builds the probe by hand and puts it in a scene of its own in place of the makeup screen.
    // The scene owns the probe, so the returned pointer is good only while that scene lives. A
    // failed init records a test failure and gives null, which callers must check before going on.
    ProbeActivity* showProbe(ActivityScreen::PanelGlobal global) {
        goTo("Makeup_screen_playarea");  // launched, on an activity
        auto probe = std::make_unique<ProbeActivity>(global);
        if (!probe->init()) {
            ADD_FAILURE() << "the probe activity did not build";
            return nullptr;
        }
        auto scene = engine::Scene::create();
        // The raw pointer is taken here because the scene itself is moved into the director on the
        // next line.
        ProbeActivity* raw = scene->add(std::move(probe));
        engine::Director::getInstance()->replaceScene(std::move(scene));
        d().frames(1);
        return raw;
    }
};

TEST_F(ActivityFrameTest, VideoButtonPulsesInItsOwnMenuAndPausesInputWhenPressed) {
    ProbeActivity* probe = showProbe(ActivityScreen::PanelGlobal::Keep);
    ASSERT_NE(probe, nullptr);
    engine::MenuItemImage* video = probe->videoButton();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getTag(), 1);
    EXPECT_EQ(probe->scaleAtBuild, 1.0f);  // the mean of the design factors, then pulsing
    ASSERT_NE(video->getParent(), nullptr);
    // Position and z order are checked on the parent: the menu carries the values given to
    // addVideoButton, not the button.
    EXPECT_EQ(video->getParent()->getPosition(), engine::Vec2(60.431f, 850.251f));
    EXPECT_EQ(video->getParent()->getLocalZOrder(), 100);
    d().wait(0.4);
    EXPECT_LT(video->getScaleX(), 1.0f);
    EXPECT_GT(video->getScaleX(), 0.9f);

    // Marked before the tap, so the counts below leave out host calls, sounds and input switches
    // from the launch and the build.
    const size_t from = mark();
    tapImage("video_ads_button.png");
    EXPECT_EQ(countHost("displayVideoAds", from), 1);
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    // One second outlasts the 0.8 second pause, so both the switch off and the switch back on are
    // recorded by now.
    d().wait(1);
    const auto switches = eventsOf("input", from);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0]->fields["enabled"], false);
    EXPECT_EQ(switches[1]->fields["enabled"], true);
    EXPECT_EQ(switches[1]->frame, switches[0]->frame + framesIn(0.8));
}

TEST_F(ActivityFrameTest, OnlyAPublishedPanelBecomesTheGlobalAndItGoesWithTheScreen) {
    ProbeActivity* kept = showProbe(ActivityScreen::PanelGlobal::Keep);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(gs::Setting_Playarea, nullptr);

    // This replaces the scene that holds the first probe, so kept must not be used from here on.
    ProbeActivity* published = showProbe(ActivityScreen::PanelGlobal::Publish);
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(gs::Setting_Playarea, published->settingsPanel());
    goTo("level_screen");
    EXPECT_EQ(gs::Setting_Playarea, nullptr);
}

}  // namespace
