/*
 * Checks the art files before the engine relies on them: PNG images, fonts and the property lists
 * of particle definitions. A PNG passes through its fixed 33-byte start, then its remaining chunks
 * one by one, and its size is handed out only when both stages succeed. A property list is first
 * flattened by PlistReader into a map of key to text, from which a table of fields picks, converts
 * and range-checks the wanted values. Failures return false with a reason in the caller's string,
 * which must not be null, and the output argument is written only on success.
 */
#include "engine/real_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <map>
#include <string>

#include "engine/crc32.h"

namespace engine {
namespace {

// PNG stores its integers most significant byte first, so the bytes 00 00 01 2C give 300. Each
// byte is widened to uint32_t before shifting, because a plain byte promotes to signed int and a
// value from 0x80 up would not fit there after a shift by 24. The caller must provide four
// readable bytes.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A tiny reader for the XML of a property list: tags, text, comments and the prolog.
class PlistReader {
public:
    explicit PlistReader(std::string_view text) : s_(text) {}

    // The scalar values of the top-level dictionary by key ("real", "integer", "string" text).
    bool read(std::map<std::string, std::string>* values, std::string* reason) {
        // Whatever stands before the element, such as the XML prolog and a document type, is
        // passed over without being examined.
        const size_t plist = s_.find("<plist");
        if (plist == std::string_view::npos) {
            return fail("no <plist> element", reason);
        }
        // The plist tag may carry attributes such as a version, so everything up to its closing
        // bracket is skipped.
        pos_ = s_.find('>', plist);
        if (pos_ == std::string_view::npos) {
            return fail("unterminated <plist> tag", reason);
        }
        ++pos_;
        if (!expectTag("dict")) {
            return fail("no <dict> in the <plist>", reason);
        }
        // Each round takes one key and its value, and the closing tag is tried first so that an
        // empty dictionary is accepted and yields no values. When a later entry is bad, the
        // entries already read stay in the map, so the caller must discard it on failure.
        for (;;) {
            skipSpaceAndComments();
            if (consume("</dict>")) {
                break;
            }
            // If a key occurs twice, the later value replaces the earlier one.
            std::string key;
            if (!expectTag("key") || !textUntil("</key>", &key)) {
                return fail("expected a <key>", reason);
            }
            std::string value;
            if (!readValue(&value)) {
                return fail("bad value for key \"" + key + "\"", reason);
            }
            (*values)[key] = value;
        }
        skipSpaceAndComments();
        if (!consume("</plist>")) {
            return fail("no </plist> after the dictionary", reason);
        }
        return true;
    }

private:
    // Returns false so that a caller can set the reason and leave in one statement.
    static bool fail(const std::string& what, std::string* reason) {
        *reason = what;
        return false;
    }

