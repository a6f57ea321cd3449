#include "player/trace.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace player {

double stableNumber(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e12) {
        return v;
    }
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;
}

double shortestOf(float v) {
    if (!std::isfinite(v)) {
        return v;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    double out = 0;
    std::from_chars(text, written.ptr, out);
    return out == 0 ? 0.0 : out;
}

double traceNumber(double v) {
    const auto narrow = static_cast<float>(v);
    if (std::isfinite(v) && static_cast<double>(narrow) == v) {
        return shortestOf(narrow);
    }
    return stableNumber(v);
}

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

std::string traceLine(const TraceEvent& event) {
    nlohmann::ordered_json line;
    line["t"] = stableNumber(event.t);
    line["frame"] = event.frame;
    line["type"] = event.type();
    for (const auto& [key, v] : event.fields.items()) {
        if (key != "type") {
            line[key] = stableNumbers(nlohmann::ordered_json(v));
        }
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TraceWriter::~TraceWriter() {
    std::string ignored;
    close(&ignored);
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    std::string ignored;
    close(&ignored);
    path_ = path;
    failed_ = false;
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
        return true;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

void TraceWriter::write(const TraceEvent& event) {
    if (file_ == nullptr) {
        return;
    }
    const std::string line = traceLine(event) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
        failed_ = true;
    }
}

bool TraceWriter::close(std::string* error) {
    if (file_ == nullptr) {
        return !failed_;
    }
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        failed_ = true;
    }
    if (ownsFile_ && std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    ownsFile_ = false;
    if (failed_) {
        *error = "writing the trace " + (path_ == "-" ? std::string("to standard output") : path_) +
                 " failed";
    }
    return !failed_;
}

}  // namespace player
