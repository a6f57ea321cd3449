#pragma once
// A menu button (same image for its normal and pressed state) in a one-button menu of its own,
// the way every front screen makes its engine-hit-tested buttons.
#include <string>

#include "engine/geometry.h"
#include "engine/menu.h"

namespace engine {
class Node;
}

struct ButtonMenu {
    engine::MenuItemImage* item = nullptr;
    engine::Menu* menu = nullptr;
};

struct ButtonLayout {
    const char* image = nullptr;
    int tag = engine::kNoTag;  // on the button, not on the menu
    float scaleX = 1, scaleY = 1;
    engine::Vec2 menuPosition;  // window point
    int z = 0;
};

// The scale of a front-screen button: the mean of the two design factors.
inline float buttonScale(float factorX, float factorY) {
    return (factorX + factorY) / 2;
}

// Creates the button with `callback`, puts it in its own menu at its position and adds the
// menu to `parent` at its draw order.
ButtonMenu addButtonMenu(engine::Node* parent, const ButtonLayout& layout,
                         engine::MenuItem::Callback callback);
