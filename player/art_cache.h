#pragma once
// Real art decoded once per run: each PNG of the real-art folder is decoded the first time a
// frame shows it and kept for every later frame and shot, within a memory budget (the least
// recently drawn go first). A file that changes on disk is decoded again; one the engine's
// image bounds refuse is never decoded.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace player {

class ArtCache {
public:
    static ArtCache& instance();
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The decoded image at `path`; null when it is not a readable PNG within the bounds. The
    // cache owns the surface; take a reference to keep it past the next get().
    cairo_surface_t* get(const std::string& path);
    void clear();
    // Decodes since the start (to check that nothing is decoded twice).
    uint64_t decodes() const { return decodes_; }
    size_t bytes() const { return bytes_; }

    static constexpr size_t kBudgetBytes = size_t{512} << 20;

private:
    ArtCache() = default;
    struct Entry {
        cairo_surface_t* surface = nullptr;  // null: not a usable image
        std::string identity;                // what the file on disk was when decoded
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    void evictFor(size_t bytes);
    void drop(std::map<std::string, Entry>::iterator it);

    std::map<std::string, Entry> entries_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    uint64_t decodes_ = 0;
};

}  // namespace player
