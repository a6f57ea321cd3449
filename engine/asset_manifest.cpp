/*
 * Turns manifest JSON into an AssetMap, or into one error message. parseAssetManifest parses the
 * text, then a ManifestReader walks the root object: format, palettes, images, sounds, fonts,
 * particles. Palettes come before images because image entries look them up by name. Every asset
 * goes through add(), which checks its name and refuses duplicates across all sections. fail()
 * writes the message and returns false, and callers pass that false straight up. Assets collect in
 * a local map that reaches the caller only on success.
 */
#include "engine/asset_manifest.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/hex.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kFormat = 1;

struct ShapeName {
    const char* name;
    PlaceholderShape shape;
};
constexpr ShapeName kShapes[] = {{"rect", PlaceholderShape::Rect},
                                 {"round-rect", PlaceholderShape::RoundRect},
                                 {"circle", PlaceholderShape::Circle}};

// Parsing stops at the first problem; `where` names the entry for the message.
class ManifestReader {
public:
    // Neither pointer is owned. Both must outlive the reader and be non-null, since add() and
    // fail() write through them.
    ManifestReader(AssetMap* out, std::string* error) : out_(out), error_(error) {}

    bool read(const json& root) {
        if (!root.is_object()) {
            return fail("manifest", "not a JSON object");
        }
        // contains() comes first because operator[] on a const object needs the key to exist.
        if (!root.contains("format") || root["format"] != kFormat) {
            return fail("manifest", "\"format\" must be " + std::to_string(kFormat));
        }
        if (root.contains("palettes") && !readPalettes(root["palettes"])) {
            return false;
        }
        // An absent section becomes an empty container of the expected type, so it passes the type
        // check and adds nothing. A section given as null still fails that check.
        return readImages(root.value("images", json::object())) &&
               readNames(root.value("sounds", json::array()), "sounds", AssetKind::Sound) &&
               readNames(root.value("fonts", json::array()), "fonts", AssetKind::Font) &&
               readParticles(root.value("particles", json::array()));
    }

private:
    bool fail(const std::string& where, const std::string& what) {
        *error_ = where + ": " + what;
        return false;
    }

    // An empty list is refused here, which lets later code call front() or take a remainder by
    // size() without checking again.
    bool readPalettes(const json& palettes) {
        if (!palettes.is_object()) {
            return fail("palettes", "not an object");
        }
        for (const auto& [name, colors] : palettes.items()) {
            const std::string where = "palettes/" + name;
            if (!colors.is_array() || colors.empty()) {
                return fail(where, "not a list of colours");
            }
            std::vector<Color4B>& list = palettes_[name];
            for (const json& c : colors) {
                Color4B color;
                if (!readColor(c, &color)) {
                    return fail(where, "bad colour " + c.dump());
                }
                list.push_back(color);
            }
        }
        return true;
    }

