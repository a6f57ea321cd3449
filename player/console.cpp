/*
 * Escapes text byte by byte: 0x1B becomes \x1b, while bytes from 0x80 up pass unchanged, so UTF-8
 * survives.
 */
#include "player/console.h"

namespace player {

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Without the cast, a signed char above 0x7F would be negative and count as a control
        // byte.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace player
