// The names a script can use and what the player suggests for one it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/catalog.h"
#include "player/names.h"
#include "player/selector.h"

namespace player {
namespace {

// The distance is the number of single edits: insert, delete, replace, or swap two neighbours. The
// swap makes "wiat" 1 edit from "wait", where replacing letters would take 2. "kitten" to
// "sitting" takes 3: k to s, e to i, and a g added.
TEST(Names, DistanceCountsEditsWithoutCase) {
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"", "", 0},
        {"wait", "wait", 0},
        {"wait", "WAIT", 0},
        {"wait", "wiat", 1},
        {"wait", "wai", 1},
        {"wait", "waits", 1},
        {"wait", "walt", 1},
        {"", "abc", 3},
        {"kitten", "sitting", 3},
        {"HelloWorl", "HelloWorld", 1},
        {"level-screen", "level_screen", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Each pair is measured both ways, since the result must not depend on which word was
        // typed and which is known. This also runs the empty word on either side.
        EXPECT_EQ(nameDistance(c.a, c.b), c.distance);
        EXPECT_EQ(nameDistance(c.b, c.a), c.distance);
    }
}

// A suggestion must be a likely typing slip. "wait-fro" is one swap from "wait-for", while
// "frobnicate" is far from every known name and gets an empty list.
TEST(Names, NearestNamesAreSlipsOnly) {
    const std::vector<std::string> known{"wait", "wait-for", "wait-scene", "frames", "tap"};
    const struct {
        const char* word;
        std::vector<std::string> nearest;
    } cases[] = {
        {"wiat", {"wait"}},
        {"wait-fro", {"wait-for"}},
        {"tpa", {"tap"}},
        {"frobnicate", {}},
        {"wait", {}},  // the name itself is no suggestion
        {"x", {}},     // a single letter is one edit from nothing here
        {"wait-scen", {"wait-scene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Compares the whole list, so an extra suggestion fails the test just as a missing one
        // does.
        EXPECT_EQ(nearestNames(c.word, known), c.nearest);
    }
}

// The text has up to two parts: the nearest name if there is one, then either the whole list when
// it is short or the command that shows it. "zzzzzz" is near nothing and gets the list alone.
TEST(Names, SuggestionListsShortListsAndPointsToLongOnes) {
    const std::vector<std::string> shortList{"music", "effects"};
    EXPECT_EQ(suggestionText("musik", shortList),
              "; did you mean 'music'?; one of: music, effects");
    EXPECT_EQ(suggestionText("zzzzzz", shortList), "; one of: music, effects");
    std::vector<std::string> longList;
    for (int i = 0; i < 40; ++i) {
        longList.push_back("Image-" + std::to_string(i) + ".png");
    }
    // "pgn" for "png" is one swap, so Image-7.png is 1 edit away, while Image-1.png would take 2
    // and is not offered. Forty names are too many to print; the third argument names the list to
    // point to, and without it that part is left out.
    EXPECT_EQ(suggestionText("Image-7.pgn", longList, "nodes"),
              "; did you mean 'Image-7.png'?; `vellumire list nodes` shows them all");
    EXPECT_EQ(suggestionText("Image-7.pgn", longList), "; did you mean 'Image-7.png'?");
}

TEST(Catalog, ListsHoldWhatScriptsName) {
    // An exact comparison, so the names below must be in the catalog letter for letter, odd
    // spellings included.
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    EXPECT_TRUE(has(screenClassNames(), "spa_screen_playarea"));
    EXPECT_TRUE(has(screenClassNames(), "Baby_setting_panel"));
    // A host method is listed by its name and its JNI signature: ()V takes nothing and returns
    // nothing, ()F returns a float, and (J)V takes a long.
    EXPECT_TRUE(has(hostMethodLines(), "rateUs ()V"));
    EXPECT_TRUE(has(hostMethodLines(), "getScaleLevel ()F"));
    EXPECT_TRUE(has(hostMethodLines(), "Submit_Score (J)V"));
    EXPECT_TRUE(has(savedKeyNames(), "chack_lock_level"));
    EXPECT_TRUE(has(savedKeyNames(), "makeupneckless"));
    EXPECT_TRUE(has(soundNames(), "click.mp3"));
    // Sounds and images are separate lists; the two negative checks catch a file name that lands
    // in the wrong one.
    EXPECT_FALSE(has(soundNames(), "Level-3.png"));
    EXPECT_TRUE(has(imageNames(), "Level-3.png"));
    EXPECT_FALSE(has(imageNames(), "click.mp3"));
    // Each name once: the method two calls share is listed once.
    for (const auto* list : {&hostMethodLines(), &savedKeyNames(), &soundNames(), &imageNames()}) {
        // Sorting puts equal names side by side, where adjacent_find sees them. It is done on a
        // copy, as the catalog's own list is returned by reference and is not to be reordered.
        std::vector<std::string> sorted = *list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
    // The exact count makes an added or lost key show up here, so the number has to be changed
    // together with the catalog.
    EXPECT_EQ(savedKeyNames().size(), 20u);
}

// The pattern must cover the whole text: '?' takes exactly one character, so "Level-?.png" refuses
// "Level-10.png", and '*' may take none, so it matches the empty text. A class is negated by '!'
// or '^' alike, and letter case counts, which is why one pattern lists both S and s.
TEST(Glob, MatchesStarsQuestionMarksAndClasses) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"Level-*.png", "Level-3.png", true},
        {"Level-?.png", "Level-3.png", true},
        {"Level-?.png", "Level-10.png", false},
        {"Level-[12].png", "Level-1.png", true},
        {"Level-[12].png", "Level-2.png", true},
        {"Level-[12].png", "Level-3.png", false},
        {"Level-[1-3].png", "Level-3.png", true},
        {"Level-[1-3].png", "Level-4.png", false},
        {"Level-[!1].png", "Level-1.png", false},
        {"Level-[!1].png", "Level-2.png", true},
        {"Level-[^12].png", "Level-3.png", true},
        {"*-[0-9]_Penal.png", "Lips-7_Penal.png", true},
        {"[]]x", "]x", true},  // a ']' first in the class is one of it
        {"a[b", "a[b", true},  // an unclosed '[' is itself
        {"a[b", "ab", false},
        {"*[Ss]ound*", "Sound-On.png", true},
        {"*", "", true},
        {"?", "", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(globMatch(c.pattern, c.text), c.match);
    }
}

}  // namespace
}  // namespace player
