#include "engine/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/assets.h"

namespace engine {

namespace {

constexpr float kCharWidth = 0.55f;  // of the font size, per character
constexpr float kLineHeight = 1.2f;  // of the font size, per line

}  // namespace

std::unique_ptr<Sprite> Sprite::create(const std::string& image) {
    auto sprite = std::make_unique<Sprite>();
    sprite->image_ = image;
    sprite->setContentSize(imageSize(image));
    return sprite;
}

void Sprite::setTexture(std::string_view image) {
    imageSize(image);  // resolves (and, when missing, logs) the image once
    image_ = image;
}

std::unique_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                            float fontSize) {
    auto label = std::make_unique<Label>();
    label->text_ = text;
    label->font_ = fontFile;
    if (!fontFile.empty()) {
        // Resolved as the label is made, as a sprite's image is: a missing or refused font is
        // logged then, not whenever something first draws the label.
        static_cast<void>(AssetPack::getInstance()->find(fontFile));
    }
    label->fontSize_ = std::isfinite(fontSize) ? std::max(0.0f, fontSize) : 0.0f;
    label->measure();
    return label;
}

void Label::setString(const std::string& text) {
    text_ = text;
    measure();
}

void Label::measure() {
    size_t lines = 1, longest = 0, current = 0;
    for (unsigned char ch : text_) {
        if (ch == '\n') {
            ++lines;
            current = 0;
        } else if ((ch & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            longest = std::max(longest, ++current);
        }
    }
    setContentSize(Size(kCharWidth * fontSize_ * static_cast<float>(longest),
                        kLineHeight * fontSize_ * static_cast<float>(lines)));
}

}  // namespace engine
