#include "app/game_assets.h"

#include <cstddef>
#include <optional>
#include <string>

#include "engine/asset_manifest.h"
#include "engine/assets.h"
#include "engine/log.h"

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

bool installGameAssets() {
    // Parsed once per process; every start-up hands over a fresh copy.
    static const std::optional<engine::AssetMap> parsed = [] {
        engine::AssetMap assets;
        std::string error;
        if (!engine::parseAssetManifest(gameManifestText(), &assets, &error)) {
            engine::logf("assets", "game asset manifest: %s", error.c_str());
            return std::optional<engine::AssetMap>();
        }
        return std::optional(std::move(assets));
    }();
    if (!parsed) {
        return false;
    }
    engine::AssetPack::getInstance()->setManifest(*parsed);
    return true;
}

}  // namespace gs
