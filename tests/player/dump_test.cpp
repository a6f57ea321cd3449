// The scene dump on a hand-made scene: every field of every node, children in draw order, and
// boxes on the screen through scaled parents.
#include "player/dump.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "player/driver.h"
#include "temp_dir.h"

namespace player {
namespace {

// Builds small scenes in memory, turns them into JSON with dumpScene or writeDump and checks the
// result. The fixture supplies a fresh Driver and one image with a real size for the menu item and
// sprites. One test follows a box through a scaled parent, one checks fields and child order, and
// one covers a null scene and a path that cannot be written. The keys here are compared as a
// sequence, so their order counts as much as their names.
const std::vector<std::string> kNodeKeys = {
    "kind",    "image",   "class",    "x",       "y",       "z",   "tag",     "anchor",
    "scale_x", "scale_y", "rotation", "opacity", "visible", "box", "children"};

std::vector<std::string> keysOf(const nlohmann::ordered_json& node) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : node.items()) {
        keys.push_back(key);
    }
    return keys;
}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes the first image whose width and height are both above zero. With an empty size the
        // box test would pass without showing that the scale was applied.
        for (const std::string& name :
             engine::AssetPack::getInstance()->manifestNames(engine::AssetKind::Image)) {
            const engine::AssetInfo* info = engine::AssetPack::getInstance()->peek(name);
            if (info != nullptr && info->size.width > 0 && info->size.height > 0) {
                image_ = name;
                size_ = info->size;
                break;
            }
        }
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely
        // on image_ and size_.
        ASSERT_FALSE(image_.empty()) << "the placeholder pack has no image with a size";
    }

    Driver driver_;  // a fresh process for the engine's singletons
    std::string image_;
    engine::Size size_;
};

TEST_F(DumpTest, MenuItemBoxFollowsTheScaledMenu) {
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    layer->setName("Test_screen");
    auto menu = engine::Menu::createWithItem(engine::MenuItemImage::create(image_, image_, {}));
    menu->setPosition(100, 200);
    menu->setScale(2);
    menu->setTag(7);
    // Ownership of the layer moves to the scene here; the raw pointer is kept so that the menu can
    // still be hung under the layer.
    engine::Layer* rawLayer = scene->add(std::move(layer));
    rawLayer->addChild(std::move(menu), 3);

    const nlohmann::ordered_json d = dumpScene(scene.get());
    EXPECT_EQ(d["scene"], "Test_screen");
    const auto& root = d["root"];
    EXPECT_EQ(root["kind"], "node");
    ASSERT_EQ(root["children"].size(), 1u);
    const auto& l = root["children"][0];
    EXPECT_EQ(l["kind"], "layer");
    EXPECT_EQ(l["class"], "Test_screen");
    ASSERT_EQ(l["children"].size(), 1u);
    const auto& m = l["children"][0];
    EXPECT_EQ(m["kind"], "menu");
    EXPECT_EQ(m["z"], 3);
    EXPECT_EQ(m["tag"], 7);
    EXPECT_EQ(m["x"], 100.0);
    EXPECT_EQ(m["y"], 200.0);
    EXPECT_EQ(m["scale_x"], 2.0);
    ASSERT_EQ(m["children"].size(), 1u);
    const auto& item = m["children"][0];
    EXPECT_EQ(item["kind"], "menu_item");
    EXPECT_EQ(item["image"], image_);
    EXPECT_EQ(item["class"], "");
    // A one-button menu shows its button centred on the menu's position; the menu's scale
    // doubles the button on the screen.
    const auto& box = item["box"];
    ASSERT_EQ(box.size(), 4u);
    // Half the width times the scale of 2 is one full width on each side. A 64 x 40 image would
    // give 100 - 64, 200 - 40, 100 + 64 and 200 + 40, a box of 36, 160, 164, 240.
    EXPECT_NEAR(box[0].get<double>(), 100 - size_.width, 1e-3);
    EXPECT_NEAR(box[1].get<double>(), 200 - size_.height, 1e-3);
    EXPECT_NEAR(box[2].get<double>(), 100 + size_.width, 1e-3);
    EXPECT_NEAR(box[3].get<double>(), 200 + size_.height, 1e-3);
}

TEST_F(DumpTest, EveryNodeHasEveryFieldAndChildrenComeInDrawOrder) {
    auto scene = engine::Scene::create();
    auto back = engine::Sprite::create(image_);
    back->setRotation(30);
    back->setOpacity(128);
    back->setVisible(false);
    back->setAnchorPoint({0.5f, 0});
    // The four children are added with z 2, -1, 0, 2 and tags 1 to 4. Sorted by z, with equal z in
    // the order of adding, the tags come out as 2, 3, 1, 4.
    scene->addChild(engine::Sprite::create(image_), 2, 1);
    scene->addChild(std::move(back), -1, 2);
    scene->addChild(engine::Label::createWithTTF("Hello there", "fonts/Marker Felt.ttf", 30), 0, 3);
    scene->addChild(engine::LayerColor::create({0, 0, 0, 0}, 768, 1024), 2, 4);

    const nlohmann::ordered_json d = dumpScene(scene.get());
    EXPECT_EQ(d["scene"], "");
    const auto& children = d["root"]["children"];
    ASSERT_EQ(children.size(), 4u);
    const char* kinds[] = {"sprite", "label", "sprite", "color_layer"};
    const int tags[] = {2, 3, 1, 4};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keysOf(children[i]), kNodeKeys);
        EXPECT_EQ(children[i]["kind"], kinds[i]);
        EXPECT_EQ(children[i]["tag"], tags[i]);
    }
    EXPECT_EQ(keysOf(d["root"]), kNodeKeys);
    const auto& rotated = children[0];
    EXPECT_EQ(rotated["rotation"], 30.0);
    EXPECT_EQ(rotated["opacity"], 128);
    EXPECT_EQ(rotated["visible"], false);
    // 0.5 and 0 have exact float values, so no tolerance is needed.
    EXPECT_EQ(rotated["anchor"], nlohmann::ordered_json::array({0.5, 0.0}));
    EXPECT_EQ(children[1]["image"], "Hello there");
}

TEST_F(DumpTest, NoSceneGivesAnEmptyDumpAndFilesAreChecked) {
    const nlohmann::ordered_json d = dumpScene(nullptr);
    EXPECT_EQ(d["scene"], "");
    EXPECT_TRUE(d["root"].is_null());

    player_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeDump(nullptr, dir / "d.json", &error)) << error;
    // Both sides are parsed, so spacing and key order in the file do not matter.
    EXPECT_EQ(nlohmann::json::parse(player_test::readFile(dir / "d.json")),
              nlohmann::json::parse(R"({"scene":"","root":null})"));
    // The parent folder does not exist: the write must fail and name the path.
    EXPECT_FALSE(writeDump(nullptr, dir / "missing/d.json", &error));
    EXPECT_NE(error.find("missing/d.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace player
