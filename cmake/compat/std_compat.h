#pragma once
// C++20 library pieces that an older standard library lacks (the libc++ of Debian's emscripten),
// forced into every source by the build, each only when the configure check found it missing:
//   VELLUMIRE_COMPAT_BIT_CAST          std::bit_cast, by the compiler's builtin
//   VELLUMIRE_COMPAT_FLOAT_FROM_CHARS  std::from_chars into float and double, by strtod/strtof
//                                      (correctly rounded in that C library), with from_chars'
//                                      own rules: no leading space or '+', no hexadecimal prefix,
//                                      the value untouched on an error
//   VELLUMIRE_COMPAT_FLOAT_TO_CHARS    std::to_chars of float and double, shortest round trip
//                                      (plain, fixed or scientific), by the fewest digits of
//                                      snprintf's correctly rounded output that read back as the
//                                      same value
//   VELLUMIRE_COMPAT_MAKE_UNIQUE_FOR_OVERWRITE  std::make_unique_for_overwrite of an array
// With VELLUMIRE_COMPAT_IMPLEMENTATIONS, the number conversions are there under
// vellumire_compat:: (not in std), for their tests against a full library.

#ifdef VELLUMIRE_COMPAT_BIT_CAST
#include <bit>
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(VELLUMIRE_COMPAT_FLOAT_FROM_CHARS) || defined(VELLUMIRE_COMPAT_IMPLEMENTATIONS)
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace vellumire_compat {

// The longest text from_chars looks at; longer numbers are cut there (no number of the game's
// comes near it).
inline constexpr std::size_t kLongestNumber = 1024;

template <class T, class Parse>
std::from_chars_result fromChars(const char* first, const char* last, T& value, Parse parse) {
    const std::size_t length = static_cast<std::size_t>(last - first);
    std::string text(first, length < kLongestNumber ? length : kLongestNumber);
    // strtod's extras that from_chars does not take: leading space, a plus sign, hexadecimal.
    std::size_t digits = text.empty() || text[0] != '-' ? 0 : 1;
    if (digits >= text.size() || text[digits] == '+' || text[digits] == ' ' ||
        (text[digits] >= '\t' && text[digits] <= '\r')) {
        return {first, std::errc::invalid_argument};
    }
    if (text[digits] == '0' && digits + 1 < text.size() &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
        text.resize(digits + 1);
    }
    char* end = nullptr;
    errno = 0;
    const T parsed = parse(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* ptr = first + (end - text.c_str());
    // Out of range: too large, or too small to be anything but zero. A subnormal result is a value
    // (some C libraries set ERANGE for it).
    if (errno == ERANGE && (parsed == 0 || parsed > std::numeric_limits<T>::max() ||
                            parsed < std::numeric_limits<T>::lowest())) {
        return {ptr, std::errc::result_out_of_range};
    }
    value = parsed;
    return {ptr, std::errc()};
}

}  // namespace vellumire_compat
#endif

#ifdef VELLUMIRE_COMPAT_FLOAT_FROM_CHARS
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return vellumire_compat::fromChars(first, last, value,
                                       [](const char* s, char** e) { return std::strtod(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return vellumire_compat::fromChars(first, last, value,
                                       [](const char* s, char** e) { return std::strtof(s, e); });
}
}  // namespace std
#endif

#if defined(VELLUMIRE_COMPAT_FLOAT_TO_CHARS) || defined(VELLUMIRE_COMPAT_IMPLEMENTATIONS)
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace vellumire_compat {

// The shortest digits that read back as `value` (finite, not negative) and the decimal exponent
// of the first: value = 0.d1d2d3... * 10^(exponent + 1).
template <class T>
void shortestDigits(T value, std::string& digits, int& exponent) {
    constexpr int kMostDigits = sizeof(T) == 4 ? 9 : 17;
    char text[64];
    for (int precision = 1; precision <= kMostDigits; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        T back{};
        if constexpr (sizeof(T) == 4) {
            back = std::strtof(text, nullptr);
        } else {
            back = std::strtod(text, nullptr);
        }
        if (back == value || precision == kMostDigits) {
            break;
        }
    }
    const char* e = std::strchr(text, 'e');
    digits.clear();
    for (const char* c = text; c != e; ++c) {
        if (*c != '.') {
            digits += *c;
        }
    }
    exponent = std::atoi(e + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

// `value`'s magnitude in fixed notation, from its shortest digits. An integer too long for them
// is written exactly, as the full library does.
template <class T>
std::string fixedText(T magnitude, const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    if (exponent + 1 > n) {
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
        return text;
    }
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (exponent + 1 == n) {
        return digits;
    }
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(exponent + 1));
}

inline std::string scientificText(const std::string& digits, int exponent) {
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) {
        out += "." + digits.substr(1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return out + tail;
}

template <class T>
std::to_chars_result toChars(char* first, char* last, T value, std::chars_format format) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        std::string digits;
        int exponent = 0;
        if (value == 0) {
            digits = "0";
        } else {
            shortestDigits(std::fabs(value), digits, exponent);
        }
        if (format == std::chars_format::fixed) {
            text = fixedText(std::fabs(value), digits, exponent);
        } else if (format == std::chars_format::scientific) {
            text = scientificText(digits, exponent);
        } else if (format == std::chars_format::general) {
            // As printf's %g with its default precision of 6.
            text = exponent >= -4 && exponent < 6 ? fixedText(std::fabs(value), digits, exponent)
                                                  : scientificText(digits, exponent);
        } else {
            const std::string fixed = fixedText(std::fabs(value), digits, exponent);
            const std::string scientific = scientificText(digits, exponent);
            text = scientific.size() < fixed.size() ? scientific : fixed;
        }
        if (std::signbit(value)) {
            text.insert(text.begin(), '-');
        }
    }
    if (static_cast<std::size_t>(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace vellumire_compat
#endif

#ifdef VELLUMIRE_COMPAT_FLOAT_TO_CHARS
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value) {
    return vellumire_compat::toChars(first, last, value, chars_format{});
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return vellumire_compat::toChars(first, last, value, chars_format{});
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return vellumire_compat::toChars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return vellumire_compat::toChars(first, last, value, format);
}
}  // namespace std
#endif

#ifdef VELLUMIRE_COMPAT_MAKE_UNIQUE_FOR_OVERWRITE
#include <cstddef>
#include <memory>
#include <type_traits>

namespace std {
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
