#include "engine/trig.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// pi / 180, the double nearest to it.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Taylor series of sine and cosine about 0, evaluated by Horner's rule in t^2, for t in
// [0, pi/4]: the first term left out is below 5e-17 of sine and 3e-18 of cosine there.
double sinPoly(double t) {
    const double t2 = t * t;
    double s = -1.0 / 1307674368000.0;  // -1/15!
    s = s * t2 + 1.0 / 6227020800.0;    // 1/13!
    s = s * t2 + -1.0 / 39916800.0;     // -1/11!
    s = s * t2 + 1.0 / 362880.0;        // 1/9!
    s = s * t2 + -1.0 / 5040.0;         // -1/7!
    s = s * t2 + 1.0 / 120.0;           // 1/5!
    s = s * t2 + -1.0 / 6.0;            // -1/3!
    return t + t * (t2 * s);
}

double cosPoly(double t) {
    const double t2 = t * t;
    double c = 1.0 / 6402373705728000.0;   // 1/18!
    c = c * t2 + -1.0 / 20922789888000.0;  // -1/16!
    c = c * t2 + 1.0 / 87178291200.0;      // 1/14!
    c = c * t2 + -1.0 / 479001600.0;       // -1/12!
    c = c * t2 + 1.0 / 3628800.0;          // 1/10!
    c = c * t2 + -1.0 / 40320.0;           // -1/8!
    c = c * t2 + 1.0 / 720.0;              // 1/6!
    c = c * t2 + -1.0 / 24.0;              // -1/4!
    c = c * t2 + 0.5;                      // 1/2!
    return 1.0 - t2 * c;
}

// Cosine and sine of y degrees, y in [0, 45].
CosSin firstOctant(double y) {
    const double t = y * kRadiansPerDegree;
    if (y == 45.0) {
        // The two series differ in the last place here; one value keeps the reflections exact.
        const double s = sinPoly(t);
        return {s, s};
    }
    return {cosPoly(t), sinPoly(t)};
}

}  // namespace

CosSin cosSinDegrees(double degrees) {
    if (!std::isfinite(degrees)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // fmod is exact, and so is every subtraction below (each operand lies within a factor of two
    // of the other): the angle is reduced without a rounding, into y in [0, 45] of an octant.
    // sin(-a) = -sin(a), cos(-a) = cos(a): the reduction works on the magnitude.
    double r = std::fmod(std::fabs(degrees), 360.0);
    int quadrant = 0;
    if (r >= 270.0) {
        quadrant = 3;
        r -= 270.0;
    } else if (r >= 180.0) {
        quadrant = 2;
        r -= 180.0;
    } else if (r >= 90.0) {
        quadrant = 1;
        r -= 90.0;
    }
    // r in [0, 90): cos and sin of r.
    CosSin cs;
    if (r > 45.0) {
        const CosSin other = firstOctant(90.0 - r);
        cs = {other.sin, other.cos};
    } else {
        cs = firstOctant(r);
    }
    switch (quadrant) {
        case 1:
            cs = {-cs.sin, cs.cos};
            break;
        case 2:
            cs = {-cs.cos, -cs.sin};
            break;
        case 3:
            cs = {cs.sin, -cs.cos};
            break;
        default:
            break;
    }
    if (degrees < 0) {
        cs.sin = -cs.sin;
    }
    // No negative zero: a right angle gives the same bits from either side.
    return {cs.cos + 0.0, cs.sin + 0.0};
}

}  // namespace engine
