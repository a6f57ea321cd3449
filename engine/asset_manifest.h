#pragma once
// The placeholder asset manifest: a JSON text (assets/manifest.json, compiled into the program)
// that lists every asset of the game with what the engine needs of it. assets/README.md
// describes the format.
#include <map>
#include <string>
#include <string_view>

#include "engine/assets.h"

namespace engine {

// The text of the built-in manifest.
const std::string& builtInManifestText();

// Fills `out` with every asset of the manifest, patterns expanded. False with a message naming
// the offending entry when the text is not a valid manifest.
bool parseAssetManifest(std::string_view text, std::map<std::string, AssetInfo>* out,
                        std::string* error);

}  // namespace engine
