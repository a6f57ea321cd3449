/*
 * Starts slides and jumps and remembers the running slide of each node in slides_, so that the
 * node's next move can stop it first.
 */
#include "makeup/place_moves.h"

#include <cassert>

#include "engine/actions.h"
#include "engine/node.h"

void PlaceMoves::stopSlide(engine::Node* node) {
    if (auto it = slides_.find(node); it != slides_.end()) {
        node->stopAction(it->second);
        slides_.erase(it);
    }
}

// The end callback captures this and node, so the PlaceMoves object has to outlive every slide it
// started, or the slide must be stopped before.
void PlaceMoves::slide(engine::Node* node, engine::Vec2 designPoint, double seconds) {
    assert(node != nullptr);
    if (node == nullptr) {
        return;
    }
    stopSlide(node);
    // The entry leaves with the slide's last step, so it only ever names a running action.
    slides_[node] = node->runAction(
        engine::act::seq(engine::act::moveTo(seconds, window(designPoint)),
                         engine::act::callFunc([this, node] { slides_.erase(node); })));
}

void PlaceMoves::jump(engine::Node* node, engine::Vec2 designPoint) {
    assert(node != nullptr);
    if (node == nullptr) {
        return;
    }
    stopSlide(node);
    node->setPosition(window(designPoint));
}

bool PlaceMoves::sliding(const engine::Node* node) const {
    return slides_.contains(node);
}
