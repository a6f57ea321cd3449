// Reading real art: PNG sizes from the header and particle values from a property list.
#include "engine/real_art.h"

#include <cmath>

#include "engine/crc32.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

using engine::ParticleDefinition;

// makePng seals each chunk with this same function, so an error in it would also be built into the
// PNG test files. These fixed answers check it on their own. The last one feeds the checksum of
// "12345" in as the starting value for "6789" and must get the checksum of the whole string, so
// data can be summed in pieces.
TEST(Crc32Test, KnownAnswers) {
    EXPECT_EQ(engine::crc32(""), 0u);
    EXPECT_EQ(engine::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(engine::crc32("6789", engine::crc32("12345")), 0xCBF43926u);
}

// The two sides differ, so a reader that swaps width and height fails here.
TEST(PngSizeTest, ReadsTheHeaderOfARealPng) {
    services_test::TempDir dir;
    const std::string path = dir.file("a.png");
    services_test::writeFile(path, services_test::makePng(123, 45));
    engine::Size size;
    std::string reason;
    ASSERT_TRUE(engine::readPngSize(path, &size, &reason)) << reason;
    EXPECT_EQ(size, engine::Size(123, 45));
}

// Every damaged file but the first two derives from makePng, and the offsets rely on its layout.
// The 8 x 9 picture is 149 bytes: 8 of signature, 25 of IHDR, 104 of IDAT and 12 of IEND. Keeping
// 20 bytes thus ends right after the width, 33 right after IHDR, size - 30 = 119 among the pixels,
// and size - 12 = 137 just before IEND.
TEST(PngSizeTest, RefusesWhatIsNotAWholePng) {
    services_test::TempDir dir;
    const std::string good = services_test::makePng(8, 9);
    std::string badCrc = good;
    badCrc[20] ^= 1;  // a bit of the height, so the chunk's CRC no longer matches
    // Built by makePng rather than patched, so its checksums are right and only the width itself
    // can be the ground for refusal.
    std::string zeroWidth = services_test::makePng(0, 9);
    std::string badData = good;
    // Counted from the end, IEND takes 12 bytes, the CRC of IDAT 4 and the Adler-32 another 4, so
    // this offset is the first Adler-32 byte. The chunk's CRC, left as it was, no longer matches
    // either.
    badData[good.size() - 20] ^= 1;  // a pixel byte of the IDAT chunk
    std::string noData("\x89PNG\r\n\x1a\n", 8);
    noData += good.substr(8, 25);  // the IHDR chunk
    services_test::putChunk(&noData, "IEND", "");
    std::string badZlib = good.substr(0, 33);
    services_test::putChunk(&badZlib, "IDAT", "garbage, not a zlib stream");  // a good CRC
    services_test::putChunk(&badZlib, "IEND", "");
    std::string hugeChunk = good.substr(0, 33);
    // The length stays below the PNG limit of 2^31 - 1, so it is legal in itself and shows as
    // wrong only against the 41 bytes the file really has.
    services_test::putBigEndian32(&hugeChunk, 0x7FFFFFF0u);  // claims 2 GB of data, holds none
    hugeChunk += "IDAT";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "just some text that is long enough to be read as a header....."},
        {"cut header", good.substr(0, 20)},
        {"damaged IHDR", badCrc},
        {"zero width", zeroWidth},
        {"header only", good.substr(0, 33)},
        {"cut in the image data", good.substr(0, good.size() - 30)},
        {"no IEND", good.substr(0, good.size() - 12)},
        {"damaged image data", badData},
        {"no image data", noData},
        {"image data that is no zlib stream", badZlib},
        {"a chunk longer than the file", hugeChunk},
    };
    for (const auto& [what, bytes] : cases) {
        const std::string path = dir.file(std::string(what) + ".png");
        services_test::writeFile(path, bytes);
        // A recognisable starting value: a refused file must leave the caller's size as it was,
        // not zeroed or half filled.
        engine::Size size(1, 1);
        std::string reason;
        EXPECT_FALSE(engine::readPngSize(path, &size, &reason)) << what;
        EXPECT_FALSE(reason.empty()) << what;
        EXPECT_EQ(size, engine::Size(1, 1)) << what;
    }
    engine::Size size;
    std::string reason;
    EXPECT_FALSE(engine::readPngSize(dir.file("absent.png"), &size, &reason));
}

std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)" + body + "</dict>\n</plist>\n";
}

TEST(ParticlePlistTest, ReadsTheKnownKeysAndSkipsTheRest) {
    // The values to skip include nested arrays, an empty dict and a bare true element. The values
    // to read include one on the line after its key and one with spaces around the number.
    const std::string text = plist(R"(
    <key>angle</key><real>90</real>
    <key>duration</key>
    <real>0.75</real>
    <!-- a comment -->
    <key>particleLifespan</key><real>1.5</real>
    <key>maxParticles</key><integer>64</integer>
    <key>textureFileName</key><string>star.png</string>
    <key>blendAdditive</key><true/>
    <key>colors</key><array><real>1</real><array><real>2</real></array></array>
    <key>nested</key><dict><key>x</key><dict/></dict>
    <key>startParticleSize</key><real> 32 </real>
    <key>speed</key><real>-20.5</real>
)");
    ParticleDefinition d;
    d.autoRemoveOnFinish = true;
    std::string reason;
    ASSERT_TRUE(engine::parseParticlePlist(text, &d, &reason)) << reason;
    EXPECT_DOUBLE_EQ(d.duration, 0.75);
    EXPECT_DOUBLE_EQ(d.particleLife, 1.5);
    EXPECT_EQ(d.maxParticles, 64);
    EXPECT_FLOAT_EQ(d.startSize, 32);
    EXPECT_FLOAT_EQ(d.speed, -20.5f);
    EXPECT_TRUE(d.autoRemoveOnFinish);  // not a key of the file
}

