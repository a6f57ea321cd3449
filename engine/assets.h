#pragma once
// The asset pack: resolves an asset name (image, sound, particle definition, font) to what the
// engine needs of it. The placeholder pack is a manifest the game hands over at start-up (the
// engine carries none of its own); it gives every asset the game names a size and a look. A
// folder of real art given at start overrides it name by name. Names never escape the pack's
// root: an absolute name, a name with a ".." component or a backslash is refused (treated as
// missing).
//
// A real-art file overrides the placeholder of its name: an image takes its size from the PNG
// header (pixels as points; the file must be a whole PNG) and keeps the placeholder's look; a
// sound only has to exist, a font has to start as one; a particle definition is read from its
// property list. A real image or font that cannot be used (also a folder or FIFO at its name) is
// logged once and the placeholder is used, and so is a particle definition larger than
// kMaxParticleDefinitionBytes (refused from its size, never read); a real particle definition that
// cannot be read makes the asset unloadable (find() gives null) and is logged once, saying why.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/geometry.h"
#include "engine/particles.h"

namespace engine {

enum class AssetKind { Image, Sound, Particle, Font };
enum class PlaceholderShape { Rect, RoundRect, Circle };

// How the placeholder of an image looks.
struct PlaceholderLook {
    Color4B color{200, 200, 200, 255};
    PlaceholderShape shape = PlaceholderShape::Rect;
    std::string label;  // short name written on it
    friend bool operator==(const PlaceholderLook&, const PlaceholderLook&) = default;
};

struct AssetInfo {
    AssetKind kind = AssetKind::Image;
    Size size;                    // images
    PlaceholderLook look;         // images (placeholder)
    ParticleDefinition particle;  // particle definitions
    std::string realPath;         // file in the real-art folder, "" for placeholders
    friend bool operator==(const AssetInfo&, const AssetInfo&) = default;
};

// Every asset of a placeholder pack by name, patterns expanded.
using AssetMap = std::map<std::string, AssetInfo>;

// One asset of a placeholder pack as a literal row, for a manifest compiled into the program:
// a table of rows needs no parsing and no work before the pack is handed it.
struct AssetRow {
    std::string_view name;
    AssetKind kind = AssetKind::Image;
    Size size;                                        // images
    Color4B color{200, 200, 200, 255};                // images (placeholder)
    PlaceholderShape shape = PlaceholderShape::Rect;  // images (placeholder)
    std::string_view label;                           // images (placeholder)
    ParticleDefinition particle;                      // particle definitions
};

// The asset a row stands for.
AssetInfo assetInfoFromRow(const AssetRow& row);

class AssetPack {
public:
    static AssetPack* getInstance();
    // Back to the placeholder pack only (no real-art folder), and forgets which missing names
    // were logged. The manifest handed over at start-up stays, as it does for the process.
    static void reset();

    // The placeholder pack: replaces any earlier one and forgets every resolved real-art file and
    // texture (they point into it).
    void setManifest(AssetMap assets);
    // The same from a compiled table. Every name appears once (a later row of the same name is
    // ignored).
    void setManifest(std::span<const AssetRow> rows);
    // The same from a manifest text (assets/README.md has the format). False with a message, and
    // the pack unchanged, when the text is not a valid manifest.
    [[nodiscard]] bool loadManifest(std::string_view text, std::string* error);
    bool hasManifest() const;

    // Real art overriding the placeholders name by name: <dir>/<name>. Returns false with a
    // message when the folder does not exist.
    [[nodiscard]] bool setOverrideFolder(const std::string& dir, std::string* error);
    const std::string& overrideFolder() const { return overrideDir_; }

    // Null when the pack has no such asset (or the name is refused). The first miss of each
    // name writes one log line under the tag "assets": "missing asset: <name>".
    const AssetInfo* find(const std::string& name) const;
    // Lookup without logging.
    const AssetInfo* peek(const std::string& name) const;
    static bool isSafeName(const std::string& name);

    // Every name of the placeholder pack, by kind.
    std::set<std::string> manifestNames(AssetKind kind) const;

private:
    AssetPack() = default;
    // A name looked up in the real-art folder: no file (use the placeholder), a file in use, or a
    // file that cannot be used.
    struct Override {
        enum class State { Absent, Usable, Broken } state = State::Absent;
        AssetInfo info;
    };
    const Override& resolveOverride(const std::string& name, std::string* logLine) const;
    const AssetInfo* lookup(const std::string& name, std::string* logLine) const;

    AssetMap manifest_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Override> overrides_;  // real-art files resolved on demand
    mutable std::set<std::string> missingLogged_;
    std::string overrideDir_;
    std::string overrideRoot_;  // the folder's canonical path
};

// Textures by image name, each resolved once.
struct Texture {
    std::string name;
    Size size;
    bool missing = true;
    const AssetInfo* info = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // Forgets every texture. The asset pack does this too whenever its real-art folder changes,
    // since textures point into it.
    static void reset();
    // The texture of `name`, resolved on its first use; later uses copy and allocate nothing.
    const Texture* addImage(std::string_view name);
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture, std::less<>> textures_;
};

// The size of an image through the texture cache (which resolves the name, and logs it when
// missing, on its first use); 0 x 0 when the pack has no such image.
Size imageSize(std::string_view image);

}  // namespace engine