    // Writes no message, since the caller knows which entry to name. On failure out is untouched,
    // so a default colour there survives.
    static bool readColor(const json& j, Color4B* out) {
        if (!j.is_string()) {
            return false;
        }
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            return false;
        }
        // The short form never writes v[3], so alpha starts opaque.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 1; i < s.size(); ++i) {
            const int d = hexDigitValue(s[i]);
            if (d < 0) {
                return false;
            }
            // An odd i starts a channel from 0, which also discards the preset alpha; an even i
            // moves the first digit up and adds the second. In "#1f0000", i = 1 gives 1 and i = 2
            // gives 1 * 16 + 15 = 31 for v[0].
            v[(i - 1) / 2] = (i % 2 == 1 ? 0 : v[(i - 1) / 2] * 16) + static_cast<unsigned>(d);
        }
        *out = Color4B{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                       static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3])};
        return true;
    }

    // A text field; absent gives `fallback`, any other type is an error.
    bool text(const json& e, const char* key, const std::string& where, std::string fallback,
              std::string* out) {
        if (!e.contains(key)) {
            *out = std::move(fallback);
            return true;
        }
        if (!e[key].is_string()) {
            return fail(where, std::string("\"") + key + "\" must be text");
        }
        *out = e[key].get<std::string>();
        return true;
    }

    // emplace() leaves an existing entry alone and reports it, so an image and a sound cannot
    // share a name, nor can two overlapping patterns.
    bool add(const std::string& where, const std::string& name, const AssetInfo& info) {
        if (!AssetPack::isSafeName(name)) {
            return fail(where, "unsafe name \"" + name + "\"");
        }
        if (!out_->emplace(name, info).second) {
            return fail(where, "\"" + name + "\" is listed twice");
        }
        return true;
    }

    bool readImages(const json& groups) {
        if (!groups.is_object()) {
            return fail("images", "not an object of groups");
        }
        // The group only builds the place in a message, as in images/ui[3]; it does not become
        // part of the asset name.
        for (const auto& [group, entries] : groups.items()) {
            if (!entries.is_array()) {
                return fail("images/" + group, "not a list");
            }
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!readImage(entries[i], "images/" + group + "[" + std::to_string(i) + "]")) {
                    return false;
                }
            }
        }
        return true;
    }

    bool readImage(const json& e, const std::string& where) {
        if (!e.is_object()) {
            return fail(where, "not an object");
        }
        const json& size = e.value("size", json());
        // The type tests must precede the get<double>() calls. Limits are checked as double,
        // before the values narrow to float.
        if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() ||
            size[0].get<double>() <= 0 || size[1].get<double>() <= 0 ||
            size[0].get<double>() > 1e5 || size[1].get<double>() > 1e5) {
            return fail(where, "\"size\" must be two positive numbers (points)");
        }
        AssetInfo info;
        info.kind = AssetKind::Image;
        info.size = Size(size[0].get<float>(), size[1].get<float>());
        std::string shape;
        std::string label;
        std::string paletteName;
        if (!text(e, "shape", where, "rect", &shape) || !text(e, "label", where, "", &label) ||
            !text(e, "palette", where, "", &paletteName)) {
            return false;
        }
        const ShapeName* found = nullptr;
        for (const ShapeName& s : kShapes) {
            found = shape == s.name ? &s : found;
        }
        if (found == nullptr) {
            return fail(where, "unknown shape \"" + shape + "\"");
        }
        info.look.shape = found->shape;
        // A palette decides the colour when given, and "color" is then not read; without one,
        // "color" is required.
        const std::vector<Color4B>* palette = nullptr;
        if (e.contains("palette")) {
            const auto it = palettes_.find(paletteName);
            if (it == palettes_.end()) {
                return fail(where, "unknown palette \"" + paletteName + "\"");
            }
            palette = &it->second;
        } else if (!readColor(e.value("color", json()), &info.look.color)) {
            return fail(where, "\"color\" must be \"#rrggbb\" or \"#rrggbbaa\"");
        }
        // Equal means both or neither are present; either way the entry is refused.
        if (e.contains("name") == e.contains("pattern")) {
            return fail(where, "needs either \"name\" or \"pattern\"");
        }
        if (e.contains("name")) {
            if (!e["name"].is_string()) {
                return fail(where, "\"name\" must be text");
            }
            // A single asset takes the first colour; a pattern steps through the whole list.
            if (palette != nullptr) {
                info.look.color = palette->front();
            }
            info.look.label = label;
            return add(where, e["name"].get<std::string>(), info);
        }
        return readPattern(e, where, info, palette, label);
    }

    // "pattern" with one %d, expanded for every number of "range": [first, last].
    bool readPattern(const json& e, const std::string& where, AssetInfo info,
                     const std::vector<Color4B>* palette, const std::string& label) {
        const json& range = e.value("range", json());
        // Read wide, so that a number past the int range cannot wrap into a small one (one past
        // the int64 range wraps negative, which is refused as well).
        const auto bound = [&range](size_t i) { return range[i].get<int64_t>(); };
        // bound() may run only once both elements are known to be integers, so its tests come
        // last. The limits allow at most 1000 names per entry, and equal bounds give one.
        if (!e["pattern"].is_string() || !range.is_array() || range.size() != 2 ||
            !range[0].is_number_integer() || !range[1].is_number_integer() || bound(0) > bound(1) ||
            bound(0) < 0 || bound(1) > 999) {
            return fail(where, "a pattern needs text and \"range\": [first, last] (0 to 999)");
        }
        const std::string pattern = e["pattern"].get<std::string>();
        const size_t mark = pattern.find("%d");
        if (mark == std::string::npos || pattern.find("%d", mark + 1) != std::string::npos) {
            return fail(where, "a pattern needs exactly one %d");
        }
        const int first = static_cast<int>(bound(0));
        const int last = static_cast<int>(bound(1));
        // info is reused for each number, so the label starts again from its unexpanded text.
        // Numbers are not padded: "coin%d" with [8, 10] gives coin8, coin9 and coin10.
        for (int n = first; n <= last; ++n) {
            const std::string number = std::to_string(n);
            std::string name = pattern;
            name.replace(mark, 2, number);
            info.look.label = label;
            // The mark is optional in a label, and only the first one is replaced.
            const size_t labelMark = label.find("%d");
            if (labelMark != std::string::npos) {
                info.look.label.replace(labelMark, 2, number);
            }
            if (palette != nullptr) {
                // The index counts from first and wraps round: [5, 9] with three colours uses 0,
                // 1, 2, 0, 1.
                info.look.color = (*palette)[static_cast<size_t>(n - first) % palette->size()];
            }
            // Names added before a failure stay in the map, which parseAssetManifest then
            // discards.
            if (!add(where, name, info)) {
                return false;
            }
        }
        return true;
    }

    // Sounds and fonts are bare names, so the other fields of info keep their defaults.
    bool readNames(const json& list, const std::string& where, AssetKind kind) {
        if (!list.is_array()) {
            return fail(where, "not a list of names");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (!list[i].is_string()) {
                return fail(at, "not a name");
            }
            AssetInfo info;
            info.kind = kind;
            if (!add(at, list[i].get<std::string>(), info)) {
                return false;
            }
        }
        return true;
    }

    bool readParticles(const json& list) {
        if (!list.is_array()) {
            return fail("particles", "not a list");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            const std::string where = "particles[" + std::to_string(i) + "]";
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
                return fail(where, "needs a \"name\"");
            }
            AssetInfo info;
            info.kind = AssetKind::Particle;
            ParticleDefinition& d = info.particle;
            // Absent fields keep the defaults of ParticleDefinition, so the range checks below
            // cover those too.
            if (!number(e, "duration", where, &d.duration) ||
                !number(e, "life", where, &d.particleLife) ||
                !number(e, "maxParticles", where, &d.maxParticles) ||
                !number(e, "startSize", where, &d.startSize) ||
                !number(e, "speed", where, &d.speed)) {
                return false;
            }
            // A duration of 0 passes, and so does -1, but -0.5 is refused.
            if (d.duration < 0 && d.duration != -1) {
                return fail(where, "\"duration\" is seconds or -1 (for ever)");
            }
            if (d.particleLife <= 0 || d.maxParticles <= 0 || d.startSize <= 0) {
                return fail(where, "\"life\", \"maxParticles\" and \"startSize\" must be > 0");
            }
            // Unlike the numbers, an absent flag is set to false whatever the definition's
            // default.
            const json& autoRemove = e.value("autoRemove", json(false));
            if (!autoRemove.is_boolean()) {
                return fail(where, "\"autoRemove\" must be true or false");
            }
            d.autoRemoveOnFinish = autoRemove.get<bool>();
            if ((e.contains("startColor") && !readColor(e["startColor"], &d.startColor)) ||
                (e.contains("endColor") && !readColor(e["endColor"], &d.endColor))) {
                return fail(where, "bad colour");
            }
            if (!add(where, e["name"].get<std::string>(), info)) {
                return false;
            }
        }
        return true;
    }

    // A number field; absent keeps the default.
    template <typename T>
    bool number(const json& e, const char* key, const std::string& where, T* out) {
        if (!e.contains(key)) {
            return true;
        }
        // The limit is tested on the double before conversion, so a huge number is not forced into
        // a narrower T. An integral T drops the fraction.
        if (!e[key].is_number() || std::abs(e[key].get<double>()) > 1e6) {
            return fail(where, std::string("\"") + key + "\" must be a number");
        }
        *out = e[key].get<T>();
        return true;
    }

    AssetMap* out_;
    std::string* error_;
    // Complete before images are read. Map nodes do not move, so the palette pointers in readImage
    // stay valid.
    std::map<std::string, std::vector<Color4B>> palettes_;
};

}  // namespace

// out is emptied first and filled last, so a failure leaves it empty rather than half filled.
bool parseAssetManifest(std::string_view text, AssetMap* out, std::string* error) {
    out->clear();
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {  // bad syntax, or a number no double can hold
        *error = std::string("manifest is not valid JSON: ") + e.what();
        return false;
    }
    AssetMap parsed;
    // Turns a json exception from a conversion into an ordinary failure.
    try {
        if (!ManifestReader(&parsed, error).read(root)) {
            return false;
        }
    } catch (const json::exception& e) {
        *error = std::string("manifest: ") + e.what();
        return false;
    }
    *out = std::move(parsed);
    return true;
}

}  // namespace engine
