// A folder of real art overriding the placeholder pack name by name, and never letting a name
// reach outside the folder.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/game_assets.h"
#include "engine/asset_manifest.h"
#include "engine/assets.h"
#include "engine/real_art.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::AssetPack;
using engine::Size;
using services_test::LogCapture;
using services_test::TempDir;
using services_test::writeFile;

// Sets only two keys, so tests can tell values read from this file (0.25 and 12) from those kept
// from the placeholder. Later tests append an XML comment after the closing tag to change the size
// without changing the content.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>duration</key><real>0.25</real>
  <key>maxParticles</key><integer>12</integer>
</dict></plist>
)";

// The size the built-in manifest gives an image, read from the manifest itself.
Size placeholderSize(const std::string& image) {
    // Parses the manifest text afresh and bypasses AssetPack, so the expected size cannot be
    // affected by an override the pack still holds. An unknown image fails the test and yields a
    // default Size instead of dereferencing the end iterator.
    std::map<std::string, engine::AssetInfo> assets;
    std::string error;
    EXPECT_TRUE(engine::parseAssetManifest(gs::gameManifestText(), &assets, &error)) << error;
    const auto it = assets.find(image);
    EXPECT_NE(it, assets.end()) << image;
    return it != assets.end() ? it->second.size : Size();
}

// Gives each test a temporary folder of good, broken and out-of-bounds files and points the
// process-wide pack at it. Tests then change files, look names up through pack() and compare the
// result with the placeholder's data. A file changed after its name was looked up needs
// setOverrideFolder() or reset() before the next lookup.
class AssetOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pack is a singleton, so whatever an earlier test in the same process left in it has
        // to go before the folder is filled.
        AssetPack::reset();
        art_ = root_.path() / "art";
        fs::create_directories(art_ / "fonts");
        writeFile((art_ / "Level-1.png").string(), services_test::makePng(123, 45));
        writeFile((art_ / "extra.png").string(), services_test::makePng(7, 8));
        writeFile((art_ / "main_bg.png").string(), "this is no PNG at all, not even close...");
        writeFile((art_ / "click.mp3").string(), "ID3");
        // The length is passed explicitly because the data holds zero bytes: 4 bytes of TrueType
        // version tag plus 6 letters make 10. Without it the string would end at the first zero
        // and be empty.
        writeFile((art_ / "fonts/Marker Felt.ttf").string(), std::string("\0\1\0\0glyphs", 10));
        writeFile((art_ / "like.plist").string(), kPlist);
        // Cut off after a key, with no value and no closing tags, so parsing has to fail.
        writeFile((art_ / "dress.plist").string(), "<plist><dict><key>duration</key>");
        // A valid PNG beside the art folder, not in it. Its 999 x 999 size would give away a
        // lookup that escaped.
        writeFile((root_.path() / "secret.png").string(), services_test::makePng(999, 999));
        std::string error;
        // A fatal failure here keeps the test body from running, so no test works on a pack
        // without its folder.
        ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    }
    void TearDown() override { AssetPack::reset(); }
    // Fetches the instance on each call, so tests keep no pack pointer across AssetPack::reset().
    static AssetPack* pack() { return AssetPack::getInstance(); }

    TempDir root_;
    fs::path art_;
};

TEST_F(AssetOverrideTest, RealImageTakesItsSizeFromThePngAndKeepsThePlaceholderLook) {
    const engine::AssetInfo* level = pack()->find("Level-1.png");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->size, Size(123, 45));
    EXPECT_EQ(level->realPath, (art_ / "Level-1.png").string());
    // The label comes from the manifest entry, which shows that the real file replaces the size
    // and path but not the look.
    EXPECT_EQ(level->look.label, "spa");
    const engine::Texture* t = engine::TextureCache::getInstance()->addImage("Level-1.png");
    EXPECT_EQ(t->size, Size(123, 45));
    EXPECT_FALSE(t->missing);
    // Names the folder lacks keep their placeholder.
    const engine::AssetInfo* other = pack()->find("Level-2.png");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->size, placeholderSize("Level-2.png"));
    EXPECT_TRUE(other->realPath.empty());
    // Back to the placeholders alone.
    AssetPack::reset();
    EXPECT_EQ(pack()->find("Level-1.png")->size, placeholderSize("Level-1.png"));
    EXPECT_TRUE(pack()->overrideFolder().empty());
}

