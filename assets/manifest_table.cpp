// Build tool: reads the asset manifest with the engine's own reader and writes a C++ source that
// holds it as a table of engine::AssetRow, sorted by name, behind gs::gameManifest(). The program
// then hands the table to the asset pack without parsing anything.
//
//   vellumire_manifest_table MANIFEST.json OUTPUT.cpp
//
// An invalid manifest fails the build with the reader's message. The output is rewritten only
// when its text changes, so an edit that changes nothing the table holds rebuilds nothing.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/asset_manifest.h"
#include "engine/assets.h"
#include "engine/durable_file.h"

namespace {

// A C++ string literal of `text`: bytes outside printable ASCII as three-digit octal escapes,
// which cannot run on into the next character as a hex escape would.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\%03o", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A floating literal that reads back as the same value: 9 significant digits for a float, 17
// for a double, always with a point or an exponent so that the suffix makes a literal.
std::string number(double value, bool isFloat) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), isFloat ? "%.9g" : "%.17g", value);
    std::string out = text.data();
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return isFloat ? out + "f" : out;
}

std::string color(engine::Color4B c) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "{%u, %u, %u, %u}", unsigned{c.r}, unsigned{c.g},
                  unsigned{c.b}, unsigned{c.a});
    return text.data();
}

const char* kindName(engine::AssetKind kind) {
    switch (kind) {
        case engine::AssetKind::Image:
            return "Image";
        case engine::AssetKind::Sound:
            return "Sound";
        case engine::AssetKind::Particle:
            return "Particle";
        case engine::AssetKind::Font:
            return "Font";
    }
    return "Image";
}

const char* shapeName(engine::PlaceholderShape shape) {
    switch (shape) {
        case engine::PlaceholderShape::Rect:
            return "Rect";
        case engine::PlaceholderShape::RoundRect:
            return "RoundRect";
        case engine::PlaceholderShape::Circle:
            return "Circle";
    }
    return "Rect";
}

// One row, every field written out (the reader gives a sound, say, the default look).
std::string row(const std::string& name, const engine::AssetInfo& info) {
    const engine::ParticleDefinition& d = info.particle;
    return "    {.name = " + literal(name) + ", .kind = engine::AssetKind::" + kindName(info.kind) +
           ",\n     .size = {" + number(info.size.width, true) + ", " +
           number(info.size.height, true) + "}, .color = " + color(info.look.color) +
           ", .shape = engine::PlaceholderShape::" + shapeName(info.look.shape) +
           ", .label = " + literal(info.look.label) +
           ",\n     .particle = {.duration = " + number(d.duration, false) +
           ", .particleLife = " + number(d.particleLife, false) +
           ", .autoRemoveOnFinish = " + (d.autoRemoveOnFinish ? "true" : "false") +
           ", .maxParticles = " + std::to_string(d.maxParticles) +
           ",\n                   .startSize = " + number(d.startSize, true) +
           ", .speed = " + number(d.speed, true) + ", .startColor = " + color(d.startColor) +
           ", .endColor = " + color(d.endColor) + "}},\n";
}

std::string source(const engine::AssetMap& assets) {
    std::string out =
        "// Generated from assets/manifest.json by assets/manifest_table.cpp; do not edit.\n"
        "#include \"app/game_assets.h\"\n"
        "\n"
        "namespace gs {\n"
        "namespace {\n"
        "\n"
        "constexpr engine::AssetRow kRows[] = {\n";
    for (const auto& [name, info] : assets) {
        out += row(name, info);
    }
    out +=
        "};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "std::span<const engine::AssetRow> gameManifest() {\n"
        "    return kRows;\n"
        "}\n"
        "\n"
        "}  // namespace gs\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vellumire_manifest_table MANIFEST.json OUTPUT.cpp\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    // Far more than any manifest needs; a file beyond it is not a manifest.
    constexpr size_t kMostManifestBytes = 16 << 20;
    std::string text, reason;
    if (engine::readWholeFile(input, kMostManifestBytes, &text, &reason) !=
        engine::ReadResult::Ok) {
        std::cerr << input << ": cannot be read" << (reason.empty() ? "" : ": " + reason) << "\n";
        return 1;
    }
    engine::AssetMap assets;
    std::string error;
    if (!engine::parseAssetManifest(text, &assets, &error)) {
        std::cerr << input << ": " << error << "\n";
        return 1;
    }
    if (assets.empty()) {
        std::cerr << input << ": lists no assets\n";
        return 1;
    }
    const std::string generated = source(assets);
    std::string old;
    if (engine::readWholeFile(output, generated.size(), &old, &reason) == engine::ReadResult::Ok &&
        old == generated) {
        return 0;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << generated;
    out.close();
    if (!out) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
