/*
 * Serves all callers from one mutex-guarded Mersenne Twister, so equal seeds give equal sequences
 * in order of calls. Until seedRandom is called it runs from kStartSeed.
 */
#include "engine/random.h"

#include <mutex>
#include <random>

namespace engine {
namespace {

constexpr uint32_t kStartSeed = 1;

struct Source {
    std::mutex mutex;
    std::mt19937 generator{kStartSeed};
};

Source& source() {
    static Source s;
    return s;
}

}  // namespace

void seedRandom(uint32_t seed) {
    Source& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.generator.seed(seed);
}

uint32_t random32() {
    Source& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<uint32_t>(s.generator());
}

}  // namespace engine
