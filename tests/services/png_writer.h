#pragma once
// Writes a small but complete PNG file (8-bit grey, uncompressed deflate blocks) for tests.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/crc32.h"

namespace services_test {

inline void putBigEndian32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

inline void putChunk(std::string* png, const std::string& type, const std::string& data) {
    putBigEndian32(png, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png->append(body);
    putBigEndian32(png, engine::crc32(body));
}

// A `width` x `height` grey gradient.
inline std::string makePng(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putBigEndian32(&ihdr, width);
    putBigEndian32(&ihdr, height);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, deflate, no filter, plain
    putChunk(&png, "IHDR", ihdr);

    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter type: none
        for (uint32_t x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>((x + y) & 0xFF));
        }
    }
    std::string z("\x78\x01", 2);  // zlib header, then stored blocks of at most 65535 bytes
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;  // Adler-32 of the raw bytes
    for (const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian32(&z, (b << 16) | a);
    putChunk(&png, "IDAT", z);
    putChunk(&png, "IEND", "");
    return png;
}

}  // namespace services_test
