// The manifest format: patterns and palettes expand as documented, a bad manifest is refused
// with a message that names the entry, and the table compiled into the game is the manifest.
#include "engine/asset_manifest.h"
#include "app/game_assets.h"

#include "test_support.h"

namespace {

using engine::AssetInfo;
using engine::AssetKind;
using engine::parseAssetManifest;

TEST(AssetManifestTest, BuiltInManifestParses) {
    std::map<std::string, AssetInfo> assets;
    std::string error;
    ASSERT_TRUE(parseAssetManifest(gs::gameManifestText(), &assets, &error)) << error;
    // A lower bound, so assets can be added without a change here; a manifest of 400 entries or
    // fewer fails.
    EXPECT_GT(assets.size(), 400u);
}

// The table compiled into the game is the manifest it was made from: every asset once, with its
// kind, size, look and particle definition, and no other; the pack the game installs holds the
// same.
TEST(AssetManifestTest, CompiledTableIsTheManifest) {
    std::map<std::string, AssetInfo> parsed;
    std::string error;
    ASSERT_TRUE(parseAssetManifest(gs::gameManifestText(), &parsed, &error)) << error;
    const std::span<const engine::AssetRow> rows = gs::gameManifest();
    // Equal counts are needed before the loop: they keep expected from running past the end of
    // parsed, and with the name check they leave no room for an extra or repeated row.
    ASSERT_EQ(rows.size(), parsed.size());
    auto expected = parsed.begin();
    for (const engine::AssetRow& row : rows) {
        // std::map sorts by bytes, so the table must too: "Top 10_Use.png" stands before "Top
        // 1_Use.png", because '0' is lower than '_'. A mismatch ends the test at once, since the
        // rows after it would be compared with the wrong entries.
        ASSERT_EQ(row.name, expected->first);  // sorted by name, each once
        EXPECT_TRUE(engine::assetInfoFromRow(row) == expected->second) << expected->first;
        ++expected;
    }

    engine::AssetPack* pack = engine::AssetPack::getInstance();
    engine::AssetPack::reset();
    gs::installGameAssets();
    size_t installed = 0;
    // The names are counted kind by kind, so a new AssetKind must be added to this list, or its
    // assets are left out of the sum.
    for (const AssetKind kind :
         {AssetKind::Image, AssetKind::Sound, AssetKind::Particle, AssetKind::Font}) {
        installed += pack->manifestNames(kind).size();
    }
    EXPECT_EQ(installed, parsed.size());
    // Equal totals alone could hide one asset swapped for another; finding each parsed name with
    // equal contents rules that out.
    for (const auto& [name, info] : parsed) {
        const AssetInfo* got = pack->peek(name);
        ASSERT_NE(got, nullptr) << name;
        EXPECT_TRUE(*got == info) << name;
    }
}

TEST(AssetManifestTest, PatternsAndPalettesExpand) {
    // One image group holds a pattern and a plain entry, next to one sound, one font and one
    // particle effect. The range includes both ends, so [1, 3] yields three images and the whole
    // text 3 + 1 + 1 + 1 + 1 = 7 assets. %d is replaced in the label as well as in the name.
    const char* text = R"({
      "format": 1,
      "palettes": {"two": ["#ff0000", "#00ff0080"]},
      "images": {
        "g": [
          {"pattern": "Item %d_Use.png", "range": [1, 3], "size": [10, 20], "palette": "two",
           "shape": "circle", "label": "item %d"},
          {"name": "plain.png", "size": [5, 6], "color": "#010203", "label": "plain"}
        ]
      },
      "sounds": ["a.mp3"],
      "fonts": ["fonts/x.ttf"],
      "particles": [{"name": "p.plist", "duration": -1, "life": 2, "maxParticles": 7,
                     "startSize": 3, "speed": 4, "autoRemove": true, "endColor": "#0a0b0c0d"}]
    })";
    std::map<std::string, AssetInfo> a;
    std::string error;
    ASSERT_TRUE(parseAssetManifest(text, &a, &error)) << error;
    ASSERT_EQ(a.size(), 7u);
    for (int n = 1; n <= 3; ++n) {
        const AssetInfo& item = a.at("Item " + std::to_string(n) + "_Use.png");
        EXPECT_EQ(item.kind, AssetKind::Image);
        EXPECT_EQ(item.size, engine::Size(10, 20));
        EXPECT_EQ(item.look.shape, engine::PlaceholderShape::Circle);
        EXPECT_EQ(item.look.label, "item " + std::to_string(n));
        // Colours are handed out in order and wrap round: items 1 and 3 get #ff0000, item 2 gets
        // #00ff0080. Six hex digits mean full opacity, 255, while a fourth pair sets the alpha,
        // here 0x80.
        const bool red = n % 2 == 1;  // the palette repeats
        EXPECT_EQ(item.look.color.r, red ? 255 : 0);
        EXPECT_EQ(item.look.color.g, red ? 0 : 255);
        EXPECT_EQ(item.look.color.a, red ? 255 : 0x80);
    }
    EXPECT_EQ(a.at("plain.png").look.color.b, 3);
    EXPECT_EQ(a.at("plain.png").look.shape, engine::PlaceholderShape::Rect);
    EXPECT_EQ(a.at("a.mp3").kind, AssetKind::Sound);
    EXPECT_EQ(a.at("fonts/x.ttf").kind, AssetKind::Font);
    const engine::ParticleDefinition& p = a.at("p.plist").particle;
    EXPECT_EQ(a.at("p.plist").kind, AssetKind::Particle);
    // -1 is accepted as a duration, while the table of bad manifests below has -2 refused.
    EXPECT_EQ(p.duration, -1);
    EXPECT_EQ(p.particleLife, 2);
    EXPECT_EQ(p.maxParticles, 7);
    EXPECT_TRUE(p.autoRemoveOnFinish);
    EXPECT_EQ(p.endColor.a, 0x0d);
}

