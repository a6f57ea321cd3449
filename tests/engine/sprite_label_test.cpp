// Sprites take their size from the asset pack and keep it; labels estimate theirs.
#include <gtest/gtest.h>

#include <string>

#include "engine/sprite.h"
#include "engine_fixture.h"
#include "tests/support/test_names.h"

namespace enginetest {
namespace {

struct LabelCase {
    const char* text;
    float fontSize;
    float width, height;
};

// Width is 0.55 of the font size per character of the longest line, and height is 1.2 of it per
// line: "ab\nlonger" at 10 counts 6 characters and 2 lines, so 33 by 24. Empty text still has the
// height of one line, and a negative size gives no area.
const LabelCase kLabelCases[] = {
    {"Rate This Game", 40, 0.55f * 40 * 14, 1.2f * 40},
    {"", 40, 0, 1.2f * 40},
    {"ab\nlonger", 10, 0.55f * 10 * 6, 1.2f * 10 * 2},
    {"caf\xc3\xa9", 20, 0.55f * 20 * 4, 1.2f * 20},  // four characters, five bytes
    {"negative size", -5, 0, 0},
};

class LabelSize : public EngineTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelSize, EstimatedFromText) {
    const LabelCase& c = GetParam();
    auto label = engine::Label::createWithTTF(c.text, "fonts/Marker Felt.ttf", c.fontSize);
    EXPECT_NEAR(label->getContentSize().width, c.width, 1e-3);
    EXPECT_NEAR(label->getContentSize().height, c.height, 1e-3);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, LabelSize, ::testing::ValuesIn(kLabelCases), [](const auto& p) {
    return test_support::testName({p.param.text, "size", test_support::num(p.param.fontSize)});
});

TEST_F(EngineTest, LabelRemeasuresOnNewText) {
    auto label = engine::Label::createWithTTF("ab", "fonts/Marker Felt.ttf", 10);
    label->setString("abcd");
    // At size 10 "ab" would give 11 and "abcd" gives 22, so a width kept from creation fails here.
    EXPECT_NEAR(label->getContentSize().width, 22, 1e-4);
    EXPECT_EQ(label->getFontFile(), "fonts/Marker Felt.ttf");
}

TEST_F(EngineTest, MissingImageGivesEmptySpriteLoggedOnce) {
    auto a = engine::Sprite::create("no-such-image.png");
    auto b = engine::Sprite::create("no-such-image.png");
    EXPECT_EQ(a->getContentSize(), engine::Size(0, 0));
    EXPECT_EQ(a->getImage(), "no-such-image.png");
    int lines = 0;
    for (const std::string& l : logs()) {
        // The bool adds 1 for a line holding the message; two creates of the same name must leave
        // a total of 1.
        lines += l.find("missing asset: no-such-image.png") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(EngineTest, SpriteTakesImageSizeAndKeepsItOnSwap) {
    // Two built-in images of different sizes.
    engine::AssetPack* pack = engine::AssetPack::getInstance();
    std::string first, second;
    for (const std::string& name : pack->manifestNames(engine::AssetKind::Image)) {
        // The first name listed is kept, then the search stops at the next one whose size differs
        // from it. An empty string means not found yet.
        if (first.empty()) {
            first = name;
        } else if (!(pack->peek(name)->size == pack->peek(first)->size)) {
            second = name;
            break;
        }
    }
    // ASSERT ends the test here, as the swap below proves nothing without a second size.
    ASSERT_FALSE(second.empty()) << "the built-in pack needs two image sizes";
    auto sprite = engine::Sprite::create(first);
    const engine::Size size = pack->peek(first)->size;
    EXPECT_EQ(sprite->getContentSize(), size);
    sprite->setTexture(second);
    EXPECT_EQ(sprite->getImage(), second);
    // The two sizes differ by the choice above, so this fails if the swap takes the new image's
    // size.
    EXPECT_EQ(sprite->getContentSize(), size);
}

}  // namespace
}  // namespace enginetest
