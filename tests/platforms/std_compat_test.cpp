// The number conversions of cmake/compat/std_compat.h, which stand in for std::to_chars and
// std::from_chars of floating point where the standard library lacks them (WebAssembly): the
// same text and the same values as this machine's full library, over edge cases and a spread of
// random bit patterns.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#define VELLUMIRE_COMPAT_IMPLEMENTATIONS
#include "cmake/compat/std_compat.h"

namespace {

// Two helpers turn a number into text, one through std::to_chars and one through
// vellumire_compat::toChars, and a shared list of sample values is run through both and compared
// as strings. Reading is checked the other way: a table of inputs goes through std::from_chars and
// vellumire_compat::fromChars, which must agree on error, end pointer and value. The standard
// library is the reference throughout, so it must have the floating-point overloads itself.
template <class T>
std::string standardText(T v, std::chars_format format) {
    char text[128];
    // An empty format means no format was given: the overload without one picks the shorter of
    // fixed and scientific notation itself, so the empty value is not passed on.
    const auto r = format == std::chars_format{}
                       ? std::to_chars(text, text + sizeof text, v)
                       : std::to_chars(text, text + sizeof text, v, format);
    return std::string(text, r.ptr);
}

template <class T>
std::string compatText(T v, std::chars_format format) {
    char text[512];
    const auto r = vellumire_compat::toChars(text, text + sizeof text, v, format);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
}

template <class T>
std::vector<T> values() {
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    // The list ends with 28002 values: 21 chosen ones, random ones up to 20000, then two for each
    // of the 4001 steps of k.
    std::vector<T> out;
    for (const double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 1.5, 100.0, 1e7, 1e-5, 123456789.0,
                           0.0001, 1e21, 1e-7, 461.78668, 621.2, 3600.0}) {
        out.push_back(static_cast<T>(v));
    }
    for (const T v : {std::numeric_limits<T>::max(), std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::lowest()}) {
        out.push_back(v);
    }
    // A constant seed gives the same values on every run, so a mismatch can be repeated.
    std::mt19937_64 random(7);
    while (out.size() < 20000) {
        // For float the cast keeps the low 32 bits of the draw. Patterns that are infinity or NaN
        // are dropped and drawn again.
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        if (std::isfinite(v)) {
            out.push_back(v);
        }
    }
    for (int k = -2000; k <= 2000; ++k) {  // the short decimals the game writes
        out.push_back(static_cast<T>(k / 16.0));
        out.push_back(static_cast<T>(k * 0.001));
    }
    return out;
}

// ASSERT_EQ leaves only this helper at the first mismatch, so the float pass still runs after a
// failed double pass.
template <class T>
void expectSameText() {
    for (const std::chars_format format :
         {std::chars_format{}, std::chars_format::general, std::chars_format::scientific}) {
        for (const T v : values<T>()) {
            ASSERT_EQ(compatText(v, format), standardText(v, format))
                << "format " << static_cast<int>(format);
        }
    }
    // Fixed notation of the numbers a script writes (huge ones would be hundreds of digits).
    for (const T v : values<T>()) {
        if (std::fabs(v) < 1e15 && (v == 0 || std::fabs(v) > 1e-15)) {
            ASSERT_EQ(compatText(v, std::chars_format::fixed),
                      standardText(v, std::chars_format::fixed));
        }
    }
}

TEST(StdCompat, ToCharsWritesWhatTheFullLibraryWrites) {
    expectSameText<double>();
    expectSameText<float>();
}

// 1234.5 takes six characters and the buffer holds three.
TEST(StdCompat, ToCharsReportsASmallBuffer) {
    char text[3];
    const auto r = vellumire_compat::toChars(text, text + sizeof text, 1234.5, {});
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

struct FromCase {
    const char* text;
    std::errc ec;
    size_t used;  // characters taken
};

// The parser handed in is strtod, which by itself would take "+1", " 1" and all of "0x10"; those
// rows hold the wrapper to the narrower from_chars rules, where "0x10" yields just its leading 0.
TEST(StdCompat, FromCharsTakesWhatTheFullLibraryTakes) {
    const FromCase cases[] = {
        {"1.5", std::errc(), 3},
        {"-0.25x", std::errc(), 5},
        {"1e400", std::errc::result_out_of_range, 5},
        {"", std::errc::invalid_argument, 0},
        {"+1", std::errc::invalid_argument, 0},
        {" 1", std::errc::invalid_argument, 0},
        {"-", std::errc::invalid_argument, 0},
        {"0x10", std::errc(), 1},
        {"inf", std::errc(), 3},
        {".5", std::errc(), 2},
        {"5.", std::errc(), 2},
        {"1e", std::errc(), 1},
        {"abc", std::errc::invalid_argument, 0},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // Both start from the same 42, so where the library leaves the value untouched, as for
        // "abc", the replacement must too.
        double want = 42, got = 42;
        const auto s = std::from_chars(text.data(), text.data() + text.size(), want);
        const auto r =
            vellumire_compat::fromChars(text.data(), text.data() + text.size(), got,
                                        [](const char* p, char** e) { return std::strtod(p, e); });
        EXPECT_EQ(s.ec, c.ec);  // the table itself holds for the full library
        EXPECT_EQ(static_cast<size_t>(s.ptr - text.data()), c.used);
        EXPECT_EQ(r.ec, s.ec);
        EXPECT_EQ(r.ptr, s.ptr);
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want));
    }
    // Every written number reads back as the same value.
    for (const double v : values<double>()) {
        const std::string text = standardText(v, {});
        double got = 0;
        vellumire_compat::fromChars(text.data(), text.data() + text.size(), got,
                                    [](const char* p, char** e) { return std::strtod(p, e); });
        // Comparing bits tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(v)) << text;
    }
}

}  // namespace
