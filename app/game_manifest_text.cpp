// The manifest's text, in its own object file: only what reads it (the checks of the compiled
// table) links it in.
#include <cstddef>
#include <string>

#include "app/game_assets.h"

namespace gs {

// The manifest text, split into pieces by the build (assets/embed_manifest.cmake).
namespace manifest_data {
extern const char* const kChunks[];
extern const size_t kChunkCount;
}  // namespace manifest_data

std::string_view gameManifestText() {
    static const std::string text = [] {
        std::string all;
        for (size_t i = 0; i < manifest_data::kChunkCount; ++i) {
            all += manifest_data::kChunks[i];
        }
        return all;
    }();
    return text;
}

}  // namespace gs
