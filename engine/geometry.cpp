/*
 * Composes, inverts and applies affine transforms; the operations return new values and leave
 * their operands alone.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <limits>

namespace engine {

AffineTransform AffineTransform::concat(const AffineTransform& inner) const {
    AffineTransform r;
    r.a = a * inner.a + c * inner.b;
    r.b = b * inner.a + d * inner.b;
    r.c = a * inner.c + c * inner.d;
    r.d = b * inner.c + d * inner.d;
    // The inner translation passes through the outer matrix before the outer one is added: scale 2
    // with tx 1 around an inner tx of 3 gives 2*3 + 1 = 7.
    r.tx = a * inner.tx + c * inner.ty + tx;
    r.ty = b * inner.tx + d * inner.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    // Worked out in double to lose less in the products. For a=2, d=4, tx=6 and b=c=0, det is 8,
    // r.a is 4/8 = 0.5 and r.tx is -4*6/8 = -3.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    AffineTransform r;
    if (det == 0.0) {
        // A collapsed transform (a scale of 0) has no inverse: every point maps to infinity,
        // which no rectangle contains.
        const float inf = std::numeric_limits<float>::infinity();
        r.a = r.b = r.c = r.d = 0;
        r.tx = r.ty = inf;
        return r;
    }
    r.a = static_cast<float>(d / det);
    r.b = static_cast<float>(-b / det);
    r.c = static_cast<float>(-c / det);
    r.d = static_cast<float>(a / det);
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) / det);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) / det);
    return r;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // All four corners are needed, since a rotation can make any of them the extreme: a quarter
    // turn (a=0, b=1, c=-1, d=0) takes the rectangle (0, 0, 4, 2) to (-2, 0, 2, 4).
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                             apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
