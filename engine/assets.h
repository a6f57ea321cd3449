#pragma once
// The asset pack: resolves an asset name (image, sound, particle definition, font) to what the
// engine needs of it. The built-in placeholder pack (the manifest in assets/, compiled into the
// program) gives every asset the game names a size and a look; a folder of real art given at
// start overrides it name by name. Names never escape the pack's root: an absolute name, a name
// with a ".." component or a backslash is refused (treated as missing).
//
// A real-art file overrides the placeholder of its name: an image takes its size from the PNG
// header (pixels as points) and keeps the placeholder's look; a sound or a font only has to
// exist; a particle definition is read from its property list. A real image that cannot be read
// is logged and the placeholder is used; a real particle definition that cannot be read makes
// the asset unloadable (find() gives null).
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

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
};

struct AssetInfo {
    AssetKind kind = AssetKind::Image;
    Size size;                    // images
    PlaceholderLook look;         // images (placeholder)
    ParticleDefinition particle;  // particle definitions
    std::string realPath;         // file in the real-art folder, "" for placeholders
};

class AssetPack {
public:
    static AssetPack* getInstance();
    // Back to the built-in placeholder pack only, and forgets which missing names were logged.
    static void reset();

    // Real art overriding the placeholders name by name: <dir>/<name>. Returns false with a
    // message when the folder does not exist.
    bool setOverrideFolder(const std::string& dir, std::string* error);
    const std::string& overrideFolder() const { return overrideDir_; }

    // Null when the pack has no such asset (or the name is refused). The first miss of each
    // name writes one log line under the tag "assets": "missing asset: <name>".
    const AssetInfo* find(const std::string& name) const;
    // Lookup without logging.
    const AssetInfo* peek(const std::string& name) const;
    static bool isSafeName(const std::string& name);

    // Every name of the built-in manifest, by kind.
    std::set<std::string> builtInNames(AssetKind kind) const;

private:
    AssetPack();
    // A name looked up in the real-art folder: no file (use the placeholder), a file in use, or a
    // file that cannot be used.
    struct Override {
        enum class State { Absent, Usable, Broken } state = State::Absent;
        AssetInfo info;
    };
    const Override& resolveOverride(const std::string& name, std::string* logLine) const;
    const AssetInfo* lookup(const std::string& name, std::string* logLine) const;

    std::map<std::string, AssetInfo> builtIn_;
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
    const Texture* addImage(const std::string& name);
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture> textures_;
};

// The size of an image through the texture cache (which resolves the name, and logs it when
// missing, on its first use); 0 x 0 when the pack has no such image.
Size imageSize(const std::string& image);

}  // namespace engine
