#pragma once
// Run lengths of the long tests, from the environment (scripts/long.sh sets them) or bounded
// defaults for the test command.
#include <cstdlib>
#include <string>

namespace soak {

inline double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    return end != v && d >= 0 ? d : fallback;
}

}  // namespace soak
