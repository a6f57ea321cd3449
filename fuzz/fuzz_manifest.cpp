// libFuzzer target: the asset-manifest reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/asset_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::AssetMap assets;
    std::string error;
    if (!engine::parseAssetManifest(text, &assets, &error) && error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
