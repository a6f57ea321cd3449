#pragma once
// The game's placeholder asset pack: assets/manifest.json, compiled into the program as a table
// by the build (assets/manifest_table.cpp), handed to the engine's asset pack when the process
// starts.
#include <span>
#include <string_view>

#include "engine/assets.h"

namespace gs {

// Every asset of the game's manifest, sorted by name, patterns expanded.
std::span<const engine::AssetRow> gameManifest();
// Hands the game's manifest to the asset pack, in place of any other.
void installGameAssets();

// The text of assets/manifest.json as the build found it, for checks of the table against the
// manifest it was made from (the program itself never reads it).
std::string_view gameManifestText();

}  // namespace gs
