#pragma once
// Questions about the running scene graph that the dump, tap-image and the renderer share.
#include <functional>
#include <string>

#include "engine/geometry.h"

namespace engine {
class Node;
}

namespace player {

// The image a node shows: sprite and menu-item image, label text, particle definition; "" else.
// The node's own text (nothing is copied); valid while the node lives and keeps it.
const std::string& imageOf(const engine::Node& node);
// "sprite", "label", "menu", "menu_item", "layer", "color_layer", "particles" or "node".
const char* kindName(const engine::Node& node);
// The screen class of a screen layer; "" for any other node. The layer's own name, as imageOf.
const std::string& screenClassOf(const engine::Node& node);
// The node's bounding box in engine points of the screen (the scene's space).
engine::Rect screenBox(const engine::Node& node);
// The node and all its ancestors are visible.
bool isShown(const engine::Node& node);
// The centre of the node's box in engine points.
engine::Vec2 boxCentre(const engine::Node& node);
// The node and its ancestors are visible, its box is not empty and the box's centre lies on the
// screen: what a finger can reach.
bool isOnScreen(const engine::Node& node);
// Visits `root` and its subtree in draw order (back to front), with each node's depth.
void forEachInDrawOrder(const engine::Node& root,
                        const std::function<void(const engine::Node&, int depth)>& visit);

// The n-th (1-based) node in draw order that shows `image` and is on the screen; null when there
// is none.
const engine::Node* findShowing(const engine::Node& root, const std::string& image, int n);

}  // namespace player