TEST(ParticlePlistTest, AbsentKeysKeepTheirValuesAndNegativeDurationIsForEver) {
    // Both preset values must survive a list that names neither key. The -5 must come back as
    // exactly -1, the one value used for endless.
    ParticleDefinition d;
    d.particleLife = 3;
    d.maxParticles = 9;
    std::string reason;
    ASSERT_TRUE(
        engine::parseParticlePlist(plist("<key>duration</key><real>-5</real>"), &d, &reason))
        << reason;
    EXPECT_EQ(d.duration, -1);
    EXPECT_EQ(d.particleLife, 3);
    EXPECT_EQ(d.maxParticles, 9);
}

TEST(ParticlePlistTest, UnreadableDefinitionsAreRefusedAndChangeNothing) {
    // Some rows hold a readable duration before the fault, so a parser that stores values as it
    // goes would be caught. For "cut short", plist() puts 171 characters before the body and the
    // key takes 19, so 200 characters end inside the closing tag of the number.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a plist", "{\"duration\": 1}"},
        {"no dict", "<plist version=\"1.0\"><array/></plist>"},
        {"unclosed dict", "<plist><dict><key>duration</key><real>1</real>"},
        {"value missing", plist("<key>duration</key>")},
        {"word for a number", plist("<key>duration</key><real>soon</real>")},
        {"trailing junk", plist("<key>speed</key><real>12abc</real>")},
        {"not finite", plist("<key>speed</key><real>inf</real>")},
        {"negative life", plist("<key>particleLifespan</key><real>-1</real>")},
        {"negative count", plist("<key>maxParticles</key><integer>-3</integer>")},
        {"bad nesting", plist("<key>a</key><array><real>1</real>")},
        {"cut short", plist("<key>duration</key><real>1</real>").substr(0, 200)},
    };
    for (const auto& [what, text] : cases) {
        ParticleDefinition d;
        // Differs from every duration in the rows, and is exact in binary, so plain equality shows
        // whether it was touched.
        d.duration = 0.25;
        std::string reason;
        EXPECT_FALSE(engine::parseParticlePlist(text, &d, &reason)) << what;
        EXPECT_FALSE(reason.empty()) << what;
        EXPECT_EQ(d.duration, 0.25) << what;
    }
}

// Containers nested far deeper than any real definition are skipped in one pass: each row nests
// 300,000 levels (a few megabytes), which a reader rescanning at each level takes hours over.
TEST(ParticlePlistTest, DeeplyNestedContainersAreSkippedInOnePass) {
    // Being constexpr, it can be used in the lambda below without a capture. A reader that called
    // itself for each level would need this many stack frames at once.
    constexpr int kLevels = 300000;
    const auto nest = [](const std::string& open, const std::string& close,
                         const std::string& inner) {
        std::string text;
        text.reserve((open.size() + close.size()) * kLevels + inner.size());
        for (int i = 0; i < kLevels; ++i) {
            text += open;
        }
        text += inner;
        for (int i = 0; i < kLevels; ++i) {
            text += close;
        }
        return text;
    };
    // The last two rows hold look-alikes that must not count as a level: an array tag inside a
    // comment, and an array that closes itself.
    const std::pair<const char*, std::string> cases[] = {
        {"arrays", nest("<array>", "</array>", "<real>1</real>")},
        {"dictionaries", nest("<dict><key>k</key>", "</dict>", "<string>x</string>")},
        {"arrays and comments", nest("<array><!-- <array> -->", "</array>", "")},
        {"arrays of empty ones", nest("<array><array/>", "</array>", "<dict/>")},
    };
    for (const auto& [what, nested] : cases) {
        // The duration comes after the nested value, so it is read correctly only if the skip ends
        // at exactly the matching close.
        const std::string text =
            plist("<key>colors</key>" + nested + "<key>duration</key><real>0.5</real>");
        ParticleDefinition d;
        std::string reason;
        ASSERT_TRUE(engine::parseParticlePlist(text, &d, &reason)) << what << ": " << reason;
        EXPECT_DOUBLE_EQ(d.duration, 0.5) << what;
        // One level short of closing: refused, with nothing taken.
        const std::string cut = plist("<key>colors</key>" + nested.substr(0, nested.size() - 8));
        // The definition still holds 0.5 from the successful parse, so it gets a new value before
        // the refusal is checked. The 8 characters cut off are one closing array tag; for
        // dictionaries, whose closing tag has 7, they also take the last character of the tag
        // before.
        d.duration = 0.25;
        EXPECT_FALSE(engine::parseParticlePlist(cut, &d, &reason)) << what;
        EXPECT_EQ(d.duration, 0.25) << what;
    }
}

}  // namespace
