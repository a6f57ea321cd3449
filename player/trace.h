#pragma once
// The trace: JSON Lines, one event per line in the order they happened, each with "t", "frame"
// and "type" first and then the event's own fields.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "player/driver.h"

namespace player {

// Rounds a number to 1e-6 (and -0 to 0) so printed values do not depend on the last bits of a
// double computation (the game clock is a sum of frame steps).
double stableNumber(double v);
// The double that prints as the shortest decimal that reads back as `v`: 374.24f gives 374.24,
// not 374.239990234375. -0 gives 0.
double shortestOf(float v);
// How a number is written into a trace or dump: a value that is exactly a float (every engine
// coordinate, scale and volume) by shortestOf, any other double by stableNumber.
double traceNumber(double v);
// A copy of `value` with every floating-point number in it passed through traceNumber.
nlohmann::ordered_json stableNumbers(const nlohmann::ordered_json& value);

// One trace line, without the line break.
std::string traceLine(const TraceEvent& event);

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Opens (truncates) the trace file; "-" writes to standard output. False with a message.
    bool open(const std::string& path, std::string* error);
    void write(const TraceEvent& event);
    // Flushes and closes; false with a message when any write failed.
    bool close(std::string* error);

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool failed_ = false;
    std::string path_;
};

}  // namespace player
