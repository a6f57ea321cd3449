// The placeholder sizes against the activities' layouts: targets tested on the same touch stay
// apart, targets parked off the screen cannot be reached, and panels and characters fit on the
// 768 x 1024 screen around what they hold.
#include <string>
#include <utility>
#include <vector>

#include "app/game_assets.h"
#include "engine/assets.h"
#include "makeup/makeup_catalogue.h"
#include "makeup/makeup_panels.h"
#include "tests/screens/asset_boxes.h"
#include "tests/screens/asset_names.h"

namespace {

using asset_test::contains;
using asset_test::expand;
using asset_test::imageBox;
using asset_test::kScreen;
using engine::Rect;
using engine::Vec2;

struct Target {
    std::string what;
    Rect box;
};

void expectApart(const std::string& group, const std::vector<Target>& targets) {
    for (size_t i = 0; i < targets.size(); ++i) {
        for (size_t j = i + 1; j < targets.size(); ++j) {
            EXPECT_FALSE(targets[i].box.intersectsRect(targets[j].box))
                << group << ": " << targets[i].what << " and " << targets[j].what << " overlap";
        }
    }
}

class AssetLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AssetPack::reset();
        gs::installGameAssets();
    }
    void TearDown() override { engine::AssetPack::reset(); }
};

// One page of a side panel as shown: its five items (first item number `first`) and the arrow
// that shows with it.
struct PanelPage {
    std::string what;
    std::vector<Target> items;
    Target arrow;
};

std::vector<PanelPage> makeupPages() {
    constexpr float kArrowScale = 0.8f;
    std::vector<PanelPage> pages;
    // The scene's own catalogue and slot table (their values are pinned by the makeup tests):
    // the placeholders must fit the layout the game uses.
    for (const makeup::CategoryRow& row : makeup::kCatalogue) {
        const makeup::SlotTable& slots =
            makeup::kSlots[static_cast<size_t>(makeup::index(row.category))];
        const float scale = row.panelScale;
        const auto page = [&](const char* what, const auto& ys, int first, Target arrow) {
            PanelPage out{std::string(row.panelPattern) + " " + what, {}, std::move(arrow)};
            for (size_t slot = 0; slot < ys.size(); ++slot) {
                const std::string item = expand(row.panelPattern, first + static_cast<int>(slot));
                out.items.push_back(
                    {item, imageBox(item, {makeup::kSlotX, ys[slot]}, scale, scale)});
            }
            return out;
        };
        pages.push_back(page(
            "page 1", slots.page1OnOpen, 1,
            {"next arrow", imageBox("Next_Arrow.png", {725.437f, 365}, kArrowScale, kArrowScale)}));
        pages.push_back(page(
            "page 1 again", slots.page1OnBack, 1,
            {"next arrow", imageBox("Next_Arrow.png", {726.437f, 365}, kArrowScale, kArrowScale)}));
        pages.push_back(page(
            "page 2", slots.page2, 6,
            {"previous arrow", imageBox("Prew_Arrow.png", {716, 983}, kArrowScale, kArrowScale)}));
    }
    return pages;
}

std::vector<PanelPage> dressupPages() {
    const std::pair<const char*, float> categories[] = {
        {"DressupHair %d_Penal.png", 0.7f},   {"Top %d_Penal.png", 0.7f},
        {"Dressupearing %d_Penal.png", 0.7f}, {"Dressupnecklace %d_Penal.png", 0.7f},
        {"Braclate %d_Penal.png", 0.7f},      {"Prop %d_Penal.png", 0.7f},
        {"Tail %d_Penal.png", 0.5f}};
    const float slots[] = {755, 650, 530, 400, 280};
    std::vector<PanelPage> pages;
    for (const auto& [pattern, scale] : categories) {
        for (int first : {1, 6}) {
            PanelPage page{std::string(pattern) + (first == 1 ? " page 1" : " page 2"), {}, {}};
            for (int slot = 0; slot < 5; ++slot) {
                const std::string item = expand(pattern, first + slot);
                page.items.push_back({item, imageBox(item, {715, slots[slot]}, scale, scale)});
            }
            page.arrow = first == 1 ? Target{"next arrow", asset_test::dressupNextArrow()}
                                    : Target{"previous arrow", asset_test::dressupPreviousArrow()};
            pages.push_back(page);
        }
    }
    return pages;
}

