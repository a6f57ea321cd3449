/*
 * Answers what a node shows, where it lies on the screen and in which order a tree is drawn,
 * reading the scene graph without changing it. A node's kind picks the cast to its concrete class,
 * and texts come back as references, with one shared empty string for nodes that have none. The
 * position tests build on each other: the centre comes from the box, and the on-screen test joins
 * visibility, box and centre with the director's window size. The search by image applies that
 * test during a draw-order walk.
 */
#include "player/scene_query.h"

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/sprite.h"

namespace player {

namespace {

// Functions here return const references, so the "no text" answer needs an object that outlives
// the call; a temporary would leave the caller with a dangling reference.
const std::string kNoText;

}  // namespace

const std::string& imageOf(const engine::Node& node) {
    switch (node.kind()) {
        case engine::NodeKind::Sprite:
            return static_cast<const engine::Sprite&>(node).getImage();
        case engine::NodeKind::MenuItem:
            return static_cast<const engine::MenuItem&>(node).getImage();
        case engine::NodeKind::Label:
            return static_cast<const engine::Label&>(node).getString();
        case engine::NodeKind::Particles:
            return static_cast<const engine::ParticleSystem&>(node).getDefinitionFile();
        default:
            return kNoText;
    }
}

const char* kindName(const engine::Node& node) {
    switch (node.kind()) {
        case engine::NodeKind::Sprite:
            return "sprite";
        case engine::NodeKind::Label:
            return "label";
        case engine::NodeKind::Menu:
            return "menu";
        case engine::NodeKind::MenuItem:
            return "menu_item";
        case engine::NodeKind::Layer:
            return "layer";
        case engine::NodeKind::ColorLayer:
            return "color_layer";
        case engine::NodeKind::Particles:
            return "particles";
        case engine::NodeKind::Scene:
        case engine::NodeKind::Node:
            break;
    }
    return "node";
}

const std::string& screenClassOf(const engine::Node& node) {
    switch (node.kind()) {
        case engine::NodeKind::Layer:
        case engine::NodeKind::ColorLayer:
            return static_cast<const engine::Layer&>(node).getName();
        default:
            return kNoText;
    }
}

engine::Rect screenBox(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    const engine::Rect local(0, 0, size.width, size.height);
    return node.getNodeToWorldTransform().applyToRect(local);
}

bool isShown(const engine::Node& node) {
    for (const engine::Node* n = &node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

engine::Vec2 boxCentre(const engine::Node& node) {
    const engine::Rect box = screenBox(node);
    return {box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
}

bool isOnScreen(const engine::Node& node) {
    if (!isShown(node)) {
        return false;
    }
    const engine::Rect box = screenBox(node);
    if (box.size.width <= 0 || box.size.height <= 0) {
        return false;
    }
    const engine::Vec2 c = boxCentre(node);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return c.x >= 0 && c.x <= win.width && c.y >= 0 && c.y <= win.height;
}

namespace {

// Relies on sortedChildren giving ascending z order: children below zero come before their parent,
// the rest after it. Children with z -1, 0 and 2 are visited as -1, the node itself, 0, 2.
void visitSubtree(const engine::Node& node, int depth,
                  const std::function<void(const engine::Node&, int)>& visit) {
    const auto& children = node.sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visitSubtree(*children[i], depth + 1, visit);
    }
    visit(node, depth);
    for (; i < children.size(); ++i) {
        visitSubtree(*children[i], depth + 1, visit);
    }
}

}  // namespace

void forEachInDrawOrder(const engine::Node& root,
                        const std::function<void(const engine::Node&, int depth)>& visit) {
    visitSubtree(root, 0, visit);
}

const engine::Node* findShowing(const engine::Node& root, const std::string& image, int n) {
    const engine::Node* found = nullptr;
    int seen = 0;
    forEachInDrawOrder(root, [&](const engine::Node& node, int) {
        // The counter stands last in the chain, so a node takes a number just when it matches and
        // is on the screen. After a hit the walk still runs to its end but counts no further; an n
        // below 1 finds nothing.
        if (found == nullptr && imageOf(node) == image && isOnScreen(node) && ++seen == n) {
            found = &node;
        }
    });
    return found;
}

}  // namespace player
