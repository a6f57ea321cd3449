/*
 * Finds the clock value at which a lent tween must hand back, correcting a rounded sum by moving
 * between neighbouring doubles.
 */
#include "engine/tween.h"

#include <cmath>
#include <limits>

namespace engine {

double Tween::clockReaching(double offset, double limit) {
    constexpr double kUp = std::numeric_limits<double>::infinity();
    constexpr double kDown = -kUp;
    // limit + offset is the answer or a few steps from it.
    double c = limit + offset;
    for (int i = 0; i < 8 && !(c - offset >= limit); ++i) {
        c = std::nextafter(c, kUp);
    }
    if (!(c - offset >= limit)) {
        return kNoClock;
    }
    // Steps down to the least such c; next == c only at minus infinity, which has no lower
    // neighbour.
    for (int i = 0; i < 8; ++i) {
        const double next = std::nextafter(c, kDown);
        if (next == c || !(next - offset >= limit)) {
            return c;
        }
        c = next;
    }
    return kNoClock;
}

}  // namespace engine
