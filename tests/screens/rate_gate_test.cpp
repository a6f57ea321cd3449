// The rate gate of the dress-up picture and the rate popup laid over the activity selection.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "player/scene_query.h"
#include "screens/level_screen.h"
#include "screens/rate_us_popup_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

class RateGateTest : public ScreenFixture {
protected:
    level_screen* level() { return screen<level_screen>(); }
    Rate_Us_Popup_screen* popup(int nth = 1) { return childOf<Rate_Us_Popup_screen>(level(), nth); }

    void expectLocked() {
        EXPECT_EQ(gs::get_rateus_item, 1);
        EXPECT_EQ(level()->picture(level_screen::kDressup)->getOpacity(), 180);
        EXPECT_EQ(level()->lockBadge()->getPosition(),
                  level()->picture(level_screen::kDressup)->getPosition());
    }
    void expectUnlocked() {
        EXPECT_EQ(gs::get_rateus_item, 2);
        EXPECT_EQ(level()->picture(level_screen::kDressup)->getOpacity(), 255);
        EXPECT_EQ(level()->lockBadge()->getPosition(), engine::Vec2(2000, 2000));
    }
    // Opens the popup by tapping the locked dress-up picture.
    void openPopup() {
        goTo("level_screen");
        d().wait(2.5);  // a few bubbles on their way up
        expectLocked();
        tapImage("Level-3.png");
        ASSERT_NE(popup(), nullptr);
    }
    bool cleared(const Rate_Us_Popup_screen& p) const {
        for (const engine::Node* element : p.elements()) {
            if (element->getPosition() != engine::Vec2(2000, 2000)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(RateGateTest, LockedDressupTapAddsThePopupAndNoParticle) {
    goTo("level_screen");
    d().wait(0.5);
    expectLocked();
    const size_t from = mark();
    tapImage("Level-3.png");
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 1);
    ASSERT_EQ(countChildren<Rate_Us_Popup_screen>(level()), 1);
    EXPECT_EQ(popup()->getLocalZOrder(), 100);
    EXPECT_TRUE(popup()->isShown());
    EXPECT_EQ(popup()->elements().size(), 6u);
    d().wait(3.5);
    EXPECT_EQ(countChildren<engine::ParticleSystem>(level()), 0);
    EXPECT_EQ(d().sceneName(), "level_screen");
    EXPECT_EQ(eventsOf("scene", from).size(), 0u);
}

// Points of the activity selection under a shown popup, away from the popup's two buttons.
struct SwallowCase {
    const char* name;
    const char* image;  // a node of the activity selection; null: the newest bubble
};

class PopupSwallowTest : public RateGateTest, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(PopupSwallowTest, TouchesThatMissTheButtonsReachNothingBeneath) {
    openPopup();
    engine::Vec2 p;
    if (GetParam().image != nullptr) {
        const engine::Node* node = player::findShowing(*level(), GetParam().image, 1);
        ASSERT_NE(node, nullptr);
        p = centreOf(*node);
    } else {
        const int newest = level()->bubbles().count();
        ASSERT_GT(newest, 0);
        p = {300, 200};
        level()->bubbles().bubble(newest)->setPosition(p);
    }
    const size_t from = mark();
    d().tap(p);
    d().wait(1.2);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 0);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 0);
    EXPECT_EQ(countEffect("click.mp3", from), 0);
    EXPECT_EQ(countHost("displayVideoAds", from), 0);
    EXPECT_EQ(level()->bubbles().lastPopped(), 0);
    EXPECT_EQ(countChildren<engine::ParticleSystem>(level()), 0);
    EXPECT_EQ(eventsOf("scene", from).size(), 0u);
    EXPECT_TRUE(popup()->isShown());
    EXPECT_EQ(countChildren<Rate_Us_Popup_screen>(level()), 1);
}

INSTANTIATE_TEST_SUITE_P(Points, PopupSwallowTest,
                         ::testing::Values(SwallowCase{"SpaPicture", "Level-1.png"},
                                           SwallowCase{"MakeupPicture", "Level-2.png"},
                                           SwallowCase{"VideoButton", "video_ads_button.png"},
                                           SwallowCase{"HomeButton", "Home-Button.png"},
                                           SwallowCase{"PopupLabel", "Rate This Game"},
                                           SwallowCase{"Bubble", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

// Under a banner both the activity selection and the popup on it shrink towards the top, so the
// popup's full-screen background no longer reaches the bottom of the window; a shown popup still
// keeps every touch from the screen beneath.
TEST_F(RateGateTest, UnderABannerTheBottomStripBelowAShownPopupReachesNothing) {
    d().host().setAnswer("getScaleLevel", "()F", 0.9);
    openPopup();
    d().wait(2);  // both layers have shrunk
    ASSERT_FLOAT_EQ(level()->getScaleY(), 0.9f);
    ASSERT_FLOAT_EQ(popup()->getScaleY(), 0.9f);
    const engine::Rect background = player::screenBox(*popup()->backgroundButton());
    const engine::Vec2 strip{300, 60};
    ASSERT_GT(background.minY(), strip.y);  // the strip lies outside the popup's background

    const int newest = level()->bubbles().count();
    ASSERT_GT(newest, 0);
    // Where the activity selection's bubble test looks for a tap at the strip point (the touch-y
    // correction of 40 on a shrunk screen).
    level()->bubbles().bubble(newest)->setPosition({strip.x, strip.y - 40});
    const size_t from = mark();
    d().tap(strip);
    d().wait(3.5);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 0);
    EXPECT_EQ(level()->bubbles().lastPopped(), 0);
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 0);
    EXPECT_EQ(level()->chosenActivity(), level_screen::kDressup);  // the tap that opened it
    EXPECT_EQ(countChildren<engine::ParticleSystem>(level()), 0);
    EXPECT_EQ(countChildren<Rate_Us_Popup_screen>(level()), 1);
    EXPECT_EQ(eventsOf("scene", from).size(), 0u);
    EXPECT_TRUE(popup()->isShown());
}

// Once cleared, the popup stays a child of the activity selection but takes no touch any more.
TEST_F(RateGateTest, AClearedPopupLetsTouchesThroughAgain) {
    openPopup();
    d().tap(centreOf(*popup()->closeButton()));
    d().frames(2);
    ASSERT_FALSE(popup()->isShown());
    const size_t from = mark();
    tapImage("Level-1.png");
    EXPECT_EQ(countEffect("level_viewtap.mp3", from), 1);
    EXPECT_EQ(level()->chosenActivity(), level_screen::kSpa);
}

TEST_F(RateGateTest, CloseClearsThePopupAndLeavesTheGateLocked) {
    openPopup();
    const size_t from = mark();
    tapImage("Setting_close.png");
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_TRUE(cleared(*popup()));
    EXPECT_FALSE(popup()->isShown());
    EXPECT_TRUE(eventsOf("store", from).empty());
    EXPECT_EQ(countHost("rateUs", from), 0);
    d().wait(0.5);
    expectLocked();

    // The cleared popup no longer blocks: the next tap on the picture adds a new one.
    tapImage("Level-3.png");
    EXPECT_EQ(countChildren<Rate_Us_Popup_screen>(level()), 2);
    EXPECT_TRUE(popup(2)->isShown());
    expectLocked();
}

// Clearing, node by node: the background's menu, the frame and the labels are moved, and of the
// rate and close buttons the buttons themselves, while their menus stay in place.
struct ClearCase {
    const char* name;
    const char* press;  // the button pressed
};

class PopupClearTest : public RateGateTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PopupClearTest, PressMovesEveryElementOutOfSightNodeByNode) {
    openPopup();
    const Rate_Us_Popup_screen& p = *popup();
    const engine::Vec2 parkedAt(2000, 2000);
    tapImage(GetParam().press);
    d().frames(1);

