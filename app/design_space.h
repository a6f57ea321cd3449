#pragma once
// The game's design space: every position of the layout tables is a point of this portrait
// space, which the design factors (window size over design size) map onto the window.
#include "engine/geometry.h"

namespace gs {

inline constexpr float kDesignWidth = 768;
inline constexpr float kDesignHeight = 1024;
inline constexpr engine::Size kDesignSize{kDesignWidth, kDesignHeight};
inline constexpr engine::Vec2 kDesignCentre{kDesignWidth / 2, kDesignHeight / 2};

// Where the game moves a node to take it out of sight without removing it (a cleared popup, the
// lock badge of an unlocked picture, a bubble that pops).
inline constexpr engine::Vec2 kParkingPoint{2000, 2000};

}  // namespace gs