TEST_F(AssetOverrideTest, FilesTheManifestLacksAreFoundByTheirExtension) {
    const engine::AssetInfo* extra = pack()->find("extra.png");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->kind, AssetKind::Image);
    EXPECT_EQ(extra->size, Size(7, 8));
    // Written after the folder was set, yet the name has not been looked up before, so the null
    // result comes from its extension and not from a stale listing.
    writeFile((art_ / "notes.txt").string(), "not an asset");
    EXPECT_EQ(pack()->peek("notes.txt"), nullptr);
}

TEST_F(AssetOverrideTest, UnreadableRealImageFallsBackToThePlaceholderWithALogLine) {
    LogCapture log;
    const engine::AssetInfo* bg = pack()->find("main_bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->size, Size(768, 1024));
    EXPECT_TRUE(bg->realPath.empty());
    // The second lookup must not log again; the count of 1 below covers both calls.
    pack()->find("main_bg.png");
    EXPECT_EQ(log.countTag("assets"), 1);
}

TEST_F(AssetOverrideTest, AHugeImageIsRefusedWithALogLineAndThePlaceholderIsUsed) {
    // A small file that claims a 2 GB picture, and the largest one that is taken.
    const auto header = [](uint32_t w, uint32_t h) {
        // Builds only the 8-byte PNG signature and a 13-byte IHDR (4 width, 4 height, 5 format
        // bytes), with no pixel data. The refusal must therefore come from the claimed size: 23000
        // x 23000 pixels at 4 bytes each is 2,116,000,000 bytes.
        std::string png("\x89PNG\r\n\x1a\n", 8);
        std::string ihdr;
        services_test::putBigEndian32(&ihdr, w);
        services_test::putBigEndian32(&ihdr, h);
        ihdr += std::string("\x08\x06\x00\x00\x00", 5);
        services_test::putChunk(&png, "IHDR", ihdr);
        return png;
    };
    writeFile((art_ / "main_bg.png").string(), header(23000, 23000));
    // The limit itself is still accepted. A width of 1 keeps the file small while the height sits
    // exactly on the bound.
    writeFile((art_ / "extra.png").string(), services_test::makePng(1, engine::kMaxImageSide));
    std::string error;
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    LogCapture log;
    const engine::AssetInfo* bg = pack()->find("main_bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->size, placeholderSize("main_bg.png"));
    EXPECT_TRUE(bg->realPath.empty());
    pack()->find("main_bg.png");
    ASSERT_EQ(log.countTag("assets"), 1);
    EXPECT_NE(log.lines()[0].text.find("too large: 23000 x 23000"), std::string::npos)
        << log.lines()[0].text;
    const engine::AssetInfo* extra = pack()->find("extra.png");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->size, Size(1, static_cast<float>(engine::kMaxImageSide)));
}

TEST_F(AssetOverrideTest, SoundsOnlyHaveToExistAndFontsMustStartAsOne) {
    // Three bytes are enough for a sound, as its content is not checked here.
    EXPECT_EQ(pack()->find("click.mp3")->realPath, (art_ / "click.mp3").string());
    EXPECT_EQ(pack()->find("fonts/Marker Felt.ttf")->kind, AssetKind::Font);
    EXPECT_FALSE(pack()->find("fonts/Marker Felt.ttf")->realPath.empty());
    EXPECT_TRUE(pack()->find("tap_sound.mp3")->realPath.empty());

    writeFile((art_ / "fonts/Marker Felt.ttf").string(), "<html>not a font</html>");
    std::string error;
    // The font was already found above, so setting the same folder again is what makes the pack
    // look at the rewritten file.
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    LogCapture log;
    const engine::AssetInfo* font = pack()->find("fonts/Marker Felt.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->realPath.empty()) << "the fallback font is used";
    pack()->find("fonts/Marker Felt.ttf");
    ASSERT_EQ(log.countTag("assets"), 1);
    EXPECT_NE(log.lines()[0].text.find("not a TrueType or OpenType font"), std::string::npos)
        << log.lines()[0].text;
}

TEST_F(AssetOverrideTest, AFolderOrFifoAtANameIsLoggedOnceNeverOpened) {
    fs::remove(art_ / "Level-1.png");
    fs::create_directory(art_ / "Level-1.png");
    fs::remove(art_ / "like.plist");
    // Opening a FIFO for reading blocks until a writer appears, so a lookup that opened it would
    // hang this test rather than fail it.
    ASSERT_EQ(::mkfifo((art_ / "like.plist").c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    LogCapture log;
    for (const char* name : {"Level-1.png", "like.plist"}) {
        SCOPED_TRACE(name);
        const engine::AssetInfo* info = pack()->find(name);
        ASSERT_NE(info, nullptr) << "the placeholder";
        EXPECT_TRUE(info->realPath.empty());
        pack()->find(name);
    }
    // Two names looked up twice each give two lines, one per name. They come in loop order, so
    // index 1 belongs to like.plist.
    ASSERT_EQ(log.countTag("assets"), 2);
    EXPECT_NE(log.lines()[1].text.find("like.plist (not a regular file)"), std::string::npos)
        << log.lines()[1].text;
}

TEST_F(AssetOverrideTest, RealParticleDefinitionIsReadAndAnUnreadableOneCannotLoad) {
    const engine::AssetInfo* like = pack()->find("like.plist");
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->particle.duration, 0.25);
    EXPECT_EQ(like->particle.maxParticles, 12);
    const engine::AssetInfo* builtIn = nullptr;
    {
        AssetPack::reset();
        builtIn = pack()->find("like.plist");
        ASSERT_NE(builtIn, nullptr);
    }
    // Keys the file lacks keep the placeholder's values.
    const double builtInLife = builtIn->particle.particleLife;
    std::string error;
    // The built-in life was copied to a double first, so the comparison does not rely on the
    // pointer into the pack outliving this change of folder.
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error));
    EXPECT_EQ(pack()->find("like.plist")->particle.particleLife, builtInLife);

    LogCapture log;
    // Unlike a broken image or font, a malformed definition yields null, not the placeholder.
    EXPECT_EQ(pack()->find("dress.plist"), nullptr);
    EXPECT_EQ(pack()->find("dress.plist"), nullptr);
    ASSERT_EQ(log.countTag("assets"), 1);  // why it cannot load, once
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the reason in the parentheses is left open.
    EXPECT_EQ(log.lines()[0].text.rfind("cannot load particle definition dress.plist (", 0), 0u)
        << log.lines()[0].text;
}

// A definition larger than any real one is refused from its size, never read (a sparse file of
// 200 MB here, or one of gigabytes, costs nothing); the placeholder's values are used.
TEST_F(AssetOverrideTest, AParticleDefinitionBeyondTheBoundIsRefusedAndThePlaceholderUsed) {
    // Returns the definition by value, because the loop below resets the pack before comparing
    // with it.
    const engine::ParticleDefinition builtIn = [&] {
        AssetPack::reset();
        const engine::AssetInfo* info = pack()->find("like.plist");
        EXPECT_NE(info, nullptr);
        return info != nullptr ? info->particle : engine::ParticleDefinition{};
    }();
    std::string error;
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    // One byte past the bound is the smallest size refused; the other is 200 x 1,048,576 =
    // 209,715,200 bytes.
    const size_t sizes[] = {engine::kMaxParticleDefinitionBytes + 1, size_t{200} << 20};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        // Drops the previous round's result, so each size is judged and logged anew.
        AssetPack::reset();
        ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
        // A readable definition padded past the bound with a comment: only its size is wrong.
        std::string padded = kPlist;
        padded += "<!--";
        writeFile((art_ / "like.plist").string(), padded);
        // Growing the file fills it with zero bytes, and the 3 bytes of the comment's end then
        // bring it to the exact size: 209,715,197 + 3 = 209,715,200.
        fs::resize_file(art_ / "like.plist", size - 3);
        {
            // The inner scope closes the stream, so its bytes are in the file before the size is
            // checked.
            std::ofstream tail(art_ / "like.plist", std::ios::app | std::ios::binary);
            tail << "-->";
        }
        ASSERT_EQ(fs::file_size(art_ / "like.plist"), size);
        LogCapture log;
        const engine::AssetInfo* like = pack()->find("like.plist");
        ASSERT_NE(like, nullptr);
        EXPECT_EQ(like->particle.duration, builtIn.duration);
        EXPECT_EQ(like->particle.maxParticles, builtIn.maxParticles);
        EXPECT_TRUE(like->realPath.empty());
        pack()->find("like.plist");
        ASSERT_EQ(log.countTag("assets"), 1);
        EXPECT_EQ(log.lines()[0].text, "cannot read real art like.plist (larger than " +
                                           std::to_string(engine::kMaxParticleDefinitionBytes) +
                                           " bytes); using the placeholder");
    }
    // At the bound exactly, it is read.
    AssetPack::reset();
    ASSERT_TRUE(pack()->setOverrideFolder(art_.string(), &error)) << error;
    std::string atBound = kPlist;
    atBound += "<!--";
    // Cuts in spaces to 3 bytes short of the bound, leaving room for the comment's end. The text
    // stays well-formed, so 12 particles prove it was parsed.
    atBound.resize(engine::kMaxParticleDefinitionBytes - 3, ' ');
    atBound += "-->";
    writeFile((art_ / "like.plist").string(), atBound);
    ASSERT_NE(pack()->find("like.plist"), nullptr);
    EXPECT_EQ(pack()->find("like.plist")->particle.maxParticles, 12);
}

