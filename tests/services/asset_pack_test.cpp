// The asset pack on the game's placeholder manifest: unsafe names are refused, a missing name is
// logged once, textures resolve once, and a manifest is handed over whole or not at all.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app/game_assets.h"
#include "engine/assets.h"
#include "test_support.h"

namespace {

using engine::AssetInfo;
using engine::AssetKind;
using engine::AssetPack;
using engine::Size;
using services_test::LogCapture;

class AssetPackTest : public ::testing::Test {
protected:
    void SetUp() override { AssetPack::reset(); }
    void TearDown() override {
        // A reset keeps whatever manifest is loaded, so after the test that leaves the pack empty
        // the game's own has to be installed again.
        AssetPack::reset();
        gs::installGameAssets();  // the pack the other tests run on
    }
    static AssetPack* pack() { return AssetPack::getInstance(); }
};

TEST_F(AssetPackTest, UnsafeNamesAreRefusedAndCountAsMissing) {
    // A ".." counts wherever it stands as a path part, so a/../main_bg.png is refused though it
    // would stay inside. The name with a zero byte is given its length, 11 + 1 + 1 = 13; cut at
    // the zero it would be plain main_bg.png, a good name.
    const std::vector<std::string> unsafe = {
        "",
        "/etc/passwd",
        "..",
        "../main_bg.png",
        "a/../main_bg.png",
        "fonts/..",
        "a\\b.png",
        "..\\x.png",
        "./../x.png",
        std::string("main_bg.png\0x", 13),
        "a/../../b",
        "/main_bg.png",
    };
    LogCapture log;
    for (const std::string& name : unsafe) {
        EXPECT_FALSE(AssetPack::isSafeName(name)) << name;
        EXPECT_EQ(pack()->find(name), nullptr) << name;
        EXPECT_EQ(pack()->peek(name), nullptr) << name;
    }
    // find logs and peek does not, so 12 names give 12 lines, the empty name among them.
    EXPECT_EQ(log.countTag("assets"), static_cast<int>(unsafe.size()));
    // Two dots are accepted inside a longer part, as in a..b.png and ..a.png; spaces, quotes and
    // brackets pass too.
    for (const char* name : {"Pimple-Dots'.png", "fonts/Marker Felt.ttf", "a..b.png", "..a.png",
                             "dir/file.png", "SeaSide (1).mp3"}) {
        EXPECT_TRUE(AssetPack::isSafeName(name)) << name;
    }
}

TEST_F(AssetPackTest, MissingNameIsLoggedOncePerName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pack()->find("nope.png"), nullptr);
        EXPECT_EQ(pack()->find("other.mp3"), nullptr);
        EXPECT_EQ(pack()->peek("quiet.png"), nullptr);
    }
    EXPECT_EQ(log.count("assets", "missing asset: nope.png"), 1);
    EXPECT_EQ(log.count("assets", "missing asset: other.mp3"), 1);
    // Three rounds gave two lines: one for each name passed to find, and none for quiet.png, which
    // only went through peek.
    EXPECT_EQ(log.lines().size(), 2u);
    AssetPack::reset();
    // The reset has cleared the record of names already logged, so the count goes from 1 to 2.
    pack()->find("nope.png");
    EXPECT_EQ(log.count("assets", "missing asset: nope.png"), 2);
}

TEST_F(AssetPackTest, TextureCacheResolvesEachNameOnceWithAStablePointer) {
    engine::TextureCache::reset();
    auto* cache = engine::TextureCache::getInstance();
    LogCapture log;
    const engine::Texture* bg = cache->addImage("main_bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->missing);
    EXPECT_EQ(bg->size, Size(768, 1024));
    EXPECT_EQ(bg->info, pack()->peek("main_bg.png"));
    const engine::Texture* gone = cache->addImage("gone.png");
    EXPECT_TRUE(gone->missing);
    EXPECT_EQ(gone->size, Size());
    EXPECT_EQ(gone->info, nullptr);
    // A sound is not an image.
    EXPECT_TRUE(cache->addImage("click.mp3")->missing);
    // i % 10 + 1 gives 1 to 10, so 200 calls add ten names. The growth matters for the pointer
    // checks below, which would fail if entries moved as the cache filled.
    for (int i = 0; i < 200; ++i) {
        std::string name = "Top ";
        name += std::to_string(i % 10 + 1);
        name += "_Use.png";
        cache->addImage(name);
    }
    EXPECT_EQ(cache->addImage("main_bg.png"), bg);
    EXPECT_EQ(cache->addImage("gone.png"), gone);
    // main_bg.png, gone.png, click.mp3 and the ten Top names make 13; failed lookups take a place
    // as well.
    EXPECT_EQ(cache->size(), 13u);
    EXPECT_EQ(log.count("assets", "missing asset: gone.png"), 1);
    engine::TextureCache::reset();
    EXPECT_EQ(cache->size(), 0u);
}

// A manifest is handed over whole or not at all, replaces the earlier one, and stays across
// resets; the textures resolved from the earlier one are forgotten.
TEST_F(AssetPackTest, AManifestReplacesTheEarlierOneWholeOrNotAtAll) {
    ASSERT_NE(pack()->peek("main_bg.png"), nullptr);
    const engine::Texture* before = engine::TextureCache::getInstance()->addImage("main_bg.png");
    EXPECT_FALSE(before->missing);

    std::string error;
    // The name is a number where text is needed, so the manifest is refused.
    EXPECT_FALSE(pack()->loadManifest(R"({"format": 1, "images": {"g": [{"name": 3}]}})", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(pack()->peek("main_bg.png"), nullptr) << "a refused manifest changed the pack";

    error.clear();
    ASSERT_TRUE(pack()->loadManifest(
        R"({"format": 1, "images": {"g": [{"name": "only.png", "size": [10, 20], "color": "#102030"}]}})",
        &error))
        << error;
    EXPECT_EQ(pack()->peek("main_bg.png"), nullptr);
    ASSERT_NE(pack()->peek("only.png"), nullptr);
    EXPECT_EQ(pack()->peek("only.png")->size, Size(10, 20));
    EXPECT_EQ(pack()->manifestNames(AssetKind::Image), std::set<std::string>{"only.png"});
    // Loading the manifest has emptied the cache, which held main_bg.png, so the pointer in before
    // must not be used from here on.
    EXPECT_EQ(engine::TextureCache::getInstance()->size(), 0u);

    AssetPack::reset();
    EXPECT_NE(pack()->peek("only.png"), nullptr);

    // An empty map leaves the pack without a manifest; TearDown puts the game's back.
    pack()->setManifest(engine::AssetMap{});
    EXPECT_FALSE(pack()->hasManifest());
    EXPECT_EQ(pack()->peek("only.png"), nullptr);
}

}  // namespace