TEST_F(AssetLayoutTest, SidePanelItemsStayApartFromTheArrowShownWithThem) {
    std::vector<PanelPage> pages = makeupPages();
    const std::vector<PanelPage> dressup = dressupPages();
    pages.insert(pages.end(), dressup.begin(), dressup.end());
    EXPECT_EQ(pages.size(), 9u * 3 + 7u * 2);
    for (const PanelPage& page : pages) {
        std::vector<Target> targets = page.items;
        targets.push_back(page.arrow);
        expectApart(page.what, targets);
    }
}

// The side panel lies on the screen and its picture holds the items and arrows drawn on it.
TEST_F(AssetLayoutTest, SidePanelsFitTheScreenAndHoldTheirItemsAndArrows) {
    const std::pair<const char*, std::pair<Rect, std::vector<PanelPage>>> panels[] = {
        {"makeup", {asset_test::makeupSidePanel(), makeupPages()}},
        {"dress-up", {asset_test::dressupSidePanel(), dressupPages()}},
    };
    for (const auto& [what, panel] : panels) {
        const auto& [frame, pages] = panel;
        EXPECT_TRUE(contains(kScreen, frame)) << what << " side panel leaves the screen";
        for (const PanelPage& page : pages) {
            for (const Target& t : page.items) {
                EXPECT_TRUE(contains(frame, t.box)) << what << ": " << t.what;
            }
            EXPECT_TRUE(contains(frame, page.arrow.box)) << what << ": " << page.what << " arrow";
        }
    }
}

TEST_F(AssetLayoutTest, MakeupDownPanelRowsStayApartFromTheRowButtons) {
    const Target next{"row next", imageBox("down_panal_next_button.png", {725.422f, 280.335f})};
    const Target back{"row back", imageBox("down_panal_back_button.png", {40, 280})};
    const auto button = [](const char* image, Vec2 at) {
        return Target{image, imageBox(image, at)};
    };
    expectApart("row 1", {button("Lence-Tool.png", {150, 101.674f}),
                          button("Eye-Lash-Tool.png", {381.004f, 132.623f}),
                          button("Eye-Shadow-Tool.png", {624.604f, 126.633f}), next});
    expectApart("row 2", {button("Comb-Tool.png", {150, 101.674f}),
                          button("Lipstick-tool.png", {380, 132.623f}),
                          button("Blusher-Tool-Penal.png", {650, 126.633f}), next, back});
    expectApart("row 3", {button("Eye-Brow-Tool.png", {150, 101}),
                          button("Earing-Tool-Penal.png", {380, 101}),
                          button("Neckless-Tool.png", {620, 126}), back});
}

TEST_F(AssetLayoutTest, ActivitySelectionHomeButtonClearsTheJumpingPictures) {
    const asset_test::ActivitySelectionBoxes level = asset_test::activitySelectionBoxes();
    expectApart("activity selection", {{"spa picture", level.spa},
                                       {"makeup picture", level.makeup},
                                       {"dress-up picture", level.dressup},
                                       {"home button", level.home},
                                       {"video button", level.video}});
}

