#pragma once
// The virtual clock's one tolerance: a deadline, an action's end or a particle system's end
// counts as reached once the clock is within this many seconds of it, so sixty frames of 1/60 s
// reach one second despite rounding.
namespace engine {

inline constexpr double kTimeTolerance = 1e-6;

}  // namespace engine
