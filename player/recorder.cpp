/*
 * Collects played commands as script lines in memory and, while a stream is open, copies them to a
 * file as they arrive. Stepped frames are only counted at first; the next command turns the count
 * into frames lines placed before itself, so the script keeps the order of play. Every command
 * goes through line(), which hands the new lines to writeNew(). text() adds the pending frames to
 * a copy, so asking for the script midway changes nothing.
 */
#include "player/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "player/script.h"
#include "player/text_file.h"

namespace player {

namespace {

// Parses a number the way the script parser does (std::from_chars into a double).
float parsed(const char* text) {
    double v = 0;
    const char* end = text;
    while (*end != '\0') {
        ++end;
    }
    std::from_chars(text, end, v);
    return static_cast<float>(v);
}

std::string fixed3(float v) {
    // The largest finite float has 39 digits before the point, so with sign, point and three
    // decimals it fits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    // "-0.000" reads back as -0; the script would write 0.
    return std::string(buf) == "-0.000" ? "0.000" : buf;
}

// "frames N" lines for n frames, none longer than a script allows.
void appendFrames(std::vector<std::string>* lines, int64_t n) {
    // For n = kMaxFrames + 5 this gives one full line and then "frames 5"; for n = 0 it gives
    // none.
    for (; n > 0; n -= kMaxFrames) {
        lines->push_back("frames " + std::to_string(std::min(n, kMaxFrames)));
    }
}

}  // namespace

engine::Vec2 Recorder::rounded(engine::Vec2 p) {
    return {parsed(fixed3(p.x).c_str()), parsed(fixed3(p.y).c_str())};
}

std::string Recorder::pointText(engine::Vec2 p) {
    return fixed3(p.x) + " " + fixed3(p.y);
}

std::string Recorder::quoted(const std::string& word) {
    return word.find_first_of(" \t#\"") == std::string::npos ? word : "\"" + word + "\"";
}

void Recorder::seed(uint32_t seed) {
    line("seed " + std::to_string(seed));
}

void Recorder::storeInt(const std::string& key, int value) {
    line("store-int " + quoted(key) + " " + std::to_string(value));
}

void Recorder::storeBool(const std::string& key, bool value) {
    line("store-bool " + quoted(key) + (value ? " true" : " false"));
}

constexpr const char* kHeader = "# Recorded with vellumire play; replay with vellumire run.\n";

void Recorder::line(std::string command) {
    appendFrames(&lines_, pendingFrames_);
    pendingFrames_ = 0;
    lines_.push_back(std::move(command));
    writeNew();
}

void Recorder::writeNew() {
    if (!file_.isOpen()) {
        return;
    }
    std::string bytes;
    for (; written_ < lines_.size(); ++written_) {
        bytes += lines_[written_] + "\n";
    }
    file_.append(bytes);
}

bool Recorder::stream(const std::string& path, std::string* error) {
    if (!file_.open(path, "the recording ", error)) {
        return false;
    }
    // Counting from zero again makes writeNew() below copy what was recorded before the stream
    // opened. Frames still pending stay counted and come out before the next command.
    written_ = 0;
    if (!file_.append(kHeader)) {
        static_cast<void>(file_.close(error));  // false: it sets the message of the failed write
        return false;
    }
    writeNew();
    return true;
}

bool Recorder::closeStream(std::string* error) {
    if (!file_.isOpen()) {
        return true;
    }
    // Frames after the last command have no later line() call to turn them into lines.
    appendFrames(&lines_, pendingFrames_);
    pendingFrames_ = 0;
    writeNew();
    return file_.close(error);
}

std::string Recorder::text() const {
    std::string out = kHeader;
    std::vector<std::string> all = lines_;
    appendFrames(&all, pendingFrames_);
    for (const std::string& l : all) {
        out += l + "\n";
    }
    return out;
}

bool Recorder::write(const std::string& path, std::string* error) const {
    return writeTextFile(path, text(), "the recording ", error);
}

}  // namespace player
