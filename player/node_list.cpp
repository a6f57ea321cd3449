/*
 * Builds a listing of the nodes on the screen that have a selector, and lays it out as aligned
 * text. listNodes goes through the scene once in draw order to collect nodes and count equal
 * selector bodies, then goes over what it collected to number the duplicates. Between the two
 * passes it holds plain pointers into the scene, so the scene must not change meanwhile.
 * nodeListingText works from the finished listings alone.
 */
#include "player/node_list.h"

#include <algorithm>
#include <map>

#include "app/screen_row.h"
#include "engine/node.h"
#include "player/scene_query.h"
#include "player/selector.h"
#include "player/trace.h"

namespace player {

namespace {

// The word a script writes for `body`: quoted when it holds what would split it.
std::string scriptWord(const std::string& body) {
    const bool quote = body.find_first_of(" \t#") != std::string::npos;
    return quote ? "\"" + body + "\"" : body;
}

// The selector of a node without its [N]: its screen class, label text or image.
std::string selectorBody(const engine::Node& node) {
    const std::string& screen = screenClassOf(node);
    if (!screen.empty()) {
        return "class=" + screen;
    }
    const std::string& image = imageOf(node);
    if (image.empty()) {
        return "";
    }
    if (std::string(kindName(node)) == "label") {
        return "text=" + scriptWord(image);
    }
    const auto& classes = screenClasses();
    // An image that shares its name with a screen class is written with image=, so the word says
    // which of the two is meant.
    const bool isClassName = std::find(classes.begin(), classes.end(), image) != classes.end();
    return isClassName ? "image=" + image : scriptWord(image);
}

}  // namespace

std::vector<NodeListing> listNodes(const engine::Node& root) {
    std::vector<NodeListing> out;
    std::map<std::string, int> seen;  // selector -> nodes on the screen it matched so far
    std::map<std::string, int> total;
    std::vector<std::pair<const engine::Node*, std::string>> shown;
    forEachInDrawOrder(root, [&](const engine::Node& node, int) {
        if (!isOnScreen(node)) {
            return;
        }
        std::string body = selectorBody(node);
        if (body.empty()) {
            return;
        }
        ++total[body];
        shown.emplace_back(&node, std::move(body));
    });
    for (const auto& [node, body] : shown) {
        const int n = ++seen[body];
        NodeListing l;
        // The totals must be complete here: of three nodes with the body star.png the first
        // already needs its number, giving star.png[1] to star.png[3], while a lone one stays
        // star.png.
        l.selector = total[body] > 1 ? body + "[" + std::to_string(n) + "]" : body;
        l.kind = kindName(*node);
        l.centre = boxCentre(*node);
        l.box = screenBox(*node);
        out.push_back(std::move(l));
    }
    return out;
}

std::string nodeListingText(const std::vector<NodeListing>& nodes) {
    size_t width = 0;
    for (const NodeListing& n : nodes) {
        width = std::max(width, n.selector.size());
    }
    std::string out;
    for (const NodeListing& n : nodes) {
        std::string line = n.selector;
        line.resize(std::max(width, line.size()) + 2, ' ');
        std::string kind = n.kind;
        // Pads to ten characters; the max keeps resize from cutting a longer kind.
        kind.resize(std::max<size_t>(kind.size(), 10), ' ');
        line += kind + " at " + numberText(n.centre.x) + ", " + numberText(n.centre.y) +
                "  box \"" + numberText(n.box.minX()) + " " + numberText(n.box.minY()) + " " +
                numberText(n.box.maxX()) + " " + numberText(n.box.maxY()) + "\"";
        out += line + "\n";
    }
    return out;
}

}  // namespace player
