#pragma once
// CRC-32 (the IEEE polynomial used by zip and PNG) of a byte string.
#include <cstdint>
#include <string_view>

namespace engine {

// `crc` continues an earlier checksum: crc32(b, crc32(a)) == crc32(a + b).
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace engine
