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

}  // namespace asset_test
