/*
 * Resolves asset names to their kind, size, look or particle data, from a manifest held in memory
 * and an optional folder of real files that takes precedence. A request for an image goes from the
 * texture cache through find(), peek() and lookup() to resolveOverride(), and falls back to the
 * manifest entry when the folder offers nothing usable. Outcomes are kept at both levels, so files
 * are examined on first use only. Textures hold pointers into the pack's maps, which is why
 * whatever replaces the manifest or the folder also empties the texture cache.
 */
#include "engine/assets.h"

#include <filesystem>
#include <string>

#include "engine/asset_manifest.h"
#include "engine/durable_file.h"
#include "engine/log.h"
#include "engine/real_art.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kTag = "assets";

struct Extension {
    const char* suffix;
    AssetKind kind;
};
// The kind of a real-art file the manifest does not list.
constexpr Extension kExtensions[] = {
    {".png", AssetKind::Image}, {".mp3", AssetKind::Sound},      {".wav", AssetKind::Sound},
    {".ogg", AssetKind::Sound}, {".plist", AssetKind::Particle}, {".ttf", AssetKind::Font},
    {".otf", AssetKind::Font},
};

// Matches the ending case-sensitively and needs at least one character before it: "a.png" is an
// image, while "a.PNG" and a bare ".png" have no kind.
std::optional<AssetKind> kindFromName(const std::string& name) {
    for (const Extension& e : kExtensions) {
        const std::string_view suffix(e.suffix);
        if (name.size() > suffix.size() &&
            std::string_view(name).substr(name.size() - suffix.size()) == suffix) {
            return e.kind;
        }
    }
    return std::nullopt;
}

// Whether `path` (existing) lies inside the folder `root` (canonical), after links.
bool insideRoot(const fs::path& path, const std::string& root) {
    std::error_code ec;
    const std::string real = fs::canonical(path, ec).string();
    // The trailing slash keeps a sibling out: with root "/art", "/art2/x.png" does not start with
    // "/art/". A root of "/" already ends in one and must not become "//".
    const std::string prefix = !root.empty() && root.back() == '/' ? root : root + "/";
    return !ec && real.size() > prefix.size() && real.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

AssetInfo assetInfoFromRow(const AssetRow& row) {
    AssetInfo info;
    info.kind = row.kind;
    info.size = row.size;
    info.look.color = row.color;
    info.look.shape = row.shape;
    info.look.label = std::string(row.label);
    info.particle = row.particle;
    return info;
}

AssetPack* AssetPack::getInstance() {
    static AssetPack pack;
    return &pack;
}

void AssetPack::reset() {
    AssetPack* p = getInstance();
    {
        std::lock_guard<std::mutex> lock(p->mutex_);
        p->overrides_.clear();
        p->missingLogged_.clear();
        p->overrideDir_.clear();
        p->overrideRoot_.clear();
    }
    TextureCache::reset();
}

// The resolved overrides go too, because each one copied its look and kind from the old manifest's
// entry.
void AssetPack::setManifest(AssetMap assets) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        manifest_ = std::move(assets);
        overrides_.clear();
    }
    TextureCache::reset();
}

void AssetPack::setManifest(std::span<const AssetRow> rows) {
    AssetMap assets;
    for (const AssetRow& row : rows) {
        // A table sorted by name (as a generated one is) goes in at the end each time.
        assets.emplace_hint(assets.end(), row.name, assetInfoFromRow(row));
    }
    setManifest(std::move(assets));
}

// Parses into a local map, so a text that fails halfway never touches the manifest in use.
bool AssetPack::loadManifest(std::string_view text, std::string* error) {
    AssetMap assets;
    if (!parseAssetManifest(text, &assets, error)) {
        return false;
    }
    setManifest(std::move(assets));
    return true;
}

bool AssetPack::hasManifest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !manifest_.empty();
}

// An empty `dir` switches real art off, since lookup() consults the folder only when overrideDir_
// is not empty. Both failure returns come before any member is written, so the previous folder
// then stays in force.
bool AssetPack::setOverrideFolder(const std::string& dir, std::string* error) {
    std::string root;
    if (!dir.empty()) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            if (error != nullptr) {
                *error = "asset folder does not exist or is not a folder: " + dir;
            }
            return false;
        }
        root = fs::canonical(dir, ec).string();
        if (ec) {
            if (error != nullptr) {
                *error = "asset folder cannot be read: " + dir + ": " + ec.message();
            }
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        overrideDir_ = dir;
        overrideRoot_ = root;
        overrides_.clear();
    }
    TextureCache::reset();
    return true;
}

bool AssetPack::isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // Checks whole components between slashes: "a/../b" is refused at its second one, while "a..b"
    // passes. `<=` lets the empty component after a trailing slash through the loop; compare()
    // accepts a start equal to the size, but would throw beyond it.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The caller must hold mutex_. `logLine` is filled only by the call that first resolves the name,
