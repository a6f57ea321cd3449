#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
namespace {

// One lock serialises the sink and every call into it, so a sink never runs twice at once and
// lines from several threads never interleave. It is recursive so that a sink may log.
std::recursive_mutex& sinkMutex() {
    static std::recursive_mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

void writeToStderr(std::string_view tag, std::string_view text) {
    std::string line;
    line.reserve(tag.size() + text.size() + 3);
    line.append(tag).append(": ").append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The whole text of a printf-style call, however long.
std::string formatText(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        return {};
    }
    char small[256];
    va_list copy;
    va_copy(copy, args);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): `copy` is set by va_copy above.
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        return std::string("(unformattable log line: ") + fmt + ")";
    }
    if (static_cast<size_t>(n) < sizeof small) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

void logf(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    const std::string_view tagView = tag != nullptr ? std::string_view(tag) : std::string_view();

    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    if (currentSink()) {
        // A copy, so that a sink replacing itself while it runs stays alive until it returns.
        const LogSink sink = currentSink();
        sink(tagView, text);
    } else {
        writeToStderr(tagView, text);
    }
}

}  // namespace engine
