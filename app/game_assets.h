#pragma once
// The game's placeholder asset pack: assets/manifest.json, compiled into the program, handed to
// the engine's asset pack when the process starts.
#include <string_view>

namespace gs {

// The text of the game's manifest.
std::string_view gameManifestText();
// Hands the game's manifest to the asset pack, in place of any other. False, logged once, when
// the manifest does not parse: the game then runs on missing assets.
bool installGameAssets();

}  // namespace gs