    void skipSpaceAndComments() {
        // Spaces and comments may alternate any number of times, hence the outer loop. An
        // unterminated comment moves the position to the end of the text, where the next expected
        // token fails to match.
        for (;;) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])) != 0) {
                ++pos_;
            }
            if (s_.substr(pos_, 4) != "<!--") {
                return;
            }
            const size_t end = s_.find("-->", pos_ + 4);
            pos_ = end == std::string_view::npos ? s_.size() : end + 3;
        }
    }

    // Moves the position only on a match. At the very end of the text substr gives an empty view,
    // but beyond it substr would throw, so every step of the reader must keep pos_ at or below
    // s_.size().
    bool consume(std::string_view token) {
        if (s_.substr(pos_, token.size()) == token) {
            pos_ += token.size();
            return true;
        }
        return false;
    }

    // Matches only the bare form such as <dict>, without attributes or inner spaces. A failed
    // match may already have consumed the opening bracket, so callers give up instead of trying
    // another tag.
    bool expectTag(std::string_view name) {
        skipSpaceAndComments();
        return consume("<") && consume(name) && consume(">");
    }

    bool textUntil(std::string_view close, std::string* text) {
        const size_t end = s_.find(close, pos_);
        if (end == std::string_view::npos) {
            return false;
        }
        // Any tag or comment inside the text makes the element unreadable; this also stops a
        // missing close tag from swallowing the following elements. The text is copied raw, with
        // entities left undecoded.
        const std::string_view raw = s_.substr(pos_, end - pos_);
        if (raw.find('<') != std::string_view::npos) {
            return false;
        }
        text->assign(raw);
        pos_ = end + close.size();
        return true;
    }

    // One value element; nested dictionaries and arrays are skipped (value left empty).
    bool readValue(std::string* value) {
        skipSpaceAndComments();
        if (!consume("<")) {
            return false;
        }
        // The name ends at a slash, a bracket or white space. It is empty when a closing tag
        // follows directly, as for a key without a value before </dict>, and that is refused.
        const size_t nameEnd = s_.find_first_of("/> \t\r\n", pos_);
        if (nameEnd == std::string_view::npos || nameEnd == pos_) {
            return false;
        }
        const std::string name(s_.substr(pos_, nameEnd - pos_));
        pos_ = nameEnd;
        skipSpaceAndComments();
        if (consume("/>")) {
            *value = name;  // <true/>, <false/>, empty containers
            return true;
        }
        // Only spaces or comments may stand between the name and the bracket, so a value element
        // with attributes is refused.
        if (!consume(">")) {
            return false;
        }
        if (name == "dict" || name == "array") {
            return skipContainer();
        }
        return textUntil("</" + name + ">", value);
    }

    // Skips the rest of an open container in one pass over its tags, however deep its nesting:
    // each tag is looked at once, comments, declarations and processing instructions are stepped
    // over whole. Only the depth is kept, so a file of a million levels costs no memory.
    bool skipContainer() {
        // The container's own opening tag is already consumed, so counting starts at 1. For the
        // rest of an array, <dict><key>a</key><true/></dict></array>, the depth runs 2, 3, 2, 2,
        // 1, 0. Tag names are not compared, only openings and closings counted.
        size_t depth = 1;
        while (depth > 0) {
            const size_t lt = s_.find('<', pos_);
            if (lt == std::string_view::npos) {
                return false;
            }
            pos_ = lt;
            // Comments, and CDATA sections below, may contain angle brackets that are not tags, so
            // they must be stepped over before the search for the next closing bracket.
            if (s_.substr(pos_, 4) == "<!--") {
                if (!skipPast("-->", pos_ + 4)) {
                    return false;
                }
                continue;
            }
            if (s_.substr(pos_, 9) == "<![CDATA[") {
                if (!skipPast("]]>", pos_ + 9)) {
                    return false;
                }
                continue;
            }
            const size_t gt = s_.find('>', pos_ + 1);
            if (gt == std::string_view::npos) {
                return false;
            }
            // A closing tag lowers the depth, while self-closing tags, declarations and processing
            // instructions leave it alone. Reading the character before gt is in range because gt
            // lies after the opening bracket.
            const char first = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
            if (first == '/') {
                --depth;
            } else if (first != '?' && first != '!' && s_[gt - 1] != '/') {
                ++depth;
            }
            pos_ = gt + 1;
        }
        return true;
    }

    bool skipPast(std::string_view token, size_t from) {
        const size_t end = s_.find(token, from);
        if (end == std::string_view::npos) {
            return false;
        }
        pos_ = end + token.size();
        return true;
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view s_;
    size_t pos_ = 0;
};

// Sizes and speeds beyond any screen are cut, so they always fit a float.
float toFloat(double v) {
    return static_cast<float>(std::clamp(v, -1e6, 1e6));
}

