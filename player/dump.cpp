/*
 * Turns a node or a whole scene into ordered JSON and writes it as text. A node's own fields are
 * filled first, its children are added by recursion, and the scene's name goes on top. Both
 * writers take their text from the same helper, so a dump reads the same whichever one is used.
 * The ordered JSON type keeps keys in the order they are assigned, so moving an assignment moves
 * the field in the output.
 */
#include "player/dump.h"

#include "engine/layer.h"
#include "engine/node.h"
#include "player/number_text.h"
#include "player/scene_query.h"
#include "player/text_file.h"

namespace player {

namespace {

nlohmann::ordered_json pair(float a, float b) {
    return nlohmann::ordered_json::array({traceNumber(a), traceNumber(b)});
}

}  // namespace

nlohmann::ordered_json dumpNodeFields(const engine::Node& node) {
    const engine::Rect box = screenBox(node);
    nlohmann::ordered_json out;
    out["kind"] = kindName(node);
    out["image"] = imageOf(node);
    out["class"] = screenClassOf(node);
    out["x"] = traceNumber(node.getPositionX());
    out["y"] = traceNumber(node.getPositionY());
    out["z"] = node.getLocalZOrder();
    out["tag"] = node.getTag();
    out["anchor"] = pair(node.getAnchorPoint().x, node.getAnchorPoint().y);
    out["scale_x"] = traceNumber(node.getScaleX());
    out["scale_y"] = traceNumber(node.getScaleY());
    out["rotation"] = traceNumber(node.getRotation());
    out["opacity"] = node.getOpacity();
    out["visible"] = node.isVisible();
    // Two opposite corners, min x, min y, max x, max y, not a position and a size.
    out["box"] = {traceNumber(box.minX()), traceNumber(box.minY()), traceNumber(box.maxX()),
                  traceNumber(box.maxY())};
    return out;
}

nlohmann::ordered_json dumpNode(const engine::Node& node) {
    nlohmann::ordered_json out = dumpNodeFields(node);
    // Made an array up front, so that a node without children writes [] instead of null.
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const engine::Node* child : node.sortedChildren()) {
        children.push_back(dumpNode(*child));
    }
    out["children"] = std::move(children);
    return out;
}

nlohmann::ordered_json dumpScene(const engine::Scene* scene) {
    nlohmann::ordered_json out;
    out["scene"] = scene != nullptr ? scene->layerName() : "";
    out["root"] = scene != nullptr ? dumpNode(*scene) : nlohmann::ordered_json();
    return out;
}

namespace {

std::string dumpText(const engine::Scene* scene) {
    // Bytes that are not valid UTF-8 are replaced instead of making dump() throw; other non-ASCII
    // text stays unescaped.
    return dumpScene(scene).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

bool writeDump(const engine::Scene* scene, const std::string& path, std::string* error) {
    return writeTextFile(path, dumpText(scene), "the dump ", error);
}

bool writeDumpInside(const engine::Scene* scene, const std::string& dir, const std::string& name,
                     std::string* error) {
    return writeFileInside(dir, name, dumpText(scene), "the dump ", error);
}

}  // namespace player