struct BadManifest {
    // Used only to label a failing case in the output.
    const char* what;
    const char* text;
    const char* message;  // part of the error
};

TEST(AssetManifestTest, BadManifestsAreRefusedWithAClearMessage) {
    // The cases run from broken JSON through the top level to single entries. The two ranges past
    // int show what narrowing would do: cut to 32 bits, 4294967297 becomes 1 and -4294967296
    // becomes 0, which would leave the ordinary ranges [0, 1] and [0, 2]. Entries are counted from
    // 0 in messages, as in images/g[0].
    const BadManifest cases[] = {
        {"not JSON", "{\"format\": 1,", "not valid JSON"},
        // Found by fuzzing: a number past any double made the JSON reader throw out of the parser.
        {"number overflow", "{\"format\": 1144444444444444444444444444444E444444}",
         "not valid JSON"},
        {"no format", "{}", "format"},
        {"twice", R"({"format":1,"sounds":["a.mp3","a.mp3"]})", "\"a.mp3\" is listed twice"},
        {"unsafe", R"({"format":1,"sounds":["../a.mp3"]})", "unsafe name"},
        {"no size", R"({"format":1,"images":{"g":[{"name":"a.png","color":"#000000"}]}})",
         "images/g[0]: \"size\""},
        {"zero size",
         R"({"format":1,"images":{"g":[{"name":"a.png","size":[0,3],"color":"#000000"}]}})",
         "size"},
        {"shape",
         R"({"format":1,"images":{"g":[{"name":"a.png","size":[1,1],"color":"#000000","shape":"star"}]}})",
         "unknown shape \"star\""},
        {"colour", R"({"format":1,"images":{"g":[{"name":"a.png","size":[1,1],"color":"red"}]}})",
         "color"},
        {"palette",
         R"({"format":1,"images":{"g":[{"name":"a.png","size":[1,1],"palette":"none"}]}})",
         "unknown palette"},
        {"no %d",
         R"({"format":1,"images":{"g":[{"pattern":"a.png","range":[1,2],"size":[1,1],"color":"#000000"}]}})",
         "exactly one %d"},
        {"range",
         R"({"format":1,"images":{"g":[{"pattern":"a%d.png","range":[3,1],"size":[1,1],"color":"#000000"}]}})",
         "range"},
        // Numbers past the int range are refused, not cut down to a small range.
        {"range past int",
         R"({"format":1,"images":{"g":[{"pattern":"a%d.png","range":[0,4294967297],"size":[1,1],"color":"#000000"}]}})",
         "range"},
        {"range below int",
         R"({"format":1,"images":{"g":[{"pattern":"a%d.png","range":[-4294967296,2],"size":[1,1],"color":"#000000"}]}})",
         "range"},
        {"both",
         R"({"format":1,"images":{"g":[{"name":"a.png","pattern":"b%d.png","size":[1,1],"color":"#000000"}]}})",
         "either"},
        {"label type",
         R"({"format":1,"images":{"g":[{"name":"a.png","size":[1,1],"color":"#000000","label":3}]}})",
         "\"label\" must be text"},
        {"duration", R"({"format":1,"particles":[{"name":"p.plist","duration":-2}]})", "duration"},
        {"particle number", R"({"format":1,"particles":[{"name":"p.plist","speed":"fast"}]})",
         "\"speed\" must be a number"},
    };
    for (const BadManifest& c : cases) {
        // Both outputs are new for each case, so a message or an asset left by an earlier one
        // cannot make it pass.
        std::map<std::string, AssetInfo> a;
        std::string error;
        EXPECT_FALSE(parseAssetManifest(c.text, &a, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Nothing may be handed out from a refused manifest, not even entries read before the
        // fault: in the "twice" case the first a.mp3 is valid by itself.
        EXPECT_TRUE(a.empty()) << c.what;
    }
}

}  // namespace
