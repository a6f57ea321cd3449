/*
 * Describes, as constant data, how each spa stage starts, is worked and ends. Small constexpr
 * builders fill the rows of the coat, wash and wipe stages, which recur with other nodes, while
 * the remaining stages are written out field by field. A compile-time check ties a row's position
 * to its stage number, and the lookups at the end rely on that when they turn a stage number into
 * an index. Nothing here changes at run time, so progress through the stages has to be kept by the
 * caller.
 */
#include "spa/spa_stages.h"

#include <cassert>

namespace {

using N = SpaNode;
using engine::Vec2;

// Coat tools use the left point for both rest and return, and showers use the right one for both.
// Towels rest on the right but return to the left, which is why a row carries two separate points.
constexpr Vec2 kRestLeft{580, 512};
constexpr Vec2 kRestRight{630, 512};
// Where tools go once their stage is over. Coats and towels leave at y -2000, against 512 for the
// rest points; a shower's probe keeps y 512 and only its x changes.
constexpr Vec2 kCoatAway{154.377f, -2000};
constexpr Vec2 kTowelAway{665.537f, -2000};
constexpr Vec2 kShowerProbeAway{414.949f, 512};

// Shared by stages 1, 7 and 10. The tap lands on button1; button2 is the pulsing half, hidden by
// that tap and put back by the matching coatEnd. Fields not named here keep their StageRow
// defaults, so companion and washHides stay None.
constexpr StageRow coat(int stage, int page, N button1, N button2, N tool, N probe, N layer) {
    return {.stage = stage,
            .page = page,
            .tapTarget = button1,
            .secondButton = button2,
            .tool = tool,
            .probe = probe,
            .faceLayer = layer,
            .rest = kRestLeft,
            .returnTo = kRestLeft,
            .returnSeconds = 0.5,
            .mechanism = Mechanism::Coat,
            .bringIn = BringInExtra::HideSecondButton,
            .release = ReleaseExtra::ProbeAtRelease};
}

// The layer is the one the coat stage just before put on the face. What gets hidden may be another
// node: stage 2 washes SoapFoam but hides Dirt, while stages 8 and 11 pass their mask layer for
// both.
constexpr StageRow wash(int stage, int page, N button, N tool, N probe, N spray, N layer, N hides) {
    return {.stage = stage,
            .page = page,
            .tapTarget = button,
            .tool = tool,
            .probe = probe,
            .companion = spray,
            .faceLayer = layer,
            .washHides = hides,
            .rest = kRestRight,
            .returnTo = kRestRight,
            .returnSeconds = 1.0,
            .mechanism = Mechanism::Wash,
            .bringIn = BringInExtra::ShowerProbeAndSpray,
            .release = ReleaseExtra::ShowerProbeAndSpray};
}

// A towel needs no probe, companion or face layer, so bringIn and release stay at None and nothing
// but the towel itself moves.
constexpr StageRow wipe(int stage, int page, N button, N towel) {
    return {.stage = stage,
            .page = page,
            .tapTarget = button,
            .tool = towel,
            .rest = kRestRight,
            .returnTo = kRestLeft,
            .returnSeconds = 0.5,
            .mechanism = Mechanism::Wipe};
}

// Three stages share each page: 1 to 3 are on page 0, and 13 to 15 on page 4. Designated
// initializers must follow the declaration order of StageRow, so reordering its fields breaks
// these rows. The cucumber row leaves tapTarget at None, which means any touch counts, and it is
// the one row with a second tool.
constexpr std::array<StageRow, kStageCount> kStages{{
    coat(1, 0, N::SoapButton1, N::SoapButton2, N::Soap, N::SoapProbe, N::SoapFoam),
    wash(2, 0, N::Shower1Button, N::Shower1, N::Shower1Probe, N::Spray1, N::SoapFoam, N::Dirt),
    wipe(3, 0, N::Towel1Button, N::Towel1),
    {.stage = kStripStage,
     .page = 1,
     .tapTarget = N::StripButton,
     .tool = N::Strip,
     .rest = kRestRight,
     .returnTo = kRestLeft,
     .returnSeconds = 0.5,
     .mechanism = Mechanism::LayStrip},
    {.stage = 5,
     .page = 1,
     .tapTarget = N::RemoverButton,
     .tool = N::Remover,
     .probe = N::RemoverProbe,
     .rest = kRestRight,
     .returnTo = kRestRight,
     .returnSeconds = 1.0,
     .mechanism = Mechanism::PopPimples,
     .bringIn = BringInExtra::ProbeToTool,
     .release = ReleaseExtra::ProbeToRelease},
    {.stage = 6,
     .page = 1,
     .tapTarget = N::TweezersButton,
     .tool = N::Tweezers,
     .probe = N::TweezersProbe,
     .rest = kRestRight,
     .returnTo = kRestRight,
     .returnSeconds = 1.0,
     .mechanism = Mechanism::PluckHairs,
     .bringIn = BringInExtra::ProbeToTool,
     .release = ReleaseExtra::StopPinchAndProbe},
    coat(7, 2, N::Mask1Button1, N::Mask1Button2, N::Mask1, N::Mask1Probe, N::Mask1Layer),
    wash(8, 2, N::Shower2Button, N::Shower2, N::Shower2Probe, N::Spray2, N::Mask1Layer,
         N::Mask1Layer),
    wipe(9, 2, N::Towel2Button, N::Towel2),
    coat(10, 3, N::Mask2Button1, N::Mask2Button2, N::Mask2, N::Mask2Probe, N::Mask2Layer),
    wash(11, 3, N::Shower3Button, N::Shower3, N::Shower3Probe, N::Spray3, N::Mask2Layer,
         N::Mask2Layer),
    wipe(12, 3, N::Towel3Button, N::Towel3),
    {.stage = kCucumberStage,
     .page = 4,
     .tool = N::Cucumber1,
     .secondTool = N::Cucumber2,
     .rest = kRestRight,
     .returnTo = kRestLeft,
     .returnSeconds = 0.5,
     .mechanism = Mechanism::PlaceCucumbers,
     .release = ReleaseExtra::PlateCucumber},
    {.stage = 14,
     .page = 4,
     .tapTarget = N::SteamerButton,
     .tool = N::Steamer,
     .companion = N::Steam,
     .rest = kRestRight,
     .returnTo = kRestRight,
     .returnSeconds = 1.0,
     .mechanism = Mechanism::Steam,
     .bringIn = BringInExtra::Steam,
     .release = ReleaseExtra::Steam},
    wipe(15, 4, N::Towel4Button, N::Towel4),
}};

// Tool and probe leave for the same point. Only the place of the returning button half differs by
// stage, because each button sits elsewhere on the panel: x is 140.4 for stage 1 and 2464 for
// stage 10.
constexpr StageEnding coatEnd(int stage, Vec2 secondButtonBack, N next) {
    return {.stage = stage,
            .toolTo = kCoatAway,
            .probeTo = kCoatAway,
            .secondButtonBack = secondButtonBack,
            .endSound = "ohwow.mp3",
            .pulse = next,
            .pulseLow = 0.9f,
            .pulseHigh = 1.0f,
            .celebration = true,
            .pause = PauseRule::PauseLength};
}

// The zero companionOffset is not the same as leaving it unset: it sends the spray to exactly
// where the shower goes, kParking, whereas an empty optional gives the companion no new place.
constexpr StageEnding washEnd(int stage, N next) {
    return {.stage = stage,
            .toolTo = spa::kParking,
            .probeTo = kShowerProbeAway,
            .companionOffset = Vec2{0, 0},
            .endSound = "cool.mp3",
            .panelAfter = PanelState::ShowerFinished,
            .pulse = next,
            .pulseLow = 0.9f,
            .pulseHigh = 1.0f,
            .celebration = true,
            .pause = PauseRule::PauseLength};
}

// Pulse height and scroll are parameters because the towel stages differ: stage 12 pulses up to
// 1.1, and stage 15 has no next stage, so it passes None, 0 and no scroll.
constexpr StageEnding wipeEnd(int stage, N next, float pulseHigh, bool scroll) {
    return {.stage = stage,
            .toolTo = kTowelAway,
            .endSound = "nice1.mp3",
            .pulse = next,
            .pulseLow = 0.9f,
            .pulseHigh = pulseHigh,
            .scroll = scroll,
            .celebration = true,
            .pause = PauseRule::Short};
}

// Scroll is set for stages 3, 6, 9 and 12, the last ones on pages 0 to 3 in kStages, so moving a
// stage to another page means changing both tables. Stages 4 and 13 name no endSound, which leaves
// sounds untouched.
constexpr std::array<StageEnding, kStageCount> kEndings{{
    coatEnd(1, {140.4f, 95.599f}, N::Shower1Button),
    washEnd(2, N::Towel1Button),
    wipeEnd(3, N::StripButton, 1.0f, true),
    {.stage = kStripStage,
     .toolTo = spa::kParking,
     .offScreen = {N::Blackheads, N::None},
     .hidesClosedEyes = false,
     .pulse = N::RemoverButton,
     .pulseLow = 0.9f,
     .pulseHigh = 1.0f,
     .celebration = true,
     .pause = PauseRule::PauseLength,
     .pauseRestarts = true},
    {.stage = 5,
     .toolTo = spa::kParking,
     .probeTo = spa::kParking,
     .endSound = "ohwow.mp3",
     .pulse = N::TweezersButton,
     .pulseLow = 0.9f,
     .pulseHigh = 1.0f,
     .celebration = true,
     .pause = PauseRule::PauseLength},
    {.stage = 6,
     .toolTo = spa::kParking,
     .probeTo = spa::kParking,
     .endSound = "ohwow.mp3",
     .pulse = N::Mask1Button2,
     .pulseLow = 0.9f,
     .pulseHigh = 1.0f,
     .scroll = true,
     .pause = PauseRule::PauseLength},
    coatEnd(7, {1696, 100}, N::Shower2Button),
    washEnd(8, N::Towel2Button),
    wipeEnd(9, N::Mask2Button2, 1.0f, true),
    coatEnd(10, {2464, 100}, N::Shower3Button),
    washEnd(11, N::Towel3Button),
    wipeEnd(12, N::PlateCucumber1, 1.1f, true),
    {.stage = kCucumberStage,
     .offScreen = {N::EyeCucumber1, N::EyeCucumber2},
     .panelAfter = PanelState::SecondCucumberBroughtIn,
     .useAfter = UseState::CucumberStageOver,
     .pulse = N::SteamerButton,
     .pulseLow = 0.9f,
     .pulseHigh = 1.1f,
     .celebration = true,
     .pause = PauseRule::Short,
     .pauseBeforeCelebration = true},
    {.stage = 14,
     .toolTo = spa::kParking,
     .companionOffset = Vec2{0, -200},
     .endSound = "ohwow.mp3",
     .pulse = N::Towel4Button,
     .pulseLow = 0.9f,
     .pulseHigh = 1.0f},
    wipeEnd(15, N::None, 0, false),
}};

// The cucumber stage owns two sprites, so a tool's index is stage - 1 only up to Cucumber1 at
// index 12. After that it equals the stage: Steamer, stage 14, is at index 14.
constexpr std::array<ToolRow, kToolCount> kTools{{
    {N::Soap, 1},
    {N::Shower1, 2},
    {N::Towel1, 3},
    {N::Strip, 4},
    {N::Remover, 5},
    {N::Tweezers, 6},
    {N::Mask1, 7},
    {N::Shower2, 8},
    {N::Towel2, 9},
    {N::Mask2, 10},
    {N::Shower3, 11},
    {N::Towel3, 12},
    {N::Cucumber1, kCucumberStage},
    {N::Cucumber2, kCucumberStage},
    {N::Steamer, 14},
    {N::Towel4, 15},
}};

// Also catches a row left out at the end of a table: std::array fills the gap with a default row
// whose stage is 0, which fails either loop.
constexpr bool inStageOrder() {
    for (int i = 0; i < kStageCount; ++i) {
        if (kStages[i].stage != i + 1 || kEndings[i].stage != i + 1) {
            return false;
        }
    }
    // Equal neighbours pass, since both cucumbers carry stage 13; only a step backwards is
    // refused.
    for (int i = 1; i < kToolCount; ++i) {
        if (kTools[i].stage < kTools[i - 1].stage) {
            return false;
        }
    }
    return true;
}
// A misplaced row stops the build here instead of giving a stage another stage's data.
static_assert(inStageOrder(), "stage, ending and tool tables are in stage order");

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and can be kept
// without copying.
std::span<const StageRow, kStageCount> stageTable() {
    return kStages;
}

std::span<const StageEnding, kStageCount> endingTable() {
    return kEndings;
}

std::span<const ToolRow, kToolCount> toolTable() {
    return kTools;
}

// Stage 4 reads index 3. With asserts compiled out, at() still throws for a bad number: stage 0
// wraps to a huge index and stage 16 gives 15, one past the end.
const StageRow& stageRow(int stage) {
    assert(stage >= 1 && stage <= kStageCount);
    return kStages.at(static_cast<size_t>(stage - 1));
}

// Takes the same range as stageRow, so one stage number fetches a matching row and ending.
const StageEnding& stageEnding(int stage) {
    assert(stage >= 1 && stage <= kStageCount);
    return kEndings.at(static_cast<size_t>(stage - 1));
}
