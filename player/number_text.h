#pragma once
// How the player writes numbers, in traces, dumps, messages and reports alike.
#include <string>

namespace player {

// Rounds a number to 1e-6 (and -0 to 0) so printed values do not depend on the last bits of a
// double computation (the game clock is a sum of frame steps).
double stableNumber(double v);
// The double that prints as the shortest decimal that reads back as `v`: 374.24f gives 374.24,
// not 374.239990234375. -0 gives 0.
double shortestOf(float v);
// How a number is written into a trace or dump: a value that is exactly a float (every engine
// coordinate, scale and volume) by shortestOf, any other double by stableNumber.
double traceNumber(double v);
// A number as messages and reports write it: traceNumber's value, shortest ("374.24", "3").
std::string numberText(double v);

}  // namespace player