// The whole text must be one finite number, with white space allowed around it. Thus " 12.5 "
// gives 12.5, while "12px", an empty text, "inf" and "nan" are refused and leave the output alone.
bool toNumber(const std::string& text, double* out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end)) != 0) {
        ++end;
    }
    if (end == begin || end == nullptr || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

// The chunks after IHDR, each whole and matching its CRC, up to IEND, with image data on the way:
// a cut or damaged file is refused here rather than failing later, frame after frame, in a
// decoder. Chunk data is read in pieces, so a chunk claiming gigabytes costs only what the file
// really holds.
bool checkChunks(std::istream& in, std::string* reason) {
    constexpr uint32_t kMaxChunk = 0x7FFFFFFFu;
    // Becomes true once a complete IDAT chunk has passed its checks.
    bool data = false;
    std::string piece;
    for (;;) {
        unsigned char head[8];
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (in.gcount() != static_cast<std::streamsize>(sizeof head)) {
            *reason = "cut short before its end";
            return false;
        }
        uint32_t left = bigEndian32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (left > kMaxChunk) {
            *reason = "damaged chunk length";
            return false;
        }
        // The stored CRC covers the type and the data but not the length, so the sum starts with
        // the type and is carried on through each piece.
        uint32_t crc = crc32(type);
        // The image data is one zlib stream over the IDAT chunks: its two-byte header is checked
        // (where the first chunk holds it), as the decoder would.
        bool zlibHeaderBad = false;
        // Only the first IDAT chunk can hold the start of the stream. If it has fewer than two
        // bytes, the header check is skipped.
        bool firstPiece = type == "IDAT" && !data && left >= 2;
        while (left > 0) {
            // At most 65536 bytes are held at once. A piece is never longer than what is left, so
            // the subtraction below cannot wrap; a chunk without data skips the loop.
            piece.resize(std::min<uint32_t>(left, 1u << 16));
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (in.gcount() != static_cast<std::streamsize>(piece.size())) {
                *reason = "cut short before its end";
                return false;
            }
            if (firstPiece) {
                const auto cmf = static_cast<unsigned char>(piece[0]);
                const auto flg = static_cast<unsigned char>(piece[1]);
                // The low four bits must name deflate (8), the high four a window of at most 32 KB
                // (7), and both bytes read as one number must divide by 31. For 0x78 0x9C that is
                // 30876 = 31 * 996, which passes.
                zlibHeaderBad = (cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0;
                firstPiece = false;
            }
            crc = crc32(piece, crc);
            left -= static_cast<uint32_t>(piece.size());
        }
        unsigned char stored[4];
        in.read(reinterpret_cast<char*>(stored), sizeof stored);
        if (in.gcount() != static_cast<std::streamsize>(sizeof stored)) {
            *reason = "cut short before its end";
            return false;
        }
        if (crc != bigEndian32(stored)) {
            *reason = "damaged data";
            return false;
        }
        // Reported only after the CRC has matched, so a header altered by damage to the file is
        // reported as damaged data instead.
        if (zlibHeaderBad) {
            *reason = "damaged image data";
            return false;
        }
        // Reading stops here, and bytes after IEND are not looked at.
        if (type == "IEND") {
            if (!data) {
                *reason = "no image data";
            }
            return data;
        }
        data = data || type == "IDAT";
    }
}

}  // namespace

bool readPngSize(const std::string& path, Size* size, std::string* reason) {
    // Binary mode keeps the bytes as stored; a text mode that translates line ends would upset the
    // signature, which contains them on purpose.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = "cannot open the file";
        return false;
    }
    return readPngSize(in, size, reason);
}

