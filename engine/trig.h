#pragma once
// Sine and cosine of an angle in degrees, the same bits on every processor, compiler and C
// library: a reduction that loses nothing and one fixed polynomial, in plain +, -, * and /
// (the build turns floating-point contraction off, so none of them fuses).
//
// Exact at every multiple of 90 degrees; the reflections are exact too: cos(-a) == cos(a),
// sin(180 - a) == sin(a), cos(90 - a) == sin(a). Within a few units in the last place of the
// true values elsewhere (tests/engine/trig_test.cpp measures it over the whole circle).
namespace engine {

struct CosSin {
    double cos, sin;
};

// Any finite angle; NaN for an infinite or NaN one.
CosSin cosSinDegrees(double degrees);

}  // namespace engine