TEST_F(AssetOverrideTest, NamesNeverReachOutsideTheFolder) {
    LogCapture log;
    for (const std::string& name : std::vector<std::string>{
             "../secret.png", "fonts/../../secret.png", (root_.path() / "secret.png").string(),
             std::string("..\\secret.png")}) {
        EXPECT_EQ(pack()->find(name), nullptr) << name;
    }
    // A link inside the folder that leads out of it is refused too; the placeholder stays.
    fs::create_symlink(root_.path() / "secret.png", art_ / "Level-2.png");
    const engine::AssetInfo* level2 = pack()->find("Level-2.png");
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(level2->size, placeholderSize("Level-2.png"));
    EXPECT_TRUE(level2->realPath.empty());
    // A link that stays inside is fine.
    fs::create_symlink(art_ / "Level-1.png", art_ / "Level-3.png");
    EXPECT_EQ(pack()->find("Level-3.png")->size, Size(123, 45));
    // So is a particle definition reached through such a link (it is read, not only sized).
    fs::create_symlink(art_ / "like.plist", art_ / "ToolCompleteParticle.plist");
    const engine::AssetInfo* linked = pack()->find("ToolCompleteParticle.plist");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->particle.maxParticles, 12);
}

TEST_F(AssetOverrideTest, AMissingFolderIsRefusedAndLeavesThePackAsItWas) {
    std::string error;
    const std::string absent = (root_.path() / "absent").string();
    EXPECT_FALSE(pack()->setOverrideFolder(absent, &error));
    EXPECT_NE(error.find(absent), std::string::npos) << error;
    const std::string file = (art_ / "click.mp3").string();
    EXPECT_FALSE(pack()->setOverrideFolder(file, &error));
    // Neither refused call may disturb the folder in use: its path and the 123 x 45 override both
    // survive.
    EXPECT_EQ(pack()->overrideFolder(), art_.string());
    EXPECT_EQ(pack()->find("Level-1.png")->size, Size(123, 45));
    EXPECT_TRUE(pack()->setOverrideFolder("", &error));
    EXPECT_EQ(pack()->find("Level-1.png")->size, placeholderSize("Level-1.png"));
}

}  // namespace
