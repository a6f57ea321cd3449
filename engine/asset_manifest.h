#pragma once
// The placeholder asset manifest: a JSON text that lists every asset of a game with what the
// engine needs of it. The game hands its own manifest over at start-up; assets/README.md
// describes the format.
#include <map>
#include <string>
#include <string_view>

#include "engine/assets.h"

namespace engine {

// Fills `out` with every asset of the manifest, patterns expanded. False with a message naming
// the offending entry when the text is not a valid manifest.
bool parseAssetManifest(std::string_view text, AssetMap* out, std::string* error);

}  // namespace engine
