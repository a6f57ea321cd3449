#pragma once
// The scene dump: the running scene graph as a JSON object {scene, root}, every node with its
// kind, image, class, transform, visibility, box on the screen and children in draw order.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace player {

nlohmann::ordered_json dumpNode(const engine::Node& node);
// The same without `children`: one node's own fields.
nlohmann::ordered_json dumpNodeFields(const engine::Node& node);
// {"scene": screen class, "root": the scene's tree}; a null scene gives "" and null.
nlohmann::ordered_json dumpScene(const engine::Scene* scene);
// Writes dumpScene as indented JSON. False with a message when the file cannot be written.
bool writeDump(const engine::Scene* scene, const std::string& path, std::string* error);
// The same into the file `name` inside the folder `dir`, following no link on the way.
bool writeDumpInside(const engine::Scene* scene, const std::string& dir, const std::string& name,
                     std::string* error);

}  // namespace player
