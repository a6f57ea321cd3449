/*
 * Keeps decoded PNG surfaces by path until the file changes on disk or the memory budget pushes
 * them out. get compares the file's present identity with the stored one, decodes on a miss, lets
 * evictFor make room and stores the result. bytes_ must equal the sum of the stored surfaces'
 * sizes, so whatever adds or removes an entry adjusts both together.
 */
#include "player/art_cache.h"

#include <sys/stat.h>

#include "engine/real_art.h"

namespace player {

namespace {

// Device, inode, size and change time: a file replaced or rewritten gets another identity.
std::string fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // While a file stays missing this result stays the same, so get finds its stored null
        // entry and does not try to decode again.
        return "";
    }
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

cairo_surface_t* decode(const std::string& path) {
    // The header first: a small file can claim a huge image, and the decoder would allocate it.
    engine::Size size;
    std::string reason;
    if (!engine::readPngSize(path, &size, &reason)) {
        return nullptr;
    }
    cairo_surface_t* art = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through a surface in an error state, not a null pointer, so even
    // that surface is destroyed here.
    if (cairo_surface_status(art) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(art) <= 0 || cairo_image_surface_get_height(art) <= 0) {
        cairo_surface_destroy(art);
        return nullptr;
    }
    return art;
}

}  // namespace

ArtCache& ArtCache::instance() {
    static ArtCache cache;
    return cache;
}

ArtCache::~ArtCache() {
    clear();
}

void ArtCache::clear() {
    for (auto& [path, entry] : entries_) {
        if (entry.surface != nullptr) {
            cairo_surface_destroy(entry.surface);
        }
    }
    entries_.clear();
    bytes_ = 0;
}

// Null entries hold no bytes and are passed over. With no surface left to drop the loop gives up,
// so a single image above 512 MiB is still stored.
void ArtCache::evictFor(size_t bytes) {
    while (bytes_ + bytes > kBudgetBytes) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.surface != nullptr &&
                (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        if (oldest == entries_.end()) {
            return;
        }
        drop(oldest);
    }
}

void ArtCache::drop(std::map<std::string, Entry>::iterator it) {
    if (it->second.surface != nullptr) {
        bytes_ -= it->second.bytes;
        cairo_surface_destroy(it->second.surface);
    }
    entries_.erase(it);
}

cairo_surface_t* ArtCache::get(const std::string& path) {
    const std::string identity = fileIdentity(path);
    const auto it = entries_.find(path);
    if (it != entries_.end()) {
        if (it->second.identity == identity) {
            it->second.lastUse = ++clock_;
            return it->second.surface;
        }
        drop(it);  // changed on disk since it was decoded
    }
    ++decodes_;
    Entry entry;
    entry.identity = identity;
    entry.surface = decode(path);
    entry.lastUse = ++clock_;
    if (entry.surface != nullptr) {
        entry.bytes = static_cast<size_t>(cairo_image_surface_get_stride(entry.surface)) *
                      static_cast<size_t>(cairo_image_surface_get_height(entry.surface));
        // Room is made before the new entry joins the map, so it cannot be chosen for eviction
        // itself.
        evictFor(entry.bytes);
        bytes_ += entry.bytes;
    }
    return entries_.emplace(path, entry).first->second.surface;
}

}  // namespace player
