#pragma once
// `vellumire list nodes`: the nodes a finger can reach, each with a selector to paste into a
// script.
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Node;
}

namespace player {

struct NodeListing {
    std::string selector;  // a selector word that picks this node among those on the screen
    std::string kind;      // as the dump names it
    engine::Vec2 centre;
    engine::Rect box;
};

// Every node on the screen that a selector can name (images, labels, screen layers), in draw
// order (back to front). A selector that matches several nodes on the screen gets the [N] that
// picks this one, as `tap` and `wait-for` count.
std::vector<NodeListing> listNodes(const engine::Node& root);

// One line per node: the selector, then its kind, centre and box.
std::string nodeListingText(const std::vector<NodeListing>& nodes);

}  // namespace player