// The spa's tool panel scrolls by whole screens: every button lies inside its own page, so a
// page scrolled away leaves nothing on the screen, and the tap targets of a page stay apart.
TEST_F(AssetLayoutTest, SpaToolButtonsStayInsideTheirPageAndApart) {
    struct Button {
        const char* image;
        Vec2 at;  // in the panel, which sits 10 points up
        bool target;
    };
    const std::vector<Button> buttons = {
        {"Soap-button-1.png", {140.4f, 150.599f}, true},
        {"Soap-button-2.png", {140.4f, 95.599f}, false},
        {"Shower-Button.png", {415.949f, 130}, true},
        {"Towel-button.png", {665.537f, 130}, true},
        {"Blackheads-button.png", {913, 130.549f}, true},
        {"Pimple Remover Penal.png", {1183, 130}, true},
        {"Twizzer.png", {1433, 130}, true},
        {"Mask-1-button1.png", {1681, 160}, true},
        {"Mask-1-button2.png", {1696, 100}, false},
        {"Shower-Button.png", {1951, 130}, true},
        {"Towel-button.png", {2201, 130}, true},
        {"Mask-2-button1.png", {2449, 160}, true},
        {"Mask-2-button2.png", {2464, 100}, false},
        {"Shower-Button.png", {2719, 130}, true},
        {"Towel-button.png", {2969, 130}, true},
        {"Plate.png", {3222, 130.417f}, false},
        {"Cuce 1 Plate.png", {3182, 140.417f}, false},
        {"Cuce 2 Plate -.png", {3257, 140.417f}, false},
        {"Stemer-button.png", {3472, 150}, true},
        {"Towel-button.png", {3737, 130}, true},
    };
    std::vector<std::vector<Target>> pages(5);
    for (const Button& b : buttons) {
        const int page = static_cast<int>(b.at.x / 768);
        ASSERT_LT(page, 5) << b.image;
        const Rect box = imageBox(b.image, {b.at.x - 768.0f * page, b.at.y + 10});
        EXPECT_TRUE(contains(kScreen, box)) << "page " << page << ": " << b.image;
        if (b.target) {
            pages[page].push_back({b.image, box});
        }
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].size(), p == 4 ? 2u : 3u);
        expectApart("tool page " + std::to_string(p), pages[p]);
    }
}

TEST_F(AssetLayoutTest, ParkedTargetsCannotBeReached) {
    // Row 1 of the makeup down panel parks the row back button just left of the screen.
    const Rect back = imageBox("down_panal_back_button.png", {-40, 280.335f});
    EXPECT_LT(back.maxX(), 0) << "the row back button shows at the left edge on row 1";
    // The spa's tools wait right of the screen at (1000, 512); the shower hangs from (0.5, 0.8).
    for (const char* tool :
         {"Soap-use.png", "Shower-use.png", "Towel-use.png", "Blackheads-use-2.png",
          "Pimple Remover_Use.png", "Twizzer_use 1.png", "Twizzer_use 2.png", "Mask-1-use.png",
          "Mask-2-use.png", "Right Cuce Use.png", "Stemer.png"}) {
        const bool shower = std::string(tool) == "Shower-use.png";
        const Vec2 anchor(0.5f, shower ? 0.8f : 0.5f);
        EXPECT_GT(imageBox(tool, {1000, 512}, 1, 1, anchor).minX(), 768) << tool << " parked";
        for (const Vec2 rest : {Vec2(630, 512), Vec2(580, 512)}) {
            EXPECT_TRUE(contains(kScreen, imageBox(tool, rest, 1, 1, anchor)))
                << tool << " at rest " << rest.x;
        }
    }
}

