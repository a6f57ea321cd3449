#pragma once
// The video button every screen with one shares: a press plays "click.mp3", asks the host for a
// video advertisement and pauses all input (touches and keys) for a moment.
namespace engine {
class Node;
struct Vec2;
}  // namespace engine
class Screen;

inline constexpr double kVideoPauseSeconds = 0.8;

// The press of the video button of `screen`.
void pressVideoButton(Screen& screen);
// The touch test of a sprite video button: presses it when `point` lies in its bounding box.
// Returns whether it did.
bool tapVideoButton(Screen& screen, const engine::Node& button, engine::Vec2 point);
