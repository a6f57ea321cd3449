// The game's placeholder pack: every asset the game names is there, with sizes that make the
// game's layouts and hit tests work on a 768 x 1024 screen.
#include <algorithm>
#include <cmath>

#include "app/game_assets.h"
#include "engine/assets.h"
#include "tests/screens/asset_boxes.h"
#include "tests/screens/asset_names.h"

namespace {

using engine::AssetInfo;
using engine::AssetKind;
using engine::AssetPack;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Checks the sizes, looks and particle settings of the installed asset pack against the names the
// game uses and the places where it draws them. Each test starts from a freshly installed pack,
// reads entries by name and, for layout questions, turns an image size, a centre and a scale into
// a box. The tests lean on each other: one bounds the sizes, one makes the images of a numbered
// set equal in size, and the overlap and cover tests then need to try only some images of a set.
// The coordinates are written out here, so a layout change in the game has to be repeated in these
// tables.
class PlaceholderPackTest : public ::testing::Test {
protected:
    // The pack is one shared instance, so it is emptied before the install to drop entries left by
    // an earlier test, and emptied again afterwards so that none of these reach the next one.
    void SetUp() override {
        AssetPack::reset();
        gs::installGameAssets();
    }
    void TearDown() override { AssetPack::reset(); }
    static AssetPack* pack() { return AssetPack::getInstance(); }

