/*
 * Connects the compiled manifest table to the engine's asset pack.
 */
#include "app/game_assets.h"

namespace gs {

void installGameAssets() {
    engine::AssetPack::getInstance()->setManifest(gameManifest());
}

}  // namespace gs
