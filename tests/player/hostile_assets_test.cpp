// The game over a folder of real art that is spoiled in one way per row: files missing, cut,
// garbage, too large, links that lead out of the folder, folders and FIFOs where files should be.
// Every row must run to its end with exit status 0, log one line for each name it refuses (the
// first time the game looks the name up, never again), and otherwise give the same trace as a
// run without real art: the game behaves the same whatever the art.
//
// The rows run over a short walk that visits every screen and takes a shot of each (fast enough
// for every build), and the rows the walk cannot show (most particle definitions appear only
// deep in the activities) over the whole demo tour, labelled long.
#include <cairo.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_assets.h"
#include "engine/assets.h"
#include "engine/crc32.h"
#include "engine/real_art.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/tour_runner.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using engine::AssetKind;

// Every screen, a second on each, a shot of each.
constexpr const char* kWalk = R"(launch
wait 1
shot loading.png
goto HelloWorld
wait 1
shot menu.png
goto level_screen
wait 1
shot levels.png
goto spa_screen_playarea
wait 1
shot spa.png
goto Makeup_screen_playarea
wait 1
shot makeup.png
goto Dressup_playarea
wait 1
shot dressup.png
goto Description_screen
wait 1
shot description.png
goto LanguageSelection
wait 1
shot language.png
)";

enum class Over { Walk, Tour };

