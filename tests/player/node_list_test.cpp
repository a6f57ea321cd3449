// vellumire list nodes: every selector it prints picks, as a tap counts, the very node it stands
// beside.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/layer.h"
#include "engine/node.h"
#include "player/driver.h"
#include "player/node_list.h"
#include "player/scene_query.h"
#include "player/script.h"
#include "player/selector.h"
#include "temp_dir.h"

namespace player {
namespace {

using player_test::TempDir;

// Takes each listed selector the way a script would: split into words, parsed, matched against the
// scene, narrowed to what is on screen. The node found must have the centre the listing gave.
TEST(NodeList, EverySelectorPicksItsNodeOnTheScreen) {
    for (const char* screen : {"HelloWorld", "level_screen", "spa_screen_playarea",
                               "Makeup_screen_playarea", "Dressup_playarea"}) {
        SCOPED_TRACE(screen);
        // Each screen starts with a fresh settings file, so nothing saved on one screen can change
        // the next. The directory is declared before the driver and so is removed after the driver
        // is gone.
        TempDir dir;
        Driver driver;
        DriverOptions options;
        options.storePath = (dir.path() / "settings.txt").string();
        std::string error;
        ASSERT_TRUE(driver.start(options, &error)) << error;
        driver.launch();
        driver.gotoScreen(screen);
        driver.wait(4);
        const std::vector<NodeListing> nodes = listNodes(*driver.scene());
        // An empty or nearly empty listing would let the loop below pass with little or nothing
        // checked.
        ASSERT_GT(nodes.size(), 3u);
        std::vector<std::string> seen;
        for (const NodeListing& n : nodes) {
            SCOPED_TRACE(n.selector);
            // The selector reads back through the script's own word splitting.
            std::vector<std::string> words;
            ASSERT_TRUE(splitWords(n.selector, &words, &error)) << error;
            // A name with a space is printed in quotes, as in "Top 4_Penal.png"[2], and must still
            // come back as a single word.
            ASSERT_EQ(words.size(), 1u);
            Selector s;
            ASSERT_TRUE(parseSelector(words[0], &s, &error)) << error;
            std::vector<const engine::Node*> onScreen;
            for (const engine::Node* m : matchingNodes(*driver.scene(), s)) {
                // Nodes off the screen are left out before counting, so the index in a selector
                // counts visible matches only.
                if (isOnScreen(*m)) {
                    onScreen.push_back(m);
                }
            }
            // Index 0 means that no [N] was written, and the first match is meant. Written indexes
            // start at 1, so [2] picks onScreen[1].
            const size_t index = s.index > 0 ? static_cast<size_t>(s.index) : 1;
            ASSERT_GE(onScreen.size(), index);
            // Works in both directions: a selector without [N] must have a single visible match,
            // and one with [N] must have several.
            EXPECT_EQ(s.index == 0, onScreen.size() == 1) << "[N] exactly when it is needed";
            const engine::Vec2 c = boxCentre(*onScreen[index - 1]);
            EXPECT_FLOAT_EQ(c.x, n.centre.x);
            EXPECT_FLOAT_EQ(c.y, n.centre.y);
            // Two nodes with the same selector could not be told apart in a script.
            EXPECT_EQ(std::find(seen.begin(), seen.end(), n.selector), seen.end()) << "twice";
            seen.push_back(n.selector);
        }
    }
}

// Uses nodes made by hand, so the format is tested without starting a game.
TEST(NodeList, TheTextHasOneAlignedLinePerNode) {
    std::vector<NodeListing> nodes(2);
    nodes[0].selector = "Setting-Button.png";
    nodes[0].kind = "menu_item";
    nodes[0].centre = engine::Vec2(700, 200);
    // The rectangle is given as a corner and a size but printed as two corners: 642.5 + 115 =
    // 757.5 and 142 + 116 = 258.
    nodes[0].box = engine::Rect(642.5f, 142, 115, 116);
    nodes[1].selector = "\"Top 4_Penal.png\"[2]";
    nodes[1].kind = "sprite";
    // This centre does not lie in the box set below, so the text must take it from the field and
    // not work it out from the box.
    nodes[1].centre = engine::Vec2(10.5f, -3);
    nodes[1].box = engine::Rect(0, 0, 21, 2);
    // Columns are padded to their longest entry plus two spaces. The second selector has 20
    // characters and the first 18, so the first gets four spaces after it. Whole numbers are
    // printed without a decimal point.
    EXPECT_EQ(nodeListingText(nodes),
              "Setting-Button.png    menu_item  at 700, 200  box \"642.5 142 757.5 258\"\n"
              "\"Top 4_Penal.png\"[2]  sprite     at 10.5, -3  box \"0 0 21 2\"\n");
}

}  // namespace
}  // namespace player