    static Size sizeOf(const std::string& image) { return asset_test::imageSize(image); }
    // The box of an image drawn centred at `at` with a scale, as a sprite's bounding box.
    static Rect box(const std::string& image, Vec2 at, float sx = 1, float sy = 1) {
        return asset_test::imageBox(image, at, sx, sy);
    }
};

TEST_F(PlaceholderPackTest, ListsEveryAssetTheGameNamesAndNothingElse) {
    for (const AssetKind kind :
         {AssetKind::Image, AssetKind::Sound, AssetKind::Particle, AssetKind::Font}) {
        const std::set<std::string> expected = asset_test::gameAssetNames(kind);
        const std::set<std::string> listed = pack()->manifestNames(kind);
        std::vector<std::string> missing, extra;
        // std::set_difference needs both ranges sorted, which std::set guarantees. It runs once in
        // each direction: names the game uses but the pack lacks, then names the pack lists but
        // the game does not use.
        std::set_difference(expected.begin(), expected.end(), listed.begin(), listed.end(),
                            std::back_inserter(missing));
        std::set_difference(listed.begin(), listed.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << "kind " << static_cast<int>(kind) << " missing "
                                     << ::testing::PrintToString(missing);
        EXPECT_TRUE(extra.empty())
            << "kind " << static_cast<int>(kind) << " not used " << ::testing::PrintToString(extra);
        for (const std::string& name : expected) {
            const AssetInfo* info = pack()->find(name);
            // Stops the test here because the next lines read through the pointer.
            ASSERT_NE(info, nullptr) << name;
            EXPECT_EQ(info->kind, kind) << name;
            // An empty path means the entry has no real file behind it.
            EXPECT_TRUE(info->realPath.empty()) << name;
        }
    }
}

TEST_F(PlaceholderPackTest, EveryImageHasAPositiveSizeThatFitsTheScreen) {
    for (const std::string& name : pack()->manifestNames(AssetKind::Image)) {
        const Size s = sizeOf(name);
        EXPECT_GT(s.width, 0) << name;
        EXPECT_GT(s.height, 0) << name;
        EXPECT_LE(s.width, 768) << name;
        EXPECT_LE(s.height, 1024) << name;
        // An alpha of 0 would leave the image invisible even with a valid size.
        EXPECT_GT(pack()->peek(name)->look.color.a, 0) << name << " would draw nothing";
    }
}

// The limits apply to the longer side after scaling, not to the raw image. The settings button,
// drawn at 1.2 with limits 80 to 140, may therefore be about 67 to 116 long in the pack.
struct SizeClass {
    const char* what;
    std::vector<const char*> images;
    float scale;  // as drawn
    float minSide, maxSide;
};

TEST_F(PlaceholderPackTest, ImagesAreSizedAsDrawnForThisScreen) {
    // The upper limits of the side panel items follow the spacing of their slots: 114 stays below
    // the 115 between makeup slots, and 104 below the 105 between the two closest dress-up slots.
    // Moving slots closer together means lowering these limits too.
    const std::vector<SizeClass> classes = {
        {"settings panel buttons",
         {"Rate-Us.png", "Menu-Button.png", "Sound-On.png", "Sound-Off.png",
          "main_Share-Button.png", "More.png"},
         1,
         80,
         140},
        {"settings button (drawn at 1.2)", {"Setting-Button.png"}, 1.2f, 80, 140},
        {"screen buttons",
         {"video_ads_button.png", "Home-Button.png", "Description.png", "Play_Button_Anim_1.png",
          "rateus_button.png", "Setting_close.png"},
         1,
         60,
         200},
        {"spa tool buttons",
         {"Shower-Button.png", "Towel-button.png", "Blackheads-button.png",
          "Pimple Remover Penal.png", "Twizzer.png", "Stemer-button.png"},
         1,
         80,
         140},
        {"category buttons",
         {"Lence-Tool.png", "Comb-Tool.png", "Neckless-Tool.png", "Top Button.png",
          "Tail Button.png"},
         1,
         80,
         140},
        {"bubbles", {"bubble.png", "bubble1.png", "bubble2.png"}, 1, 60, 100},
        {"spa tools",
         {"Soap-use.png", "Shower-use.png", "Towel-use.png", "Pimple Remover_Use.png",
          "Twizzer_use 1.png", "Mask-1-use.png", "Stemer.png"},
         1,
         80,
         200},
        {"drops and pimples", {"Water_Drop.png", "Pimple-Dots'.png"}, 1, 10, 60},
        {"level pictures", {"Level-1.png", "Level-2.png", "Level-3.png"}, 1, 250, 320},
        {"makeup panel items at their panel scale",
         {"Lence 1_Penal.png", "Lip 1_Penal.png"},
         1,
         60,
         114},
        {"hair panel items at 0.6", {"Hair 1_Penal.png"}, 0.6f, 60, 114},
        {"necklace panel items at 0.5", {"Neckless 1_Penal.png"}, 0.5f, 60, 114},
        {"dress-up panel items at 0.7", {"Top 1_Penal.png", "Prop 1_Penal.png"}, 0.7f, 60, 104},
        {"tail panel items at 0.5", {"Tail 1_Penal.png"}, 0.5f, 60, 104},
    };
    for (const SizeClass& c : classes) {
        for (const char* image : c.images) {
            const Size s = sizeOf(image);
            // Only the longer side is measured, so a narrow image passes as long as its length is
            // in range.
            const float longest = std::max(s.width, s.height) * c.scale;
            EXPECT_GE(longest, c.minSide) << c.what << ": " << image;
            EXPECT_LE(longest, c.maxSide) << c.what << ": " << image;
        }
    }
    const Size popup = sizeOf("rate_popup.png");
    // The tolerance allows a width of 500 to 620 and a height of 360 to 480, enough for the popup
    // to hold its buttons.
    EXPECT_NEAR(popup.width, 560, 60);
    EXPECT_NEAR(popup.height, 420, 60);
}

TEST_F(PlaceholderPackTest, BackgroundsFillTheScreen) {
    for (const char* name :
         {"Loading_Background.png", "main_bg.png", "level_Background.png", "spa_I Pad Size.png",
          "Makeup_Bg.png", "Dressup_bg.png", "black_bg_Tamsora.png"}) {
        EXPECT_EQ(sizeOf(name), Size(768, 1024)) << name;
    }
}

// A sprite keeps the size it was made with when its image is swapped: the frames of one
// animation and the use images of one category must share one canvas.
TEST_F(PlaceholderPackTest, FramesAndUseImagesOfOneSetShareOneCanvas) {
    // These sets are listed by hand because their names do not come from one of the numbered
    // patterns picked out below.
    const std::vector<std::vector<std::string>> sets = {
        {"bubble.png", "bubble1.png", "bubble2.png"},
        {"Twizzer_use 1.png", "Twizzer_use 2.png"},
        {"tail-1.png", "tail-2.png", "tail-3.png"},
    };
    std::vector<std::vector<std::string>> all = sets;
    for (const asset_test::GameAsset& a : asset_test::gameAssets()) {
        const std::string pattern = a.name;
        const bool frames = pattern == "Bird-%d.png" || pattern == "Loading-%d.png" ||
                            pattern == "boy%d.png" || pattern == "girl%d.png" ||
                            pattern == "Play_Button_Anim_%d.png";
        const bool items = pattern.find("_Use.png") != std::string::npos ||
                           pattern.find("_Penal.png") != std::string::npos;
        // An entry whose last number is 0 has no run to expand. Of the others, only the five
        // animations and the use and panel images of the item categories are kept.
        if (a.last == 0 || !(frames || items)) {
            continue;
        }
        std::vector<std::string> names;
        for (int n = a.first; n <= a.last; ++n) {
            names.push_back(asset_test::expand(a.name, n));
        }
        all.push_back(names);
    }
    // Guards the filter above, since a renamed pattern would otherwise drop its set unnoticed. The
    // sum is 3 sets by hand, 5 animations, 9 makeup and 7 dress-up categories with two sets each,
    // 40 in all. A new category changes this number.
    EXPECT_EQ(all.size(), 3u + 5u + 9u * 2 + 7u * 2);
    for (const std::vector<std::string>& names : all) {
        for (const std::string& name : names) {
            // Comparing each image with the first is enough, because equal sizes to one image mean
            // equal sizes throughout.
            EXPECT_EQ(sizeOf(name), sizeOf(names.front())) << name << " vs " << names.front();
        }
    }
}

// The order of the boxes matters only for the failure message, which names them by position
// starting at 1.
struct Group {
    std::string what;
    std::vector<Rect> boxes;  // pairwise apart
};

// Targets the game tests one after another by bounding box must not overlap where they sit.
TEST_F(PlaceholderPackTest, TargetsThatShareTheScreenDoNotOverlap) {
    std::vector<Group> groups;
    const asset_test::ActivitySelectionBoxes level = asset_test::activitySelectionBoxes();
    groups.push_back({"level pictures", {level.spa, level.makeup, level.dressup}});
    // The video button is paired with the makeup picture alone; its distance from the other two
    // pictures is not checked here.
    groups.push_back({"level screen video button and makeup picture", {level.video, level.makeup}});
    groups.push_back({"main menu buttons",
                      {box("Play_Button_Anim_5.png", {384, 200}),
                       box("video_ads_button.png", {100, 200}, 1.1f, 1.1f),
                       box("Setting-Button.png", {700, 200}, 1.2f, 1.2f)}});
    const char* fourth[] = {"Rate-Us.png", "Menu-Button.png"};
    for (int panel = 0; panel < 2; ++panel) {
        Group g{panel == 0 ? "main-menu settings panel, open" : "activity settings panel, open",
                {}};
        const char* images[] = {"Setting-Button.png", fourth[panel], "Sound-On.png",
                                "main_Share-Button.png", "More.png"};
        for (int i = 0; i < 5; ++i) {
            // The main menu's panel opens as a column at x 700 with y from 200 to 680, the
            // activity panel as a row at y 960 with x from 60 to 540. Both use steps of 120, and
            // only their second button differs.
            const Vec2 at = panel == 0 ? Vec2(700, 200.0f + 120 * i) : Vec2(60.0f + 120 * i, 960);
            const float s = i == 0 ? 1.2f : 1;
            g.boxes.push_back(box(images[i], at, s, s));
        }
        groups.push_back(g);
    }
    groups.push_back({"makeup video button and settings button",
                      {box("video_ads_button.png", {60.431f, 850.251f}),
                       box("Setting-Button.png", {60, 960}, 1.2f, 1.2f)}});
    groups.push_back({"dress-up video button and dress button",
                      {box("video_ads_button.png", {200, 820}), box("Top Button.png", {70, 820})}});

    // All 16 targets go into one group, so pimples are also checked against drops. The closest
    // pair, at (436.913, 445.905) and (463.868, 436.959), is only about 27 apart in x and 9 in y,
    // so images near the top of their allowed 10 to 60 range would collide.
    Group spa{"spa pimples and water drops", {}};
    const Vec2 pimples[] = {{253.214f, 550.715f}, {296.144f, 440.831f}, {496.814f, 550.729f},
                            {436.913f, 445.905f}, {392.985f, 590.674f}, {407.96f, 740.415f}};
    const Vec2 drops[] = {{318.108f, 708.513f}, {384, 705.518f},      {454.883f, 714.503f},
                          {505.8f, 504.848f},   {463.868f, 436.959f}, {330.088f, 409.005f},
                          {270.187f, 464.913f}, {299.139f, 532.802f}, {381.004f, 530.805f},
                          {377.011f, 626.647f}};
    for (const Vec2 p : pimples) {
        spa.boxes.push_back(box("Pimple-Dots'.png", p));
    }
    for (const Vec2 d : drops) {
        spa.boxes.push_back(box("Water_Drop.png", d));
    }
    groups.push_back(spa);
    groups.push_back({"eyebrow hairs",
                      {box("Hair-1_Left-Eye-Brow'.png", {302.134f, 688.71f}),
                       box("hair-3_Left-Eye-Brow.png", {246.226f, 698.693f}),
                       box("Hair-3_Right-Eye-Brow.png", {501.806f, 699.692f}),
                       box("Hair-1_Right-Wyw-Brow.png", {445.898f, 699.554f})}});
    // The same image is used for both eyes at the same height, so its width has to stay within the
    // 195.678 between the two centres.
    groups.push_back({"eye cucumbers",
                      {box("Right Cuce Use.png", {279.172f, 616.828f}),
                       box("Right Cuce Use.png", {474.85f, 616.828f})}});
    groups.push_back({"rate popup buttons",
                      {box("rateus_button.png", {293.144f, 391.198f}, 0.9f, 0.9f),
                       box("Setting_close.png", {481.836f, 391.198f}, 0.8f, 0.8f)}});
    Group languages{"language buttons", {}};
    for (int i = 0; i < 11; ++i) {
        // Fills rows of three from the top: i = 10 gives column 1 and row 3, so the eleventh
        // button sits at (380, 235). The row heights are listed because the last step is 165 and
        // not 170.
        const Vec2 at(180.0f + 200 * (i % 3), std::vector<float>{740, 570, 400, 235}[i / 3]);
        languages.boxes.push_back(
            box(asset_test::expand("Language_%d_Tamsora.png", i + 1), at, 0.7f, 0.7f));
    }
    groups.push_back(languages);
    // The closest neighbours in this column are 106.331 apart, less than the 140 that the size
    // test allows for a longer side, so the heights need this check of their own.
    Group column{"dress-up category buttons", {}};
    const std::pair<const char*, Vec2> buttons[] = {
        {"Top Button.png", {70, 820}},           {"Earings Button.png", {70, 713.669f}},
        {"Hair Button.png", {70, 606.844f}},     {"Necklace Button.png", {70, 494.030f}},
        {"Bracelet Button.png", {70, 384.210f}}, {"Prop Button.png", {70, 276.387f}},
        {"Tail Button.png", {69, 170}}};
    for (const auto& [image, at] : buttons) {
        column.boxes.push_back(box(image, at));
    }
    groups.push_back(column);

    // Each scale has to match the one the panel draws the item with, as the box is computed from
    // it.
    const std::pair<const char*, float> makeupItems[] = {
        {"Lence %d_Penal.png", 1},       {"Hair %d_Penal.png", 0.6f},
        {"Eye Lash %d_Penal.png", 0.8f}, {"Eye Shadow %d_Penal.png", 0.7f},
        {"Lip %d_Penal.png", 1},         {"Blusher %d_Penal.png", 1},
        {"Eye Brow %d_Penal.png", 1},    {"Earing %d_Penal.png", 1},
        {"Neckless %d_Penal.png", 0.5f}};
    for (const auto& [pattern, scale] : makeupItems) {
        Group g{std::string("makeup side panel: ") + pattern, {}};
        for (int slot = 0; slot < 5; ++slot) {
            // Slots run down from y 925 in steps of 115 to 465. Items 1 to 5 stand in for the
            // later ones, which share their canvas size by the test above.
            g.boxes.push_back(box(asset_test::expand(pattern, slot + 1), {715, 925.0f - 115 * slot},
                                  scale, scale));
        }
        groups.push_back(g);
    }
    const std::pair<const char*, float> dressItems[] = {
        {"DressupHair %d_Penal.png", 0.7f},   {"Top %d_Penal.png", 0.7f},
        {"Dressupearing %d_Penal.png", 0.7f}, {"Dressupnecklace %d_Penal.png", 0.7f},
        {"Braclate %d_Penal.png", 0.7f},      {"Prop %d_Penal.png", 0.7f},
        {"Tail %d_Penal.png", 0.5f}};
    for (const auto& [pattern, scale] : dressItems) {
        Group g{std::string("dress-up side panel: ") + pattern, {}};
        // The gaps are uneven, 105, 120, 130 and 120, so the heights are listed and not computed.
        const float slots[] = {755, 650, 530, 400, 280};
        for (int slot = 0; slot < 5; ++slot) {
            g.boxes.push_back(
                box(asset_test::expand(pattern, slot + 1), {715, slots[slot]}, scale, scale));
        }
        // The arrows share the panel with the five items, which makes seven boxes and 21 pairs for
        // each category.
        g.boxes.push_back(asset_test::dressupNextArrow());
        g.boxes.push_back(asset_test::dressupPreviousArrow());
        groups.push_back(g);
    }

    for (const Group& g : groups) {
        for (size_t i = 0; i < g.boxes.size(); ++i) {
            // Starting at i + 1 tests each pair once and never a box against itself.
            for (size_t j = i + 1; j < g.boxes.size(); ++j) {
                EXPECT_FALSE(g.boxes[i].intersectsRect(g.boxes[j]))
                    << g.what << ": targets " << i + 1 << " and " << j + 1 << " overlap";
            }
        }
    }
}

// Layers that the spa's tools must reach cover every place the tools work on, and frames hold
// their buttons.
TEST_F(PlaceholderPackTest, LayersCoverWhatTheyMustReach) {
    // The same 16 points as the pimples and water drops of the overlap test; keep both lists in
    // step.
    const std::vector<Vec2> faceSpots = {
        {253.214f, 550.715f}, {296.144f, 440.831f}, {496.814f, 550.729f}, {436.913f, 445.905f},
        {392.985f, 590.674f}, {407.96f, 740.415f},  {318.108f, 708.513f}, {384, 705.518f},
        {454.883f, 714.503f}, {505.8f, 504.848f},   {463.868f, 436.959f}, {330.088f, 409.005f},
        {270.187f, 464.913f}, {299.139f, 532.802f}, {381.004f, 530.805f}, {377.011f, 626.647f}};
    for (const char* layer : {"Soap_Mask.png", "Mask-1.png", "Mask-2.png"}) {
        // The farthest spots lie 129.787 to the left of this centre and 169.885 below it, so each
        // layer must be at least about 260 wide and 340 high. Only the centres of the targets are
        // tested, not their whole boxes.
        const Rect face = box(layer, {383.001f, 578.89f});
        for (const Vec2 p : faceSpots) {
            EXPECT_TRUE(face.containsPoint(p)) << layer << " misses " << p.x << "," << p.y;
        }
    }
    const Rect frame = box("rate_popup.png", {384, 512});
    for (const Rect& button : {box("rateus_button.png", {293.144f, 391.198f}, 0.9f, 0.9f),
                               box("Setting_close.png", {481.836f, 391.198f}, 0.8f, 0.8f)}) {
        EXPECT_TRUE(frame.containsPoint(button.origin));
        // Two opposite corners inside an upright frame put the whole button inside it.
        EXPECT_TRUE(frame.containsPoint({button.maxX(), button.maxY()}));
    }
    const Rect makeupPanel = asset_test::makeupSidePanel();
    const Rect dressPanel = asset_test::dressupSidePanel();
    // Visits 465, 580, 695, 810 and 925. These whole numbers are exact in a float, so rounding
    // cannot make the loop miss the last slot.
    for (float y = 465; y <= 925; y += 115) {
        EXPECT_TRUE(makeupPanel.containsPoint({715, y})) << y;
    }
    // The five item slots, followed by one point below them and one above.
    for (const float y : {755.0f, 650.0f, 530.0f, 400.0f, 280.0f, 171.559f, 839.461f}) {
        EXPECT_TRUE(dressPanel.containsPoint({715, y})) << y;
    }
}

TEST_F(PlaceholderPackTest, ParticleDefinitionsBurstOrEmitForEver) {
    for (const std::string& name : pack()->manifestNames(AssetKind::Particle)) {
        const engine::ParticleDefinition& d = pack()->peek(name)->particle;
        // These two must keep emitting until they are stopped, marked by a duration of -1; the
        // rest have to end by themselves within 1.5 s.
        const bool forever = name == "shower_particle.plist" || name == "steam.plist";
        if (forever) {
            EXPECT_EQ(d.duration, -1) << name;
        } else {
            EXPECT_GT(d.duration, 0) << name;
            EXPECT_LE(d.duration, 1.5) << name;
        }
        // With a zero in any of these three values the effect would run without showing a
        // particle.
        EXPECT_GT(d.particleLife, 0) << name;
        EXPECT_GT(d.maxParticles, 0) << name;
        EXPECT_GT(d.startSize, 0) << name;
    }
}

TEST_F(PlaceholderPackTest, ShapesFollowWhatTheImagesShow) {
    using engine::PlaceholderShape;
    for (const char* round :
         {"bubble.png", "bubble1.png", "Pimple-Dots'.png", "Water_Drop.png", "Right Cuce Use.png",
          "Cuce 1 Plate.png", "Cuce 2 Plate -.png", "Plate.png", "Setting-Button.png"}) {
        EXPECT_EQ(pack()->peek(round)->look.shape, PlaceholderShape::Circle) << round;
    }
    EXPECT_EQ(pack()->peek("main_bg.png")->look.shape, PlaceholderShape::Rect);
    EXPECT_EQ(pack()->peek("Level-1.png")->look.label, "spa");
    // The label carries the item's number, so placeholders of one category can be told apart on
    // the screen.
    EXPECT_EQ(pack()->peek("Lence 7_Penal.png")->look.label, "lens 7");
    // Items of one set look different from each other.
    const engine::Color4B a = pack()->peek("Lips-1_Use.png")->look.color;
    const engine::Color4B b = pack()->peek("Lips-2_Use.png")->look.color;
    // One differing colour channel is enough. Alpha is left out, since a difference in
    // transparency alone would not count as another colour.
    EXPECT_TRUE(a.r != b.r || a.g != b.g || a.b != b.b);
}

}  // namespace