// A PNG of `w` x `h` pixels of one colour.
std::string solidPng(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.3, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

void putBigEndian32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

// A PNG file of a few bytes that claims `w` x `h` pixels: signature, IHDR, a tiny IDAT, IEND.
std::string pngClaiming(uint32_t w, uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const std::string& type, const std::string& data) {
        putBigEndian32(&png, static_cast<uint32_t>(data.size()));
        png += type + data;
        putBigEndian32(&png, engine::crc32(type + data));
    };
    std::string ihdr;
    putBigEndian32(&ihdr, w);
    putBigEndian32(&ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    return png;
}

std::string plistOf(const engine::ParticleDefinition& d) {
    std::ostringstream s;
    s.precision(17);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      << "  <key>duration</key><real>" << d.duration << "</real>\n"
      << "  <key>particleLifespan</key><real>" << d.particleLife << "</real>\n"
      << "  <key>maxParticles</key><integer>" << d.maxParticles << "</integer>\n"
      << "  <key>startParticleSize</key><real>" << d.startSize << "</real>\n"
      << "  <key>speed</key><real>" << d.speed << "</real>\n"
      << "</dict>\n</plist>\n";
    return s.str();
}

// A font file of the machine (any will do), or the bytes of a TrueType file's start.
std::string someFont() {
    std::string path;
    if (std::FILE* p = ::popen("fc-match -f '%{file}' sans 2>/dev/null", "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            path.append(buffer, n);
        }
        ::pclose(p);
    }
    const std::string font = path.empty() ? "" : player_test::readFile(path);
    return font.empty() ? std::string("\0\1\0\0 no glyphs", 14) : font;
}

// The game's own names, each with the real-art file it is in the intact folder.
struct ArtFolder {
    std::map<AssetKind, std::vector<std::string>> names;
    std::map<std::string, std::string> bytes;  // by name
};

ArtFolder intactArt() {
    gs::installGameAssets();
    engine::AssetPack::reset();
    engine::AssetPack* pack = engine::AssetPack::getInstance();
    ArtFolder art;
    std::map<std::pair<int, int>, std::string> pngs;  // one encoding per size
    for (const AssetKind kind : {AssetKind::Image, AssetKind::Particle, AssetKind::Font}) {
        for (const std::string& name : pack->manifestNames(kind)) {
            const engine::AssetInfo* info = pack->peek(name);
            EXPECT_NE(info, nullptr) << name;
            if (info == nullptr) {
                continue;
            }
            art.names[kind].push_back(name);
            if (kind == AssetKind::Image) {
                const std::pair<int, int> size(static_cast<int>(info->size.width),
                                               static_cast<int>(info->size.height));
                auto it = pngs.find(size);
                if (it == pngs.end()) {
                    it = pngs.emplace(size, solidPng(size.first, size.second)).first;
                }
                art.bytes[name] = it->second;
            } else if (kind == AssetKind::Particle) {
                art.bytes[name] = plistOf(info->particle);
            } else {
                art.bytes[name] = someFont();
            }
        }
    }
    return art;
}

void writeArt(const ArtFolder& art, const fs::path& dir) {
    for (const auto& [name, bytes] : art.bytes) {
        fs::create_directories((dir / name).parent_path());
        player_test::writeFile(dir / name, bytes);
    }
}

// How a row spoils the folder: every file of one kind, in place.
struct Spoiler {
    fs::path art;      // the folder
    fs::path outside;  // a folder beside it, with "outside.png" and "fonts/" in it
};
using Spoil = std::function<void(const Spoiler&, const std::string& name)>;

struct Row {
    const char* name;
    AssetKind kind;  // every file of this kind is spoiled
    Spoil spoil;
    // The one log line each spoiled name gives, "%s" for the name; "" for none.
    const char* line;
};

fs::path at(const Spoiler& s, const std::string& name) {
    return s.art / name;
}

void replaceWith(const Spoiler& s, const std::string& name, const std::string& bytes) {
    player_test::writeFile(at(s, name), bytes);
}

const Row kRows[] = {
    {"intact_art", AssetKind::Image, [](const Spoiler&, const std::string&) {}, ""},
    {"every_image_missing", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) { fs::remove(at(s, n)); }, ""},
    {"every_particle_definition_missing", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) { fs::remove(at(s, n)); }, ""},
    {"the_font_missing", AssetKind::Font,
     [](const Spoiler& s, const std::string& n) { fs::remove(at(s, n)); }, ""},
    {"every_image_cut_in_half", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         fs::resize_file(at(s, n), fs::file_size(at(s, n)) / 2);
     },
     "cannot read real art %s (cut short before its end); using the placeholder"},
    {"every_image_garbage", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         std::mt19937 random(static_cast<uint32_t>(engine::crc32(n)));
         std::string bytes(3000, '\0');
         for (char& c : bytes) {
             c = static_cast<char>(random() & 0xFF);
         }
         replaceWith(s, n, bytes);
     },
     "cannot read real art %s (not a PNG file); using the placeholder"},
    {"every_image_with_a_JPEG_header", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         std::string bytes = player_test::readFile(at(s, n));
         bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
         replaceWith(s, n, bytes);
     },
     "cannot read real art %s (not a PNG file); using the placeholder"},
    {"every_image_zero_bytes", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) { replaceWith(s, n, ""); },
     "cannot read real art %s (too short for a PNG); using the placeholder"},
    {"every_image_with_damaged_pixels", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         std::string bytes = player_test::readFile(at(s, n));
         bytes[bytes.size() - 20] ^= 0x10;  // in the last IDAT chunk, before its CRC and IEND
         replaceWith(s, n, bytes);
     },
     "cannot read real art %s (damaged data); using the placeholder"},
    {"every_image_5000_pixels_wide", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) { replaceWith(s, n, solidPng(5000, 4)); },
     "cannot read real art %s (too large: 5000 x 4 pixels, at most 4096 x 4096); using the "
     "placeholder"},
    {"every_image_a_tiny_file_claiming_23000_squared", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) { replaceWith(s, n, pngClaiming(23000, 23000)); },
     "cannot read real art %s (too large: 23000 x 23000 pixels, at most 4096 x 4096); using "
     "the placeholder"},
    {"every_image_a_link_out_of_the_folder", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         fs::remove(at(s, n));
         fs::create_symlink(s.outside / "outside.png", at(s, n));
     },
     "real art outside the asset folder refused: %s"},
    {"every_image_a_relative_link_up_and_out", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         fs::remove(at(s, n));
         // Up from the link's folder to the one holding the art folder, then into the other.
         std::string up = "../";
         for (const char c : n) {
             up += c == '/' ? "../" : "";
         }
         fs::create_symlink(up + s.outside.filename().string() + "/outside.png", at(s, n));
     },
     "real art outside the asset folder refused: %s"},
    {"every_image_a_link_inside_the_folder", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         const fs::path kept = s.art / "kept" / n;
         fs::create_directories(kept.parent_path());
         fs::rename(at(s, n), kept);
         fs::create_symlink(kept, at(s, n));
     },
     ""},
    {"every_image_a_folder", AssetKind::Image,
     [](const Spoiler& s, const std::string& n) {
         fs::remove(at(s, n));
         fs::create_directory(at(s, n));
     },
     "cannot read real art %s (not a regular file); using the placeholder"},
    {"the_font_not_a_font", AssetKind::Font,
     [](const Spoiler& s, const std::string& n) { replaceWith(s, n, "<html>a web page</html>"); },
     "cannot read real art %s (not a TrueType or OpenType font); using the placeholder"},
    {"the_fonts_folder_a_link_out_of_the_folder", AssetKind::Font,
     [](const Spoiler& s, const std::string& n) {
         const fs::path folder = at(s, n).parent_path();
         ASSERT_NE(folder, s.art) << "the font is expected in a folder of its own";
         fs::create_directories(s.outside / "fonts");
         fs::rename(at(s, n), s.outside / "fonts" / fs::path(n).filename());
         fs::remove_all(folder);
         fs::create_directory_symlink(s.outside / "fonts", folder);
     },
     "real art outside the asset folder refused: %s"},
    {"every_particle_definition_unreadable", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) {
         replaceWith(s, n, "{\"json\": \"not a plist\"}");
     },
     "cannot load particle definition %s (no <plist> element)"},
    {"every_particle_definition_a_FIFO", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) {
         fs::remove(at(s, n));
         ASSERT_EQ(::mkfifo(at(s, n).c_str(), 0600), 0) << n;
     },
     "cannot read real art %s (not a regular file); using the placeholder"},
    {"every_particle_definition_200_MB", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) {
         // Sparse: refused from its size, so the disk and the reader spend nothing on it.
         fs::resize_file(at(s, n), size_t{200} << 20);
     },
     "cannot read real art %s (larger than 4194304 bytes); using the placeholder"},
    {"every_particle_definition_nested_80000_deep", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) {
         std::string text = player_test::readFile(at(s, n));
         std::string deep = "<dict>\n  <key>colors</key>";
         for (int i = 0; i < 80000; ++i) {
             deep += "<array>";
         }
         for (int i = 0; i < 80000; ++i) {
             deep += "</array>";
         }
         text.replace(text.find("<dict>"), 6, deep);
         replaceWith(s, n, text);
     },
     ""},
    {"every_particle_definition_a_link_out_of_the_folder", AssetKind::Particle,
     [](const Spoiler& s, const std::string& n) {
         fs::rename(at(s, n), s.outside / fs::path(n).filename());
         fs::create_symlink(s.outside / fs::path(n).filename(), at(s, n));
     },
     "real art outside the asset folder refused: %s"},
};

