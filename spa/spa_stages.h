#pragma once
// The fifteen spa stages as data: what each stage's tap target brings in and how its tool is
// worked (the stage table), what happens when its goal is reached (the ending table), and the
// sixteen tool sprites in stage order. One stage chain in spa_screen_playarea walks them.
#include <array>
#include <optional>
#include <span>

#include "app/design_space.h"
#include "engine/geometry.h"
#include "spa/spa_nodes.h"

inline constexpr int kStageCount = 15;
inline constexpr int kToolCount = 16;
inline constexpr int kStripStage = 4;
inline constexpr int kCucumberStage = 13;

// Per stage. The cucumber stage walks Armed, BroughtIn, FirstCucumberPlaced and
// SecondCucumberBroughtIn; a finished shower stage is ShowerFinished, any other finished stage
// stays at BroughtIn.
enum class PanelState : int {
    Ahead = 0,
    Armed = 1,
    BroughtIn = 2,
    FirstCucumberPlaced = 3,
    SecondCucumberBroughtIn = 4,
    ShowerFinished = 100,
};

// Per tool sprite.
enum class UseState : int {
    Idle = 0,               // not held (also after a release)
    Held = 1,               // follows the finger; its mechanism runs on every move
    Finished = 2,           // its stage's goal was reached and it has been put away
    CucumberStageOver = 4,  // the second cucumber once the cucumber stage has ended
};

// Whether the next qualifying move may start the held tool's looping sound.
enum class LoopSound : int { Armed = 1, Started = 2 };

enum class Mechanism { Coat, Wash, Wipe, LayStrip, PopPimples, PluckHairs, PlaceCucumbers, Steam };

// What a tap on a stage's tap target does besides bringing the tool in.
enum class BringInExtra {
    None,
    HideSecondButton,     // the pulsing half of the button goes out of sight
    ShowerProbeAndSpray,  // probe to the shower, spray next to the arriving shower
    ProbeToTool,          // the probe goes to the tool
    Steam,                // the steam next to the arriving steamer
};

// What a release does besides sending the tool back.
enum class ReleaseExtra {
    None,
    ProbeAtRelease,       // the probe is put on the release point at once
    ShowerProbeAndSpray,  // probe to the release point, spray out of sight
    ProbeToRelease,       // the probe moves to the release point
    StopPinchAndProbe,    // the tweezers' pinch stops; the probe moves to the release point
    PlateCucumber,        // the plate shows the first cucumber again (and not the second)
    Steam,                // the steam out of sight
};

enum class PauseRule { None, PauseLength, Short };

struct StageRow {
    int stage = 0;
    int page = 0;
    SpaNode tapTarget = SpaNode::None;  // None: any touch (the cucumbers)
    SpaNode secondButton = SpaNode::None;
    SpaNode tool = SpaNode::None;
    SpaNode secondTool = SpaNode::None;  // the second cucumber
    SpaNode probe = SpaNode::None;
    SpaNode companion = SpaNode::None;  // spray or steam
    SpaNode faceLayer = SpaNode::None;  // the coated or washed layer
    SpaNode washHides = SpaNode::None;  // hidden when a wash takes the layer away
    engine::Vec2 rest;
    engine::Vec2 returnTo;
    double returnSeconds = 0;
    Mechanism mechanism = Mechanism::Coat;
    BringInExtra bringIn = BringInExtra::None;
    ReleaseExtra release = ReleaseExtra::None;
};

struct StageEnding {
    int stage = 0;
    std::optional<engine::Vec2> toolTo = std::nullopt;
    std::optional<engine::Vec2> probeTo = std::nullopt;
    // The companion follows the tool: its new place is the tool's new position plus this.
    std::optional<engine::Vec2> companionOffset = std::nullopt;
    // The pulsing half of a two-part button goes back to this panel point, not pulsing.
    std::optional<engine::Vec2> secondButtonBack = std::nullopt;
    std::array<SpaNode, 2> offScreen{SpaNode::None, SpaNode::None};  // to (2000, 2000)
    const char* endSound = nullptr;  // null: no sound is stopped or played
    PanelState panelAfter = PanelState::BroughtIn;
    UseState useAfter = UseState::Finished;  // of the stage's last tool
    bool hidesClosedEyes = true;
    // Node made to pulse for the next stage (None for the last stage), between two scales.
    SpaNode pulse = SpaNode::None;
    float pulseLow = 0, pulseHigh = 0;
    bool scroll = false;
    bool celebration = false;
    PauseRule pause = PauseRule::None;
    bool pauseBeforeCelebration = false;
    bool pauseRestarts = false;  // a pending end of an earlier pause is cancelled
};

// The sixteen tool sprites in stage order, with the stage each belongs to.
struct ToolRow {
    SpaNode sprite;
    int stage;
};

std::span<const StageRow, kStageCount> stageTable();
std::span<const StageEnding, kStageCount> endingTable();
std::span<const ToolRow, kToolCount> toolTable();
const StageRow& stageRow(int stage);        // stage 1 to 15
const StageEnding& stageEnding(int stage);  // stage 1 to 15

namespace spa {

inline constexpr engine::Vec2 kParking{1000, 512};
inline constexpr engine::Vec2 kOffScreen = gs::kParkingPoint;
inline constexpr double kFlightSeconds = 1.0;
inline constexpr double kShortPause = 0.8;
inline constexpr double kPulseHalf = 0.5;

}  // namespace spa
