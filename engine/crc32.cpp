/*
 * Computes a CRC-32 one byte at a time through a 256-entry table built at compile time.
 */
#include "engine/crc32.h"

#include <array>

namespace engine {
namespace {

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    // The running state is the inverse of the finished checksum, so inverting `crc` here picks up
    // where the earlier call stopped.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c = kTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace engine