std::string lineFor(const char* pattern, const std::string& name) {
    std::string line = pattern;
    line.replace(line.find("%s"), 2, name);
    return line;
}

bool isAssetLog(const std::string& line) {
    return line.find(R"("type":"log","tag":"assets")") != std::string::npos;
}

// The text of an asset log line of the trace.
std::string assetText(const std::string& line) {
    const std::string key = R"("text":")";
    const size_t start = line.find(key) + key.size();
    return line.substr(start, line.rfind("\"}") - start);
}

struct Trace {
    int status = -1;
    std::string messages;
    std::string others;                     // every line but the asset log lines
    std::map<std::string, int> assetLines;  // text -> how often
};

Trace runOver(Over how, const fs::path& out, const std::string& assets) {
    Options options;
    options.outDir = out.string();
    options.assetsDir = assets;
    options.tourMovie = false;
    Trace t;
    if (how == Over::Tour) {
        std::ostringstream sout, serr;
        t.status = runDemoTour(options, {sout, serr, false});
        t.messages = serr.str();
    } else {
        const RunResult r = runScript(parseScript(kWalk, "walk.txt").script, options);
        t.status = r.exitCode;
        t.messages = r.error;
    }
    std::istringstream trace(player_test::readFile(out / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        if (isAssetLog(line)) {
            ++t.assetLines[assetText(line)];
        } else {
            t.others += line + "\n";
        }
    }
    engine::AssetPack::reset();
    return t;
}

// What every row compares with, made once per run kind: the intact folder, the trace without
// real art, and the names the run looks up (every file a link out of the folder, so each name
// the game asks for is refused, with its name, once).
struct Reference {
    player_test::TempDir dir;
    ArtFolder art;
    fs::path intact;
    Trace plain;
    std::set<std::string> used;
};

Reference& referenceFor(Over how) {
    static std::map<Over, std::unique_ptr<Reference>> made;
    auto& r = made[how];
    if (r != nullptr) {
        return *r;
    }
    r = std::make_unique<Reference>();
    r->art = intactArt();
    r->intact = r->dir.path() / "intact";
    writeArt(r->art, r->intact);
    r->plain = runOver(how, r->dir.path() / "plain", "");
    EXPECT_EQ(r->plain.status, 0) << r->plain.messages;
    EXPECT_TRUE(r->plain.assetLines.empty());

    const fs::path linked = r->dir.path() / "linked";
    writeArt(r->art, linked);
    player_test::writeFile(r->dir.path() / "elsewhere", "x");
    for (const auto& [name, bytes] : r->art.bytes) {
        fs::remove(linked / name);
        fs::create_symlink(r->dir.path() / "elsewhere", linked / name);
    }
    const Trace probe = runOver(how, r->dir.path() / "probe", linked.string());
    const std::string prefix = "real art outside the asset folder refused: ";
    for (const auto& [text, count] : probe.assetLines) {
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        r->used.insert(text.substr(prefix.size()));
    }
    return *r;
}

struct Case {
    Over how;
    const Row* row;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.how == Over::Walk ? "walk, " : "tour, ") << c.row->name;
}

