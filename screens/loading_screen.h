#pragma once
// The first scene: an animated landscape for ten seconds, then the main menu.
#include <vector>

#include "app/screen.h"

namespace engine {
class Sprite;
}

class Loading_Screen : public Screen {
public:
    bool init() override;

    // Replaces the running scene with a new main menu, at once.
    void Replace_scene(float dt);

    // The sprites of the layout table, in its order.
    const std::vector<engine::Sprite*>& sprites() const { return sprites_; }

private:
    std::vector<engine::Sprite*> sprites_;
};
