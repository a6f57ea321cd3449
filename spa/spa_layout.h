#pragma once
// The spa scene's nodes as layout tables: the face layers and tools in the order the scene adds
// them, and the tool panel's buttons in the order the panel adds them.
#include <span>

#include "engine/geometry.h"
#include "spa/spa_nodes.h"

enum class StartState { Shown, Hidden, Transparent, ScaleZero };

struct SpaNodeRow {
    SpaNode node = SpaNode::None;
    const char* file = nullptr;  // image, or particle definition
    engine::Vec2 position;       // design point (panel rows: in the panel)
    float scale = 1;             // times the design factors
    engine::Vec2 anchor{0.5f, 0.5f};
    int z = 0;
    StartState start = StartState::Shown;
    float rotation = 0;
    bool particles = false;
};

// Face nodes and tools, in the order of adding to the scene.
std::span<const SpaNodeRow> spaSceneRows();
// Tool buttons, in the order of adding to the panel container.
std::span<const SpaNodeRow> spaToolPanelRows();

namespace spa {

inline constexpr int kFaceZ = 0;
inline constexpr int kSettingsZ = 5;  // over the face layers, under the tool panel and the tools
inline constexpr int kToolPanelZ = 100;
inline constexpr int kToolZ = 500;
inline constexpr int kSteamZ = 501;
inline constexpr engine::Vec2 kToolPanelAt{0, 10};  // window point of the panel container
inline constexpr float kPageWidth = 768;
// Where a shower's spray sits from the shower while it is held (design offset).
inline constexpr engine::Vec2 kShowerSprayOffset{-50, 50};

}  // namespace spa