class HostileAssets : public ::testing::TestWithParam<Case> {};

TEST_P(HostileAssets, RunsToItsEndLoggingEachRefusedNameOnce) {
    const Over how = GetParam().how;
    const Row& row = *GetParam().row;
    Reference& ref = referenceFor(how);
    const std::vector<std::string>& spoiled = ref.art.names[row.kind];
    ASSERT_FALSE(spoiled.empty());

    player_test::TempDir dir;
    const Spoiler s{dir.path() / "art", dir.path() / "outside"};
    fs::copy(ref.intact, s.art, fs::copy_options::recursive);
    fs::create_directories(s.outside);
    player_test::writeFile(s.outside / "outside.png", solidPng(10, 10));
    for (const std::string& name : spoiled) {
        row.spoil(s, name);
    }

    const Trace t = runOver(how, dir.path() / "out", s.art.string());
    EXPECT_EQ(t.status, 0) << t.messages;
    std::map<std::string, int> expected;
    if (*row.line != '\0') {
        for (const std::string& name : spoiled) {
            if (ref.used.count(name) != 0) {
                expected[lineFor(row.line, name)] = 1;
            }
        }
        ASSERT_FALSE(expected.empty()) << "the run looks up no name of this kind";
    }
    EXPECT_EQ(t.assetLines, expected);
    // The same game: the same events, frame for frame, as without real art.
    EXPECT_TRUE(t.others == ref.plain.others) << "the trace differs from the one without real art";
}

std::vector<Case> casesOf(Over how, const std::set<std::string>& only = {}) {
    std::vector<Case> cases;
    for (const Row& row : kRows) {
        if (only.empty() || only.count(row.name) != 0) {
            cases.push_back({how, &row});
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.row->name;
}

// The walk over every screen shows every kind of spoiling.
INSTANTIATE_TEST_SUITE_P(Walk, HostileAssets, ::testing::ValuesIn(casesOf(Over::Walk)), caseName);

// The whole tour, also for the particle definitions only its activities show (labelled long;
// scripts/long.sh runs every row this way).
INSTANTIATE_TEST_SUITE_P(
    FullTour, HostileAssets,
    ::testing::ValuesIn(std::getenv("VELLUMIRE_HOSTILE_ALL_ROWS") != nullptr
                            ? casesOf(Over::Tour)
                            : casesOf(Over::Tour, {"intact_art", "every_image_garbage",
                                                   "every_particle_definition_unreadable",
                                                   "every_particle_definition_a_FIFO",
                                                   "every_particle_definition_200_MB",
                                                   "every_particle_definition_nested_80000_deep",
                                                   "the_fonts_folder_a_link_out_of_the_folder"})),
    caseName);

}  // namespace
}  // namespace player
