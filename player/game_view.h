#pragma once
// What the game shows, as the renderer draws it.
namespace engine {
class Scene;
}

namespace player {

// The running scene (null: nothing) and the banner scale the game makes room for (the fraction
// of the window height it uses; 1: no banner strip).
struct GameView {
    const engine::Scene* scene = nullptr;
    double bannerScale = 1;
};

}  // namespace player
