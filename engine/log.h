#pragma once
// printf-style log lines with a tag, at the platform's debug priority. The sink is the platform
// log on a device; the player routes it into its trace. Without a sink lines go to stderr.
#include <functional>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view tag, std::string_view text)>;
void setLogSink(LogSink sink);
void logf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace engine
