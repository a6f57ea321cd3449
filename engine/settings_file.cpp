/*
 * Turns a set of settings into checksummed text and back. Encoding builds the body first and
 * appends a checksum line computed over it. Decoding works from the outside in: the closing
 * newline, the shape of the last line, the checksum, the header, and only then the entries, so no
 * entry is parsed from a body whose checksum does not match. A failed decode leaves the output
 * empty.
 */
#include "engine/settings_file.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/crc32.h"
#include "engine/hex.h"

namespace engine {
namespace {

// Compared as a whole line, so a change to it makes files already written fail as "unknown
// header", which loadFile() reports as Damaged.
constexpr std::string_view kHeader = "vellumire-settings 1";
constexpr std::string_view kChecksumTag = "crc32 ";
constexpr size_t kChecksumDigits = 8;

bool needsEscape(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return std::string(buf, kChecksumDigits);
}

// The body must be empty or end in a newline: without one, end + 1 would wrap to 0 and the loop
// would start over. The views point into the body's own storage.
std::vector<std::string_view> splitLines(std::string_view body) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool decodeLine(std::string_view line, SettingsValues* out, std::string* reason) {
    // The outer two spaces bound the key. "int a b 3" gives the key text "a b", refused below for
    // its raw space; an empty key is written as two adjacent spaces and passes.
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last) {
        *reason = "not three fields";
        return false;
    }
    const std::string_view type = line.substr(0, first);
    const std::string_view keyText = line.substr(first + 1, last - first - 1);
    const std::string_view valueText = line.substr(last + 1);
    std::string key;
    if (!unescapeSettingsKey(keyText, &key)) {
        *reason = "bad key";
        return false;
    }
    SettingsStore::Value value;
    if (type == "int") {
        value.type = SettingsStore::Value::Type::Int;
        const char* begin = valueText.data();
        const char* end = begin + valueText.size();
        const auto [ptr, ec] = std::from_chars(begin, end, value.intValue);
        // Trailing characters ("3x") leave ptr short of end, and a number too large for the type
        // sets ec.
        if (valueText.empty() || ec != std::errc() || ptr != end) {
            *reason = "bad integer";
            return false;
        }
    } else if (type == "bool") {
        value.type = SettingsStore::Value::Type::Bool;
        if (valueText != "true" && valueText != "false") {
            *reason = "bad boolean";
            return false;
        }
        value.boolValue = valueText == "true";
    } else {
        *reason = "unknown type";
        return false;
    }
    // emplace() keeps the first value. Two spellings of one key, such as "a" and "%61", collide
    // here.
    if (!out->emplace(std::move(key), value).second) {
        *reason = "repeated key";
        return false;
    }
    return true;
}

}  // namespace

std::string escapeSettingsKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(key.size());
    for (const char ch : key) {
        // Unsigned, so bytes from 0x80 up are not taken for control characters and pass through as
        // they are.
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            text.push_back('%');
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 0xF]);
        } else {
            text.push_back(ch);
        }
    }
    return text;
}

bool unescapeSettingsKey(std::string_view text, std::string* key) {
    key->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (needsEscape(c)) {
                return false;
            }
            key->push_back(text[i]);
            continue;
        }
        // Both digits must exist: "%4" has i + 2 == 2 and size 2, so it is refused, while "%41"
        // passes.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int hi = hexDigitValue(text[i + 1]);
        const int lo = hexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        key->push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

std::string encodeSettings(const SettingsValues& values) {
    std::string body(kHeader);
    body.push_back('\n');
    for (const auto& [key, value] : values) {
        if (value.type == SettingsStore::Value::Type::Int) {
            body += "int " + escapeSettingsKey(key) + " " + std::to_string(value.intValue);
        } else {
            body += "bool " + escapeSettingsKey(key) + (value.boolValue ? " true" : " false");
        }
        body.push_back('\n');
    }
    return body + std::string(kChecksumTag) + hex8(crc32(body)) + "\n";
}

bool decodeSettings(std::string_view text, SettingsValues* out, std::string* reason) {
    out->clear();
    if (text.empty()) {
        *reason = "empty file";
        return false;
    }
    if (text.back() != '\n') {
        *reason = "truncated";
        return false;
    }
    // Skips the closing newline to find the one before the last line. For a text of a single
    // newline the position wraps to npos, the last line comes out empty and the length test
    // refuses it.
    const size_t prev = text.rfind('\n', text.size() - 2);
    const size_t lastStart = prev == std::string_view::npos ? 0 : prev + 1;
    const std::string_view body = text.substr(0, lastStart);
    const std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    if (last.size() != kChecksumTag.size() + kChecksumDigits ||
        last.substr(0, kChecksumTag.size()) != kChecksumTag) {
        *reason = "no checksum line (truncated)";
        return false;
    }
    uint32_t stored = 0;
    for (const char c : last.substr(kChecksumTag.size())) {
        const int d = hexDigitValue(c);
        if (d < 0) {
            *reason = "bad checksum line";
            return false;
        }
        // Exactly eight digits were checked above, so the value fits in 32 bits: "0000001f" gives
        // 1 * 16 + 15 = 31.
        stored = stored * 16 + static_cast<uint32_t>(d);
    }
    if (stored != crc32(body)) {
        *reason = "checksum mismatch";
        return false;
    }
    const std::vector<std::string_view> lines = splitLines(body);
    // There are no lines when the checksum line is the whole text.
    if (lines.empty() || lines[0] != kHeader) {
        *reason = "unknown header";
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string why;
        if (!decodeLine(lines[i], out, &why)) {
            *reason = "line " + std::to_string(i + 1) + ": " + why;
            out->clear();
            return false;
        }
    }
    return true;
}

}  // namespace engine
