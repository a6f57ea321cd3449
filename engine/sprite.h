#pragma once
// Sprites (images from the asset pack) and labels (text in a font file).
#include <memory>
#include <string>
#include <string_view>

#include "engine/node.h"

namespace engine {

class Sprite : public Node {
public:
    // Always returns a sprite. A name the asset pack does not have is logged once per name and
    // gives a sprite of size 0 x 0 that draws nothing.
    static std::unique_ptr<Sprite> create(const std::string& image);
    NodeKind kind() const override { return NodeKind::Sprite; }
    // Swaps the image through the texture cache; the content size stays as it was created.
    void setTexture(std::string_view image);
    const std::string& getImage() const { return image_; }

private:
    std::string image_;
};

// The content size is estimated from the text, no font is read: 0.55 * fontSize wide per
// character (UTF-8 code point) of the longest line, 1.2 * fontSize high per line. A negative or
// non-finite font size counts as 0.
class Label : public Node {
public:
    static std::unique_ptr<Label> createWithTTF(const std::string& text,
                                                const std::string& fontFile, float fontSize);
    NodeKind kind() const override { return NodeKind::Label; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return font_; }
    float getFontSize() const { return fontSize_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

private:
    void measure();
    std::string text_, font_;
    float fontSize_ = 0;
    Color3B color_{255, 255, 255};
};

}  // namespace engine
