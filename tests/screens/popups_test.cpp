// The two screens no other screen opens in this build: the language popup and the description
// screen.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "player/scene_query.h"
#include "screens/description_screen.h"
#include "screens/language_selection.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/test_names.h"

namespace {

// Tests build on goTo("LanguageSelection"): popup() is null while another screen runs, and
// languageAt() dereferences it unchecked.
class LanguageTest : public ScreenFixture {
protected:
    LanguageSelection* popup() { return screen<LanguageSelection>(); }
    // Where a language button sits on the screen (also while it is hidden).
    engine::Vec2 languageAt(int i) { return popup()->languageMenu(i)->getPosition(); }
};

// `index` counts from 0 and is both the argument of languageMenu() and the value expected in
// gs::LanguageID; `place` is where the button must sit and where the test taps.
struct LanguageCase {
    int index;
    engine::Vec2 place;
};

class LanguageChoiceTest : public LanguageTest,
                           public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoiceTest, ChoosingALanguageSavesItAndGoesToTheMainMenu) {
    const LanguageCase& c = GetParam();
    goTo("LanguageSelection");
    EXPECT_EQ(languageAt(c.index), c.place);
    // The buttons stay hidden for the first second, so a tap before this wait would choose
    // nothing.
    d().wait(1.1);
    const size_t from = mark();
    d().tap(c.place);
    EXPECT_EQ(gs::LanguageID, c.index);
    EXPECT_EQ(countLog("lang_id" + std::to_string(c.index), from), 1);
    const auto writes = eventsOf("store", from);
    // Fatal on purpose: the lines below index both events, and the order matters, with the value
    // written before the flush.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]->fields["key"], "set_language");
    // The saved number is one above the index kept in memory: button 4 sets LanguageID to 4 but
    // stores 5.
    EXPECT_EQ(writes[0]->fields["value"], c.index + 1);
    EXPECT_EQ(writes[1]->fields["op"], "flush");
    EXPECT_EQ(gs::set_language, engine::SettingsStore::getInstance());
    d().frames(1);
    EXPECT_EQ(d().sceneName(), "HelloWorld");
}

// Three columns, four rows; the last two buttons fill the first places of the last row.
INSTANTIATE_TEST_SUITE_P(
    Grid, LanguageChoiceTest,
    ::testing::Values(LanguageCase{0, {180, 740}}, LanguageCase{4, {380, 570}},
                      LanguageCase{8, {580, 400}}, LanguageCase{9, {180, 235}},
                      LanguageCase{10, {380, 235}}),
    [](const auto& p) {
        return test_support::testName({"language", std::to_string(p.param.index)});
    });

TEST_F(LanguageTest, ButtonsCannotBePressedWhileHidden) {
    goTo("LanguageSelection");
    const size_t from = mark();
    d().tap(languageAt(0));  // hidden for the first second
    d().tap({670, 860});     // the close button is still sliding in, hidden for two seconds
    // Still inside the first second, so a late reaction to either tap would show up in the checks
    // below.
    d().wait(0.5);
    EXPECT_TRUE(eventsOf("store", from).empty());
    EXPECT_EQ(countEffect("click.mp3", from), 0);
    EXPECT_EQ(d().sceneName(), "LanguageSelection");
    EXPECT_FALSE(popup()->closeMenu()->isVisible());
    // Together with the frames already run this passes one second: the language buttons are shown
    // while the close button still has to wait.
    d().wait(0.5);
    EXPECT_TRUE(popup()->languageButton(0)->isVisible());
    // Brings the total past two seconds, when the close button has ended its slide at the very
    // point tapped in vain above.
    d().wait(1.1);
    EXPECT_TRUE(popup()->closeMenu()->isVisible());
    EXPECT_EQ(popup()->closeMenu()->getPosition(), engine::Vec2(670, 860));
}

TEST_F(LanguageTest, CloseMovesThePopupOutOfSightAndTheBackgroundDoesNothing) {
    goTo("LanguageSelection");
    d().wait(2.2);
    // Measured only after the slide-in, so that the tap on the frame hits it at rest; 384 is half
    // the screen width of 768.
    const engine::Vec2 centre = centreOf(*popup()->frame());
    EXPECT_NEAR(centre.x, 384, 0.5f);
    size_t from = mark();
    d().tap({40, 40});  // the background
    d().tap(centre);    // the frame
    EXPECT_EQ(countEffect("click.mp3", from), 0);
    EXPECT_TRUE(eventsOf("store", from).empty());
    EXPECT_EQ(popup()->getPosition(), engine::Vec2(0, 0));

    from = mark();
    tapImage("PopUp_Close_Tamsora.png");
    EXPECT_EQ(countEffect("click.mp3", from), 1);
    // Closing moves the whole layer and removes nothing, so popup() still finds it. Both numbers
    // are exact as floats (multiples of 64 and 4), which lets them be compared with ==.
    EXPECT_EQ(popup()->getPosition(), engine::Vec2(564654592.0f, 56456456.0f));
    EXPECT_EQ(d().sceneName(), "LanguageSelection");
}

class DescriptionTest : public ScreenFixture {};

TEST_F(DescriptionTest, BuildAsksForAFullScreenAdAndShowsNineLinesThatFit) {
    // The second visit shows that the ad is requested on each build, not once per run; the mark is
    // renewed inside the loop so that each visit counts only its own calls.
    for (int visit = 1; visit <= 2; ++visit) {
        const size_t from = mark();
        goTo("Description_screen");
        EXPECT_EQ(countHost("AppLovin_FullAd", from), 1) << "visit " << visit;
        EXPECT_EQ(countLog("AppLovin_FullAd CALLED", from), 1);
    }
    const auto& lines = screen<Description_screen>()->lines();
    // Heights by line index, 70 apart: 750 for the first line down to 750 - 8 * 70 = 190 for the
    // ninth.
    const float ys[] = {750, 680, 610, 540, 470, 400, 330, 260, 190};
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_NE(lines[i], nullptr);
        EXPECT_FALSE(lines[i]->getString().empty());
        EXPECT_EQ(lines[i]->getFontFile(), "fonts/Marker Felt.ttf");
        EXPECT_FLOAT_EQ(lines[i]->getFontSize(), i == 6 ? 44 : 45);
        EXPECT_EQ(lines[i]->getPosition(), engine::Vec2(375.014f, ys[i]));
        // The position alone does not show whether a text fits, so the box it covers on the screen
        // is held against the width of 768.
        const engine::Rect box = player::screenBox(*lines[i]);
        EXPECT_GE(box.minX(), 0) << lines[i]->getString();
        EXPECT_LE(box.maxX(), 768) << lines[i]->getString();
    }
}

TEST_F(DescriptionTest, HomeButtonLeadsToTheMainMenuWhichAsksForMoreGamesAgain) {
    goTo("Description_screen");
    const size_t from = mark();
    tapImage("Description.png");
    EXPECT_EQ(countEffect("play_btn.mp3", from), 1);
    EXPECT_EQ(d().sceneName(), "HelloWorld");
    // The main menu's request is looked for only after this delay; the mark set before the tap
    // keeps requests from before it out of the count.
    d().wait(1.1);
    EXPECT_EQ(countHost("moreGames", from), 1);
}

}  // namespace
