#pragma once
// The one way a script names nodes: an image name or glob ("Play_Button_Anim_*.png"), a screen
// class (a known class name, or class=NAME), a tag (tag=12) or a label's text (text="Rate This
// Game"), each with an optional [N] for the N-th match in draw order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Node;
}

namespace player {

struct Selector {
    enum class Kind { Image, Class, Tag, Text };
    Kind kind = Kind::Image;
    std::string pattern;  // image, class or text; '*' and '?' match as in a file glob
    int tag = 0;
    int index = 0;        // [N], 1-based; 0 when none was written
    std::string written;  // the selector as the script wrote it

    bool matches(const engine::Node& node) const;
};

// Largest [N] a selector may carry.
inline constexpr int kMaxSelectorIndex = 100000;

// Reads a selector word. False with a message when it cannot be one.
bool parseSelector(const std::string& word, Selector* out, std::string* error);

// '*' matches any run of characters, '?' any one; everything else matches itself.
bool globMatch(std::string_view pattern, std::string_view text);

// Every node under (and including) `root` that the selector's kind and pattern match, in draw
// order (back to front); the index is not applied.
std::vector<const engine::Node*> matchingNodes(const engine::Node& root, const Selector& selector);

// The button a touch beginning at `point` reaches first: of the enabled buttons in enabled,
// shown menus of the running tree, the one drawn on top whose box holds the point (menus take
// the touches on their buttons and keep them from everything below). Null when there is none,
// so the touch goes on to the screens' own listeners.
const engine::Node* touchTakerAt(const engine::Node& root, engine::Vec2 point);

// How a message names a node: its kind, image or text, tag and place,
// e.g. menu_item "Setting-Button.png" (tag 1) at 700, 200.
std::string describeNode(const engine::Node& node);

}  // namespace player
