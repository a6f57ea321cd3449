#pragma once
// Layout tables of sprites: each row names an image, its design position, anchor, scale and the
// actions it runs, as a small description that addSprites() turns into nodes and actions.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace layout {

enum class StepKind { End, MoveTo, RotateTo, ScaleTo, Wait, Hide, Show };

// One step of an action track. MoveTo: design point (x, y); RotateTo: degrees x; ScaleTo:
// absolute scale x on both axes.
struct Step {
    StepKind kind = StepKind::End;
    double seconds = 0;
    float x = 0, y = 0;
};

constexpr Step moveTo(double s, float x, float y) {
    return {StepKind::MoveTo, s, x, y};
}
constexpr Step rotateTo(double s, float degrees) {
    return {StepKind::RotateTo, s, degrees, 0};
}
constexpr Step scaleTo(double s, float scale) {
    return {StepKind::ScaleTo, s, scale, 0};
}
constexpr Step wait(double s) {
    return {StepKind::Wait, s, 0, 0};
}
constexpr Step hide() {
    return {StepKind::Hide, 0, 0, 0};
}
constexpr Step show() {
    return {StepKind::Show, 0, 0, 0};
}

enum class Repeat { None, Once, Forever };

// A sequence of up to four steps, run once or for ever; Repeat::None is no track.
struct Track {
    Repeat repeat = Repeat::None;
    std::array<Step, 4> steps{};
};

template <class... S>
constexpr Track once(S... s) {
    return {Repeat::Once, {s...}};
}
template <class... S>
constexpr Track forever(S... s) {
    return {Repeat::Forever, {s...}};
}

// A frame animation: `pattern` with each number of `numbers` (0 ends the list) in place of %d,
// `perFrame` seconds each, optionally after a wait.
struct Frames {
    const char* pattern = nullptr;
    std::array<int, 10> numbers{};
    double perFrame = 0;
    Repeat repeat = Repeat::None;
    double delay = 0;
};

struct SpriteRow {
    const char* image = nullptr;
    engine::Vec2 position;
    engine::Vec2 anchor{0.5f, 0.5f};
    // Multiples of the design factors.
    float scaleX = 1, scaleY = 1;
    std::array<Track, 2> tracks{};
    Frames frames{};
};

// The image names of a frame animation.
std::vector<std::string> frameNames(const Frames& frames);
// The action of one track (design points mapped with the factors); null for Repeat::None.
engine::ActionPtr makeTrack(const Track& track, float factorX, float factorY);
// The frame animation of a row; null when it has none.
engine::ActionPtr makeFrames(const Frames& frames);

// Creates the sprite of one row, adds it to `parent` at `z`, starts its tracks and then its frame
// animation, and returns it.
engine::Sprite* addSprite(engine::Node* parent, const SpriteRow& row, float factorX, float factorY,
                          int z = 0);
// Creates one sprite per row in the table's order, adds each to `parent` at `z`, starts its
// tracks and then its frame animation, and returns the sprites in the same order.
std::vector<engine::Sprite*> addSprites(engine::Node* parent, std::span<const SpriteRow> rows,
                                        float factorX, float factorY, int z = 0);

}  // namespace layout
