/*
 * Turns trace events into JSON objects of one line each and writes them through a buffer to a file
 * or standard output. An event whose fields are a JSON object is first converted to typed fields,
 * so both kinds of event share the same code for the head and the body of a line. The writer
 * gathers lines in memory and passes them to stdio when enough have piled up, on a flush, or on
 * closing. A failed write does not stop the caller: the first error is remembered and comes out of
 * close. Writes without an open file are dropped.
 */
#include "player/trace.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "player/text_file.h"

namespace player {

// Passes every float at any depth through traceNumber by recursion. A container is copied first
// and its elements are then overwritten in place, so keys and their order stay; integers, texts,
// booleans and null come back as they are.
nlohmann::ordered_json stableNumbers(const nlohmann::ordered_json& value) {
    if (value.is_number_float()) {
        return traceNumber(value.get<double>());
    }
    if (value.is_structured()) {
        nlohmann::ordered_json out = value;
        for (auto& item : out) {
            item = stableNumbers(item);
        }
        return out;
    }
    return value;
}

namespace {

// Numbers and texts are written exactly as the JSON library writes them, so a line does not
// depend on which path made it.
void appendNumber(std::string& out, double v) {
    // JSON has no notation for NaN or infinity, so both become null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    std::array<char, 64> buf{};
    // The library's function adds no terminating zero and returns the end of the digits, so the
    // length must come from that pointer. It lives in the library's internal namespace, which an
    // upgrade may change.
    const char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), static_cast<size_t>(end - buf.data()));
}

template <class Int>
void appendInteger(std::string& out, Int v) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    std::array<char, 24> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
}

void appendEscapedAscii(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    const auto u = static_cast<unsigned char>(c);
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xf];
                } else {
                    out += c;
                }
        }
    }
}

// Other scripts and bytes that are not UTF-8 (replaced) go through the JSON library; kept out of
// line so that the plain path stays small.
[[gnu::noinline]] void appendWideString(std::string& out, std::string_view s) {
    // The arguments ask for a single line with UTF-8 left unescaped. The replace handler puts
    // U+FFFD for malformed bytes, where the default would throw. dump adds the quotes itself.
    out += nlohmann::json(std::string(s))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendString(std::string& out, std::string_view s) {
    // One pass the compiler turns into vector compares: does any byte need more than quotes?
    unsigned special = 0;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        special |= static_cast<unsigned>(u < 0x20 || u >= 0x80 || u == '"' || u == '\\');
    }
    if (special == 0) {
        // Builds the quoted text on the stack so that it goes out in one append. Texts of up to
        // 126 bytes fit with their two quotes. The array is left uninitialised because only the
        // bytes just filled are read.
        std::array<char, 128> quoted;
        if (s.size() + 2 <= quoted.size()) {
            quoted[0] = '"';
            std::memcpy(quoted.data() + 1, s.data(), s.size());
            quoted[s.size() + 1] = '"';
            out.append(quoted.data(), s.size() + 2);
        } else {
            out += '"';
            out += s;
            out += '"';
        }
        return;
    }
    // The flag above does not tell which kind of byte was found. A single byte from 0x80 up sends
    // the whole text to the library; otherwise only escapes are needed.
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            appendWideString(out, s);
            return;
        }
    }
    out += '"';
    appendEscapedAscii(out, s);
    out += '"';
}

void appendValue(std::string& out, const FieldValue& v) {
    switch (v.kind) {
        case FieldValue::Kind::Bool:
            out += v.boolValue ? "true" : "false";
            return;
        case FieldValue::Kind::Int:
            appendInteger(out, v.intValue);
            return;
        case FieldValue::Kind::Number:
            appendNumber(out, traceNumber(v.number));
            return;
        case FieldValue::Kind::Text:
            appendString(out, v.text);
            return;
        case FieldValue::Kind::Json:
            // This text is already JSON and goes out without quotes or escapes, so anything
            // malformed in it would break the whole line.
            out += v.text;
            return;
    }
}

}  // namespace

