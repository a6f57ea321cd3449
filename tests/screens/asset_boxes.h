#pragma once
// The box an image of the game's placeholder pack covers where the game draws it: its manifest size
// times the scale, placed by its anchor, as a sprite's bounding box on the 768 x 1024 screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets.h"
#include "engine/geometry.h"

namespace asset_test {

inline engine::Size imageSize(const std::string& image) {
    const engine::AssetInfo* info = engine::AssetPack::getInstance()->peek(image);
    EXPECT_NE(info, nullptr) << image;
    return info != nullptr ? info->size : engine::Size();
}

inline engine::Rect imageBox(const std::string& image, engine::Vec2 at, float sx = 1, float sy = 1,
                             engine::Vec2 anchor = {0.5f, 0.5f}) {
    const engine::Size s = imageSize(image);
    const float w = s.width * sx;
    const float h = s.height * sy;
    return engine::Rect(at.x - anchor.x * w, at.y - anchor.y * h, w, h);
}

inline bool contains(const engine::Rect& outer, const engine::Rect& inner) {
    return outer.containsPoint(inner.origin) && outer.containsPoint({inner.maxX(), inner.maxY()});
}

inline const engine::Rect kScreen(0, 0, 768, 1024);

// The activity selection's tap targets where it draws them; the pictures include the 5 points
// of their jump.
struct ActivitySelectionBoxes {
    engine::Rect spa, makeup, dressup, home, video;
};
inline ActivitySelectionBoxes activitySelectionBoxes() {
    const auto jumping = [](engine::Rect r) {
        r.size.height += 5;
        return r;
    };
    return {.spa = jumping(imageBox("Level-1.png", {186.719f, 770.562f})),
            .makeup = jumping(imageBox("Level-2.png", {586.667f, 770})),
            .dressup = jumping(imageBox("Level-3.png", {374.24f, 348.269f})),
            .home = imageBox("Home-Button.png", {65, 940}),
            .video = imageBox("video_ads_button.png", {700.431f, 958.251f})};
}

// The side panels of makeup and dress-up, and the dress-up panel's arrows, where they are drawn.
inline engine::Rect makeupSidePanel() {
    return imageBox("Side-Penal.png", {700, 680}, 1.1f, 1.1f);
}
inline engine::Rect dressupSidePanel() {
    return imageBox("Side-Penal.png", {700, 500}, 1.2f, 1.2f);
}
inline engine::Rect dressupNextArrow() {
    return imageBox("Next_Arrow.png", {726.437f, 171.559f});
}
inline engine::Rect dressupPreviousArrow() {
    return imageBox("Prew_Arrow.png", {716, 839.461f});
}

}  // namespace asset_test
