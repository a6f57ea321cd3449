#pragma once
// The random source: uniform unsigned 32-bit numbers from a seedable generator.
#include <cstdint>

namespace engine {

void seedRandom(uint32_t seed);
uint32_t random32();

}  // namespace engine