JsonFields::JsonFields(const nlohmann::json& object) {
    // Both vectors get room for the largest case, so no push_back moves the strings in written_
    // and anything that refers to them stays valid.
    fields_.reserve(object.size());
    written_.reserve(object.size());
    for (const auto& [key, v] : object.items()) {
        if (key == "type") {
            // The type is kept apart from the fields because appendBody writes it ahead of them.
            // One that is not a string becomes empty.
            type_ = v.is_string() ? v.get<std::string>() : "";
        } else if (v.is_boolean()) {
            fields_.push_back({key, v.get<bool>()});
        } else if (v.is_number_integer() && !v.is_number_unsigned()) {
            // The library counts unsigned numbers as integers too. They are excluded here since a
            // large one would not fit int64_t, and go to the last branch.
            fields_.push_back({key, v.get<int64_t>()});
        } else if (v.is_number_float()) {
            fields_.push_back({key, v.get<double>()});
        } else if (v.is_string()) {
            fields_.push_back({key, v.get_ref<const std::string&>()});
        } else {
            // Null, unsigned numbers, arrays and objects are written to JSON text here, once, and
            // later copied into the line as they are.
            written_.push_back(stableNumbers(nlohmann::ordered_json(v))
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            fields_.push_back({key, FieldValue::json(written_.back())});
        }
    }
}

namespace {

// The head of a line: {"t":..,"frame":.., (the same for every event of a frame).
void appendHead(std::string& out, double t, uint64_t frame) {
    out += "{\"t\":";
    appendNumber(out, stableNumber(t));
    out += ",\"frame\":";
    appendInteger(out, frame);
    out += ',';
}

// The rest of a line from "type" on.
void appendBody(std::string& out, const Event& event) {
    out += "\"type\":";
    appendString(out, event.type);
    for (const Field& f : event.fields) {
        out += ',';
        appendString(out, f.key);
        out += ':';
        appendValue(out, f.value);
    }
    out += '}';
}

}  // namespace

// Adds no newline; TraceWriter puts that in itself.
void appendTraceLine(std::string& out, const Event& event) {
    appendHead(out, event.t, event.frame);
    appendBody(out, event);
}

std::string traceLine(const Event& event) {
    std::string out;
    appendTraceLine(out, event);
    return out;
}

std::string traceLine(const TraceEvent& event) {
    // Must live until the line is built, since the view takes its type and fields from it.
    const JsonFields fields(event.fields);
    Event view;
    view.t = event.t;
    view.frame = event.frame;
    view.type = fields.type();
    view.fields = fields.fields();
    return traceLine(view);
}

// An error found here is lost, so a caller who needs the outcome must call close first.
TraceWriter::~TraceWriter() {
    std::string ignored;
    close(&ignored);
}

// Closes an earlier file first and drops its result. Standard output is borrowed: ownsFile_ stays
// false, so close flushes it but leaves it open.
bool TraceWriter::open(const std::string& path, std::string* error) {
    std::string ignored;
    close(&ignored);
    path_ = path;
    failed_ = false;
    failedErrno_ = 0;
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
        opened();
        return true;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    opened();
    return true;
}

bool TraceWriter::openInside(const std::string& dir, const std::string& name, std::string* error) {
    std::string ignored;
    close(&ignored);
    failed_ = false;
    failedErrno_ = 0;
    const int fd = openStreamInside(dir, name, "the trace ", error);
    if (fd < 0) {
        return false;
    }
    // On success the stream owns the descriptor and fclose releases it. On failure it is still
    // ours and has to be closed by hand.
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        *error = "cannot write the trace " + name + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    path_ = (std::filesystem::path(dir) / name).string();
    ownsFile_ = true;
    opened();
    return true;
}

void TraceWriter::opened() {
    // The write methods empty the buffer before adding a line, so it holds less than kFlushAt
    // bytes at that point, and a line of up to kLineRoom bytes causes no reallocation.
    pending_.reserve(kFlushAt + kLineRoom);
    head_.reserve(64);
    headValid_ = false;
}

// Returns the line just added, without its newline, as a view into pending_. It is valid only
// until the next write, flush or close; with no file open it is empty.
std::string_view TraceWriter::write(const Event& event) {
    if (file_ == nullptr) {
        return {};
    }
    // Every event of a frame shares the head: it is written once per frame.
    if (!headValid_ || event.frame != headFrame_ || !(event.t == headT_)) {
        // The time is compared as well as the frame number. NaN equals nothing, so such a time
        // rebuilds the head for each event.
        head_.clear();
        appendHead(head_, event.t, event.frame);
        headT_ = event.t;
        headFrame_ = event.frame;
        headValid_ = true;
    }
    // Done before the line is added, not after, because emptying the buffer afterwards would
    // invalidate the view returned below.
    if (pending_.size() >= kFlushAt) {
        writePending();
    }
    const size_t start = pending_.size();
    pending_ += head_;
    appendBody(pending_, event);
    pending_ += '\n';
    return std::string_view(pending_).substr(start, pending_.size() - start - 1);
}

void TraceWriter::write(const TraceEvent& event) {
    if (file_ == nullptr) {
        return;
    }
    if (pending_.size() >= kFlushAt) {
        writePending();
    }
    pending_ += traceLine(event);
    pending_ += '\n';
}

// Keeps the first reason only, so that errors which follow from it do not hide it.
void TraceWriter::noteFailure(int why) {
    if (!failed_) {
        failedErrno_ = why;
        failed_ = true;
    }
}

// Needs an open file. The buffer is cleared even when the write fails: those bytes are dropped,
// not retried, so a full disk cannot make it grow without end.
void TraceWriter::writePending() {
    if (!pending_.empty() &&
        std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
        noteFailure(errno);
    }
    pending_.clear();
}

void TraceWriter::flush() {
    if (file_ == nullptr) {
        return;
    }
    writePending();
    if (std::fflush(file_) != 0) {
        noteFailure(errno);
    }
}

// A repeated call finds no file and returns the earlier outcome without touching *error.
bool TraceWriter::close(std::string* error) {
    if (file_ == nullptr) {
        return !failed_;
    }
    writePending();
    // stdio buffers too, so an error may show only at this flush. ferror also catches one left on
    // the stream earlier.
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        noteFailure(errno);
    }
    if (ownsFile_ && std::fclose(file_) != 0) {
        noteFailure(errno);
    }
    file_ = nullptr;
    ownsFile_ = false;
    if (failed_) {
        *error = "writing the trace " + (path_ == "-" ? std::string("to standard output") : path_) +
                 " failed";
        // EPIPE is seen only where SIGPIPE does not end the process first. With an errno of 0 the
        // message carries no reason.
        if (failedErrno_ == EPIPE) {
            *error += ": its reader has gone (a closed pipe)";
        } else if (failedErrno_ != 0) {
            *error += std::string(": ") + std::strerror(failedErrno_);
        }
    }
    return !failed_;
}

}  // namespace player