    EXPECT_EQ(p.backgroundButton()->getParent()->getPosition(), parkedAt);
    EXPECT_EQ(p.backgroundButton()->getPosition(), engine::Vec2(0, 0));
    const engine::Sprite* frame = childOf<engine::Sprite>(&p);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getImage(), "rate_popup.png");
    EXPECT_EQ(frame->getPosition(), parkedAt);
    ASSERT_EQ(countChildren<engine::Label>(&p), 2);
    for (int nth = 1; nth <= 2; ++nth) {
        EXPECT_EQ(childOf<engine::Label>(&p, nth)->getPosition(), parkedAt) << "label " << nth;
    }
    const struct {
        const engine::MenuItemImage* button;
        engine::Vec2 menuAt;
    } buttons[] = {{p.rateButton(), {293.144f, 391.198f}}, {p.closeButton(), {481.836f, 391.198f}}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->getPosition(), parkedAt) << b.button->getNormalImage();
        EXPECT_EQ(b.button->getParent()->getPosition(), b.menuAt) << b.button->getNormalImage();
    }
    // Nothing of the popup is left on the screen.
    player::forEachInDrawOrder(p, [](const engine::Node& node, int depth) {
        if (depth > 0 && !player::imageOf(node).empty()) {
            EXPECT_FALSE(player::screenBox(node).intersectsRect({0, 0, 768, 1024}))
                << player::imageOf(node);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Buttons, PopupClearTest,
                         ::testing::Values(ClearCase{"Close", "Setting_close.png"},
                                           ClearCase{"Rate", "rateus_button.png"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RateGateTest, BackKeyOnThePopupGoesToTheMainMenu) {
    openPopup();
    const size_t from = mark();
    d().back();
    d().frames(1);
    EXPECT_EQ(d().sceneName(), "HelloWorld");
    EXPECT_EQ(eventsOf("scene", from).size(), 1u);
    // Both the popup and the activity selection beneath hear the key.
    EXPECT_EQ(countLog("You pressed back button", from), 2);
}

TEST_F(RateGateTest, RateUnlocksTheDressupForGoodAcrossVisitsAndRestarts) {
    openPopup();
    size_t from = mark();
    tapImage("rateus_button.png");
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    EXPECT_EQ(countHost("rateUs", from), 1);
    const auto writes = eventsOf("store", from);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]->fields["op"], "int");
    EXPECT_EQ(writes[0]->fields["key"], "chack_lock_level");
    EXPECT_EQ(writes[0]->fields["value"], 2);
    EXPECT_EQ(writes[1]->fields["op"], "flush");
    EXPECT_EQ(gs::chack_lock, engine::SettingsStore::getInstance());
    EXPECT_EQ(gs::get_rateus_item, 2);
    EXPECT_TRUE(cleared(*popup()));
    d().frames(1);
    expectUnlocked();

    // The picture now leads to the dress-up scene, with its particle at the tap.
    from = mark();
    const engine::Vec2 p = centreOf("Level-3.png");
    d().tap(p);
    d().frames(framesIn(0.1));
    auto* particle = level()->lastParticle();
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getDefinitionFile(), "Complete_Star_Blue_Particle.plist");
    d().wait(3);
    EXPECT_EQ(d().sceneName(), "Dressup_playarea");

    // A later visit in the same run is unlocked from its build on.
    from = mark();
    d().back();
    d().frames(1);
    ASSERT_EQ(d().sceneName(), "level_screen");
    EXPECT_EQ(countLog("if(get_rateus_item==2)", from), 1);
    expectUnlocked();

    // A later run: unlocked on the first frame of the activity selection.
    restart();
    d().launch();
    EXPECT_EQ(gs::get_rateus_item, 1);
    from = mark();
    goTo("level_screen");
    EXPECT_EQ(countLog("if(get_rateus_item==2)", from), 0);
    expectUnlocked();
    tapImage("Level-3.png");
    EXPECT_EQ(countChildren<Rate_Us_Popup_screen>(level()), 0);
    d().wait(3.1);
    EXPECT_EQ(d().sceneName(), "Dressup_playarea");
}

}  // namespace
