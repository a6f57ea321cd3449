/*
 * Gives numbers one stable printed form: traceNumber chooses the rounding and numberText prints
 * its result.
 */
#include "player/number_text.h"

#include <charconv>
#include <cmath>

namespace player {

double stableNumber(double v) {
    // From 1e12 up, neighbouring doubles lie about 1e-4 apart, so rounding to 1e-6 has nothing to
    // do.
    if (!std::isfinite(v) || std::fabs(v) >= 1e12) {
        return v;
    }
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;
}

double shortestOf(float v) {
    if (!std::isfinite(v)) {
        return v;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    double out = 0;
    std::from_chars(text, written.ptr, out);
    return out == 0 ? 0.0 : out;
}

double traceNumber(double v) {
    const auto narrow = static_cast<float>(v);
    // 0.5 survives the trip through float and goes to shortestOf; the double 0.1 does not and is
    // rounded instead.
    if (std::isfinite(v) && static_cast<double>(narrow) == v) {
        return shortestOf(narrow);
    }
    return stableNumber(v);
}

std::string numberText(double v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, traceNumber(v));
    return std::string(text, written.ptr);
}

}  // namespace player
