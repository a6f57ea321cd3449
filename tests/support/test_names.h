#pragma once
// Names of parameterised test cases made from readable parts, so a case is named by what it
// checks and never by the raw bytes of its parameter.
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace test_support {

// A number with up to six significant digits ("0.5", "1024", "0.0166667"); a float as its
// shortest decimal (0.9f is "0.9").
inline std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
inline std::string num(float v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

// The parts joined with '_', every character that may not stand in a test name ('.', ' ', '-',
// bytes outside ASCII) written as '_'; "empty" for nothing at all.
inline std::string testName(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) {
            out += '_';
        }
        for (char c : part) {
            const bool keep =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            out += keep ? c : '_';
        }
    }
    return out.empty() ? "empty" : out;
}

}  // namespace test_support
