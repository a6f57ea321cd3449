#pragma once
// The text of a printf-style log line. The conversions log lines use (%d %i %u with an optional
// l, %s, %c, %f and %%, without flags, width or precision) are written here directly, exactly as
// vsnprintf writes them; any other format goes to vsnprintf whole.
#include <cstdarg>
#include <string>
#include <string_view>

namespace engine {

// Writes the whole line into `out` (reused: it allocates nothing once it has grown) and returns
// a view of it. A null format gives an empty line.
std::string_view formatLogText(std::string& out, const char* format, va_list args);

}  // namespace engine