// The spa's probes and tools against the face parts they treat: each pimple, hair and water
// drop can be treated alone with the finger on the screen, and each cucumber slice lands only on
// its own eye.
TEST_F(AssetLayoutTest, SpaProbesReachEachFacePartAlone) {
    const std::vector<Vec2> pimples = {{253.214f, 550.715f}, {296.144f, 440.831f},
                                       {496.814f, 550.729f}, {436.913f, 445.905f},
                                       {392.985f, 590.674f}, {407.96f, 740.415f}};
    const std::vector<Vec2> hairs = {
        {302.134f, 688.71f}, {246.226f, 698.693f}, {501.806f, 699.692f}, {445.898f, 699.554f}};
    const std::vector<const char*> hairImages = {
        "Hair-1_Left-Eye-Brow'.png", "hair-3_Left-Eye-Brow.png", "Hair-3_Right-Eye-Brow.png",
        "Hair-1_Right-Wyw-Brow.png"};
    const std::vector<Vec2> drops = {
        {318.108f, 708.513f}, {384, 705.518f},      {454.883f, 714.503f}, {505.8f, 504.848f},
        {463.868f, 436.959f}, {330.088f, 409.005f}, {270.187f, 464.913f}, {299.139f, 532.802f},
        {381.004f, 530.805f}, {377.011f, 626.647f}};
    const char* pimple = "Pimple-Dots'.png";
    // Pimple remover: its probe (scale 1) sits at the finger + (-40, 90).
    for (size_t i = 0; i < pimples.size(); ++i) {
        const Vec2 finger = pimples[i] + Vec2(40, -90);
        EXPECT_TRUE(kScreen.containsPoint(finger)) << "pimple " << i + 1;
        const Rect probe = imageBox(pimple, pimples[i]);
        for (size_t j = 0; j < pimples.size(); ++j) {
            EXPECT_EQ(probe.intersectsRect(imageBox(pimple, pimples[j])), i == j)
                << "remover on pimple " << i + 1 << ", pimple " << j + 1;
        }
    }
    // Tweezers: the probe (scale 0.8) at the finger + (-80, 0); hair 3 is turned by 180 degrees,
    // which keeps its box.
    for (size_t i = 0; i < hairs.size(); ++i) {
        EXPECT_TRUE(kScreen.containsPoint(hairs[i] + Vec2(80, 0))) << "hair " << i + 1;
        const Rect probe = imageBox(pimple, hairs[i], 0.8f, 0.8f);
        for (size_t j = 0; j < hairs.size(); ++j) {
            EXPECT_EQ(probe.intersectsRect(imageBox(hairImages[j], hairs[j])), i == j)
                << "tweezers on hair " << i + 1 << ", hair " << j + 1;
        }
    }
    // Shower: its probe (scale 0.6) over a drop at scale 0 covers that drop's centre only, and
    // a towel over a full drop touches it.
    for (size_t i = 0; i < drops.size(); ++i) {
        const Rect probe = imageBox("1471709227_Star Red.png", drops[i], 0.6f, 0.6f);
        for (size_t j = 0; j < drops.size(); ++j) {
            EXPECT_EQ(probe.containsPoint(drops[j]), i == j)
                << "shower on drop " << i + 1 << ", drop " << j + 1;
        }
        EXPECT_TRUE(imageBox("Towel-use.png", drops[i])
                        .intersectsRect(imageBox("Water_Drop.png", drops[i])));
    }
    // Cucumber slices: a tool on its own eye touches that eye only.
    const Vec2 eyes[] = {{279.172f, 616.828f}, {474.85f, 616.828f}};
    const char* slice = "Right Cuce Use.png";
    EXPECT_FALSE(imageBox(slice, eyes[0]).intersectsRect(imageBox(slice, eyes[1])));
    // The strip reaches the blackheads, and the face layers lie under every probe on the face.
    EXPECT_TRUE(imageBox("Blackheads-use-2.png", {377.011f, 533.964f})
                    .intersectsRect(imageBox("Blackheads-use-1.png", {377.011f, 533.964f})));
    for (const char* layer : {"Soap_Mask.png", "Mask-1.png", "Mask-2.png"}) {
        EXPECT_TRUE(contains(imageBox(layer, {383.001f, 578.89f}),
                             imageBox(pimple, {380, 580}, 0.8f, 0.8f)))
            << layer;
    }
}

TEST_F(AssetLayoutTest, CharactersFitTheScreen) {
    const std::pair<const char*, Vec2> characters[] = {
        {"Character-1.png", {361.037f, 398.187f}},
        {"spa_character.png", {381.004f, 474.062f}},
        {"makeup_Character.png", {365, 523}},
        {"dress_Character.png", {408.959f, 685.715f}},
    };
    for (const auto& [image, at] : characters) {
        EXPECT_TRUE(contains(kScreen, imageBox(image, at))) << image;
    }
}

}  // namespace