// so a problem is reported once however often the name is asked for.
const AssetPack::Override& AssetPack::resolveOverride(const std::string& name,
                                                      std::string* logLine) const {
    const auto cached = overrides_.find(name);
    if (cached != overrides_.end()) {
        return cached->second;
    }
    // Inserted before any check, in state Absent, so every early return below also caches its
    // outcome as "use the placeholder". The reference stays valid while other names are added, as
    // map nodes do not move.
    Override& o = overrides_[name];
    const fs::path file = fs::path(overrideDir_) / name;
    const auto builtIn = manifest_.find(name);
    // The manifest's kind wins over the file's ending; the ending decides only for unlisted names.
    // An unlisted file with an unknown ending is skipped without a log line.
    const std::optional<AssetKind> kind =
        builtIn != manifest_.end() ? std::optional(builtIn->second.kind) : kindFromName(name);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!kind || !fs::exists(status)) {
        return o;
    }
    if (!insideRoot(file, overrideRoot_)) {
        *logLine = "real art outside the asset folder refused: " + name;
        return o;
    }
    // A folder, a FIFO or a device is never opened (a FIFO would block).
    if (!fs::is_regular_file(status)) {
        *logLine = "cannot read real art " + name + " (not a regular file); using the placeholder";
        return o;
    }
    // Starts from the placeholder so that its look survives. A later failure may leave this half
    // filled, which is harmless because lookup() reads `info` only in state Usable.
    o.info = builtIn != manifest_.end() ? builtIn->second : AssetInfo{};
    o.info.kind = *kind;
    o.info.realPath = file.string();
    std::string reason;
    switch (*kind) {
        case AssetKind::Image:
            if (o.info.look.label.empty()) {
                o.info.look.label = name;
            }
            if (!readPngSize(o.info.realPath, &o.info.size, &reason)) {
                *logLine =
                    "cannot read real art " + name + " (" + reason + "); using the placeholder";
                return o;
            }
            break;
        case AssetKind::Particle: {
            // The file itself, not a link to it: the folder may hold links that stay inside it.
            std::string text;
            std::string readReason;
            const ReadResult read = readWholeFile(fs::canonical(file, ec).string(),
                                                  kMaxParticleDefinitionBytes, &text, &readReason);
            if (read == ReadResult::TooLarge) {
                *logLine =
                    "cannot read real art " + name + " (" + readReason + "); using the placeholder";
                return o;
            }
            // Unlike the other failures, this one makes the name unloadable even if the manifest
            // lists it. When the read itself fails the parser is not run, so `reason` is still
            // empty and the log says "unreadable file".
            if (read != ReadResult::Ok || !parseParticlePlist(text, &o.info.particle, &reason)) {
                *logLine = "cannot load particle definition " + name + " (" +
                           (reason.empty() ? "unreadable file" : reason) + ")";
                o.state = Override::State::Broken;
                return o;
            }
            break;
        }
        case AssetKind::Font:
            if (!checkFontFile(o.info.realPath, &reason)) {
                *logLine =
                    "cannot read real art " + name + " (" + reason + "); using the placeholder";
                return o;
            }
            break;
        case AssetKind::Sound:
            break;
    }
    o.state = Override::State::Usable;
    return o;
}

// The result points into overrides_ or manifest_ and outlives the lock, but not the next call that
// clears or replaces the map it points into.
const AssetInfo* AssetPack::lookup(const std::string& name, std::string* logLine) const {
    if (!isSafeName(name)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!overrideDir_.empty()) {
        const Override& o = resolveOverride(name, logLine);
        if (o.state == Override::State::Usable) {
            return &o.info;
        }
        if (o.state == Override::State::Broken) {
            return nullptr;
        }
    }
    const auto it = manifest_.find(name);
    return it != manifest_.end() ? &it->second : nullptr;
}

const AssetInfo* AssetPack::peek(const std::string& name) const {
    std::string logLine;
    const AssetInfo* info = lookup(name, &logLine);
    // Written after lookup() has released the mutex, so no logging happens under the lock.
    if (!logLine.empty()) {
        logf(kTag, "%s", logLine.c_str());
    }
    return info;
}

const AssetInfo* AssetPack::find(const std::string& name) const {
    const AssetInfo* info = peek(name);
    if (info == nullptr) {
        bool first = false;
        {
            // Taken anew because peek() has already locked and released it; std::mutex must not be
            // locked twice by one thread. Only reset() empties missingLogged_, so a new manifest
            // or folder does not make a name be reported again.
            std::lock_guard<std::mutex> lock(mutex_);
            // A real file that cannot be loaded has had its own line, which says why.
            const auto o = overrides_.find(name);
            const bool told = o != overrides_.end() && o->second.state == Override::State::Broken;
            first = !told && missingLogged_.insert(name).second;
        }
        if (first) {
            logf(kTag, "missing asset: %s", name.c_str());
        }
    }
    return info;
}

// Covers the manifest alone: a real file whose name is not listed there does not appear, though
// find() can return it.
std::set<std::string> AssetPack::manifestNames(AssetKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> names;
    for (const auto& [name, info] : manifest_) {
        if (info.kind == kind) {
            names.insert(name);
        }
    }
    return names;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

void TextureCache::reset() {
    getInstance()->textures_.clear();
}

// Misses are cached as well, with `missing` left true, so an unknown name reaches the pack once
// until the next reset. An asset of another kind, such as a sound, counts as missing here. The
// returned pointer stays valid while further images are added.
const Texture* TextureCache::addImage(std::string_view name) {
    const auto cached = textures_.find(name);
    if (cached != textures_.end()) {
        return &cached->second;
    }
    Texture t;
    t.name = name;
    const AssetInfo* info = AssetPack::getInstance()->find(t.name);
    if (info != nullptr && info->kind == AssetKind::Image) {
        t.size = info->size;
        t.missing = false;
        t.info = info;
    }
    return &textures_.emplace(std::string(name), std::move(t)).first->second;
}

Size imageSize(std::string_view image) {
    const Texture* texture = TextureCache::getInstance()->addImage(image);
    return texture != nullptr ? texture->size : Size();
}

}  // namespace engine
