// Sine and cosine in degrees: exact right angles and reflections, accuracy over the circle
// against the long-double library, and the same bits on every platform.
#include "engine/trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/crc32.h"

namespace {

using engine::CosSin;
using engine::cosSinDegrees;

struct RightAngle {
    double degrees;
    double cos, sin;
};

TEST(Trig, RightAnglesAreExact) {
    const RightAngle cases[] = {
        {0, 1, 0},          {90, 0, 1},
        {180, -1, 0},       {270, 0, -1},
        {360, 1, 0},        {-90, 0, -1},
        {-180, -1, 0},      {-270, 0, 1},
        {450, 0, 1},        {-720, 1, 0},
        {90.0 * 1e6, 1, 0}, {90.0 * 1000001, 0, 1},
        {-0.0, 1, 0},       {90.0 * 4096 + 180, -1, 0},
    };
    for (const RightAngle& c : cases) {
        SCOPED_TRACE(c.degrees);
        const CosSin cs = cosSinDegrees(c.degrees);
        // Bit for bit: no negative zero either.
        EXPECT_EQ(std::bit_cast<uint64_t>(cs.cos), std::bit_cast<uint64_t>(c.cos)) << cs.cos;
        EXPECT_EQ(std::bit_cast<uint64_t>(cs.sin), std::bit_cast<uint64_t>(c.sin)) << cs.sin;
    }
}

TEST(Trig, NonFiniteAnglesGiveNaN) {
    for (const double a :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        const CosSin cs = cosSinDegrees(a);
        EXPECT_TRUE(std::isnan(cs.cos) && std::isnan(cs.sin)) << a;
    }
}

// The angles of the tests: every 1/64 degree over two turns each way (exact in binary, so
// a + 360 and 180 - a are exact as well), and a spread of floats, as node rotations are.
std::vector<double> angles() {
    std::vector<double> out;
    for (int k = -720 * 64; k <= 720 * 64; ++k) {
        out.push_back(k / 64.0);
    }
    for (float f = 1e-30f; f < 720.0f; f = std::nextafter(f * 1.0001f, 1e9f)) {
        out.push_back(f);
        out.push_back(-f);
    }
    return out;
}

// |got - want| in units in the last place of want (the double spacing at want).
double ulps(double got, long double want) {
    const double w = static_cast<double>(want);
    if (w == 0) {
        return got == 0 ? 0 : std::numeric_limits<double>::infinity();
    }
    const double ulp =
        std::nextafter(std::fabs(w), std::numeric_limits<double>::infinity()) - std::fabs(w);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want)) / ulp;
}

TEST(Trig, WithinTwoUnitsInTheLastPlaceOverTheCircle) {
    constexpr long double kPi = 3.14159265358979323846264338327950288L;
    double worstCos = 0, worstSin = 0;
    double worstCosAt = 0, worstSinAt = 0;
    for (const double a : angles()) {
        if (std::fmod(a, 90.0) == 0) {
            continue;  // exact (RightAnglesAreExact), where the reference is not
        }
        // The reference: the offset d from the nearest right angle 90m (exact in long double),
        // then cos(90m + d) and sin(90m + d) from the long-double cosine and sine of d.
        const long double r = std::fmod(std::fabs(static_cast<long double>(a)), 360.0L);
        const long double m = std::round(r / 90.0L);
        const long double d = (r - 90.0L * m) * kPi / 180.0L;
        const long double c = std::cos(d), s = std::sin(d);
        long double wantCos = c, wantSin = s;
        switch (static_cast<int>(m) % 4) {
            case 1:
                wantCos = -s;
                wantSin = c;
                break;
            case 2:
                wantCos = -c;
                wantSin = -s;
                break;
            case 3:
                wantCos = s;
                wantSin = -c;
                break;
            default:
                break;
        }
        if (a < 0) {
            wantSin = -wantSin;
        }
        const CosSin cs = cosSinDegrees(a);
        const double ec = ulps(cs.cos, wantCos);
        const double es = ulps(cs.sin, wantSin);
        if (ec > worstCos) {
            worstCos = ec;
            worstCosAt = a;
        }
        if (es > worstSin) {
            worstSin = es;
            worstSinAt = a;
        }
    }
    EXPECT_LE(worstCos, 2.0) << "cosine at " << worstCosAt;
    EXPECT_LE(worstSin, 2.0) << "sine at " << worstSinAt;
}

TEST(Trig, ReflectionsAndTurnsAreExact) {
    for (int k = 0; k <= 360 * 64; ++k) {
        const double a = k / 64.0;
        SCOPED_TRACE(a);
        const CosSin cs = cosSinDegrees(a);
        const CosSin negative = cosSinDegrees(-a);
        ASSERT_EQ(negative.cos, cs.cos);
        ASSERT_EQ(negative.sin, -cs.sin);
        const CosSin turned = cosSinDegrees(a + 360);
        ASSERT_EQ(turned.cos, cs.cos);
        ASSERT_EQ(turned.sin, cs.sin);
        ASSERT_EQ(cosSinDegrees(180 - a).sin, cs.sin);
        ASSERT_EQ(cosSinDegrees(90 - a).cos, cs.sin);
        ASSERT_LE(std::fabs(cs.cos), 1.0);
        ASSERT_LE(std::fabs(cs.sin), 1.0);
    }
}

// The bits of every result over the test angles, as one CRC-32. The value is the same on every
// platform the project builds for (x86-64 GCC and Clang, aarch64 under qemu): a compiler, library
// or flag that changes one bit of one result shows here first.
TEST(Trig, SameBitsOnEveryPlatform) {
    std::vector<unsigned char> bytes;
    for (const double a : angles()) {
        const CosSin cs = cosSinDegrees(a);
        for (const double v : {cs.cos, cs.sin}) {
            const auto bits = std::bit_cast<uint64_t>(v);
            for (int i = 0; i < 8; ++i) {  // least significant byte first, on any processor
                bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
            }
        }
    }
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(engine::crc32(text), 0x503b6480u)
        << std::hex << engine::crc32(text) << " over " << std::dec << bytes.size() << " bytes";
}

}  // namespace
