#pragma once
// Moves of nodes between fixed places (design points): a slide in a straight line over some
// seconds, or a jump at once. A node's new move replaces the slide it is still making, so every
// node ends where its last move sent it, however quickly the moves follow one another. (A
// moveTo takes its node over from earlier moves by itself, but a plain setPosition does not: a
// running slide would carry a jumped node on by the rest of its way.)
#include <unordered_map>

#include "engine/geometry.h"

namespace engine {
class Action;
class Node;
}  // namespace engine

class PlaceMoves {
public:
    PlaceMoves(float factorX, float factorY) : factor_x_(factorX), factor_y_(factorY) {}

    void slide(engine::Node* node, engine::Vec2 designPoint, double seconds);
    void jump(engine::Node* node, engine::Vec2 designPoint);
    // Whether the node is still sliding.
    [[nodiscard]] bool sliding(const engine::Node* node) const;

private:
    void stopSlide(engine::Node* node);
    engine::Vec2 window(engine::Vec2 designPoint) const {
        return {designPoint.x * factor_x_, designPoint.y * factor_y_};
    }

    float factor_x_, factor_y_;
    std::unordered_map<const engine::Node*, engine::Action*> slides_;
};