// The stream must stand at the first byte of the image. On success it is left just behind IEND, so
// a caller that decodes next has to seek back.
bool readPngSize(std::istream& in, Size* size, std::string* reason) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length, type, 13 bytes of data (width and height first),
    // and the CRC of type and data.
    unsigned char head[33];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() != static_cast<std::streamsize>(sizeof head)) {
        *reason = "too short for a PNG";
        return false;
    }
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head)) {
        *reason = "not a PNG file";
        return false;
    }
    // The view spans the 4 type bytes and 13 data bytes, exactly what the CRC at offset 29 covers.
    // Offsets within head are 8 for the length, 12 for the type, 16 for the width and 20 for the
    // height.
    const std::string_view chunk(reinterpret_cast<const char*>(head + 12), 17);
    if (bigEndian32(head + 8) != 13 || chunk.substr(0, 4) != "IHDR") {
        *reason = "no IHDR chunk first";
        return false;
    }
    if (crc32(chunk) != bigEndian32(head + 29)) {
        *reason = "damaged IHDR chunk";
        return false;
    }
    const uint32_t width = bigEndian32(head + 16);
    const uint32_t height = bigEndian32(head + 20);
    // PNG limits dimensions to 31 bits, so larger values are reported as invalid rather than
    // merely too large.
    constexpr uint32_t kMax = 0x7FFFFFFFu;
    if (width == 0 || height == 0 || width > kMax || height > kMax) {
        *reason = "bad image size";
        return false;
    }
    // Tested before the chunks are walked, so an oversized image is refused without reading its
    // data.
    if (width > kMaxImageSide || height > kMaxImageSide) {
        *reason = "too large: " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, at most " + std::to_string(kMaxImageSide) + " x " +
                  std::to_string(kMaxImageSide);
        return false;
    }
    if (!checkChunks(in, reason)) {
        return false;
    }
    *size = Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

bool checkFontFile(const std::string& path, std::string* reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = "cannot open the file";
        return false;
    }
    char tag[4];
    in.read(tag, sizeof tag);
    if (in.gcount() != static_cast<std::streamsize>(sizeof tag)) {
        *reason = "too short for a font";
        return false;
    }
    const std::string_view got(tag, sizeof tag);
    // The first tag needs an explicit length: it begins with a zero byte, at which a view made
    // from the plain literal would end.
    static constexpr std::string_view kTags[] = {std::string_view("\0\1\0\0", 4), "OTTO", "true",
                                                 "typ1", "ttcf"};
    if (std::find(std::begin(kTags), std::end(kTags), got) == std::end(kTags)) {
        *reason = "not a TrueType or OpenType font";
        return false;
    }
    return true;
}

bool parseParticlePlist(std::string_view text, ParticleDefinition* def, std::string* reason) {
    std::map<std::string, std::string> values;
    // The map is local, so entries gathered before a failure are simply dropped.
    if (!PlistReader(text).read(&values, reason)) {
        return false;
    }
    struct Field {
        const char* key;
        double min;  // smallest usable value
        void (*apply)(ParticleDefinition*, double);
    };
    constexpr double kAny = -std::numeric_limits<double>::infinity();
    static constexpr Field kFields[] = {
        // Any negative duration means "for ever".
        {"duration", kAny, [](ParticleDefinition* d, double v) { d->duration = v < 0 ? -1 : v; }},
        {"particleLifespan", 0, [](ParticleDefinition* d, double v) { d->particleLife = v; }},
        {"maxParticles", 0,
         [](ParticleDefinition* d, double v) {
             // Capped before rounding so the result fits an int: 2.5 becomes 3, and 1e9 becomes
             // 1000000.
             d->maxParticles = static_cast<int>(std::lround(std::fmin(v, 1e6)));
         }},
        {"startParticleSize", 0,
         [](ParticleDefinition* d, double v) { d->startSize = toFloat(v); }},
        {"speed", kAny, [](ParticleDefinition* d, double v) { d->speed = toFloat(v); }},
    };
    // Every value is checked before any is taken, so a bad file leaves `def` as it was.
    ParticleDefinition result = *def;
    // Keys outside the table are ignored whatever their values. A listed key holding a container
    // or <true/> fails the number check and refuses the file.
    for (const Field& f : kFields) {
        const auto it = values.find(f.key);
        if (it == values.end()) {
            continue;
        }
        double v = 0;
        if (!toNumber(it->second, &v) || v < f.min) {
            *reason = std::string("bad value for \"") + f.key + "\": " + it->second;
            return false;
        }
        f.apply(&result, v);
    }
    *def = result;
    return true;
}

}  // namespace engine
