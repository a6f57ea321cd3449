#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "engine/log_format.h"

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

// Buffers for the lines being formatted on this thread, reused from line to line so that a line
// allocates nothing once its buffer has grown. One per nesting level: a sink that logs formats
// its own line without touching the one it was given.
struct LineBuffers {
    std::deque<std::string> lines;
    size_t depth = 0;
};

LineBuffers& lineBuffers() {
    thread_local LineBuffers buffers;
    return buffers;
}

}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

void logf(const char* tag, const char* format, ...) {
    LineBuffers& buffers = lineBuffers();
    if (buffers.lines.size() <= buffers.depth) {
        buffers.lines.emplace_back();
    }
    va_list args;
    va_start(args, format);
    const std::string_view text = formatLogText(buffers.lines[buffers.depth], format, args);
    va_end(args);
    const std::string_view tagView = tag != nullptr ? std::string_view(tag) : std::string_view();

    struct Nested {
        explicit Nested(size_t& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        size_t& depth;
    } nested(buffers.depth);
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
