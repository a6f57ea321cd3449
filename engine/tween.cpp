#include "engine/tween.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

// The next double above / below x, for x between the lowest and the highest finite double
// (with std::nextafter's answers there: zero's neighbours are the least subnormals); any other
// x comes back as it is.
double above(double x) {
    if (!(x < std::numeric_limits<double>::max())) {
        return x;
    }
    if (x == 0) {
        return std::numeric_limits<double>::denorm_min();
    }
    const auto bits = std::bit_cast<int64_t>(x);
    return std::bit_cast<double>(x > 0 ? bits + 1 : bits - 1);
}

double below(double x) {
    if (!(x > std::numeric_limits<double>::lowest())) {
        return x;
    }
    if (x == 0) {
        return -std::numeric_limits<double>::denorm_min();
    }
    const auto bits = std::bit_cast<int64_t>(x);
    return std::bit_cast<double>(x > 0 ? bits - 1 : bits + 1);
}

}  // namespace

double Tween::clockReaching(double offset, double limit) {
    // limit + offset is the answer or a few steps from it.
    double c = limit + offset;
    for (int i = 0; i < 8 && !(c - offset >= limit); ++i) {
        c = above(c);
    }
    if (!(c - offset >= limit)) {
        return kNoClock;
    }
    for (int i = 0; i < 8; ++i) {
        const double next = below(c);
        if (next == c || !(next - offset >= limit)) {
            return c;
        }
        c = next;
    }
    return kNoClock;
}

}  // namespace engine
