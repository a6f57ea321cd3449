#pragma once
// The trace: JSON Lines, one event per line in the order they happened, each with "t", "frame"
// and "type" first and then the event's own fields in ascending key order.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/event.h"
#include "player/number_text.h"

namespace player {

// A copy of `value` with every floating-point number in it passed through traceNumber.
nlohmann::ordered_json stableNumbers(const nlohmann::ordered_json& value);

// The fields of a JSON object as an event's fields (the object keeps its keys sorted, as an
// event's fields are); its "type" apart. Views into `object`, which must outlive this.
class JsonFields {
public:
    explicit JsonFields(const nlohmann::json& object);
    [[nodiscard]] std::string_view type() const { return type_; }
    [[nodiscard]] std::span<const Field> fields() const { return fields_; }

private:
    std::vector<Field> fields_;
    std::vector<std::string> written_;  // nested values and unsigned numbers, as JSON text
    std::string type_;
};

// Appends one trace line, without the line break, to `out`. Allocates nothing once `out` has
// grown to the longest line (texts outside plain ASCII take a slower path).
void appendTraceLine(std::string& out, const Event& event);
// One trace line, without the line break.
std::string traceLine(const Event& event);
std::string traceLine(const TraceEvent& event);

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Opens (truncates) the trace file; "-" writes to standard output. False with a message.
    bool open(const std::string& path, std::string* error);
    // Opens the trace file `name` inside the folder `dir`, following no link (player/text_file.h).
    bool openInside(const std::string& dir, const std::string& name, std::string* error);
    // Writes the event's line into the file's buffer, handed to the system in large pieces
    // (and by flush and close). Returns the line (without its break), valid until the next write
    // or flush; empty when no file is open.
    std::string_view write(const Event& event);
    void write(const TraceEvent& event);
    // Hands what is written so far to the system, so a process killed later loses none of it.
    void flush();
    // Flushes and closes; false with a message when any write failed.
    bool close(std::string* error);

private:
    // Lines are gathered up to about this many bytes before they go to the file. The buffer is
    // made once with room for that and a long line more, so writing lines allocates nothing
    // unless a line is longer than kLineRoom.
    static constexpr size_t kFlushAt = size_t{256} << 10;
    static constexpr size_t kLineRoom = size_t{64} << 10;
    void opened();
    void writePending();
    // Marks the writer failed, keeping the errno of the first failure.
    void noteFailure(int why);
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool failed_ = false;
    int failedErrno_ = 0;  // why the first write that failed did
    std::string path_;
    std::string pending_;  // lines not yet handed to the file
    std::string head_;     // {"t":..,"frame":.., of the frame last written
    double headT_ = 0;
    uint64_t headFrame_ = 0;
    bool headValid_ = false;
};

}  // namespace player
