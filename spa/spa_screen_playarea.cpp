/*
 * Builds the spa scene from table rows and drives its stages by touch, with the per-stage
 * differences read from the stage tables. Two state arrays steer it: panel_, reached by 1-based
 * stage number, says whether a stage waits for its tap, and use_, indexed by 0-based tool row,
 * says which tool the finger holds. A touch first picks up tools and then brings new ones in,
 * moves drive the held tool and its mechanism, and a lifted finger sends it back. endStage closes
 * a stage and arms its successor, so stages run strictly in order. Nodes are reached through
 * nodes_, which init fills before any touch handling is wired.
 */
#include "spa/spa_screen_playarea.h"

#include <memory>

#include "app/game_log.h"
#include "app/settings_panel.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "spa/spa_layout.h"

namespace {

// The name handed to pauseInput for the end of a pause; it is spelled like the method
// settouchenable_true, so renaming one means renaming the other.
constexpr const char* kTouchEnable = "settouchenable_true";
constexpr double kPanelScrollWait = 0.5;
constexpr double kPanelScrollSeconds = 1.0;
constexpr engine::Vec2 kSecondButtonHidden{150, -1000};
constexpr engine::Vec2 kShowerSprayArriving{-420, 50};
// The spray is thrown 500000 design points to the right in 0.1 s, roughly 83000 points per frame
// at 60 frames a second, so it vanishes at once instead of sliding away.
constexpr engine::Vec2 kShowerSprayGone{500000, 50};
constexpr double kShowerSprayGoneSeconds = 0.1;
constexpr engine::Vec2 kSteamArriving{-400, 40};
constexpr engine::Vec2 kSteamGone{-400000, 40};
constexpr float kCelebrationHeight = 450.0f / 768.0f;  // of the window height

}  // namespace

spa_screen_playarea::spa_screen_playarea() {
    // Only stage 1 starts armed. Each later stage is armed by endStage of the one before it, so
    // without this line no button would ever react.
    panel_.front() = PanelState::Armed;
    loopSound_ = LoopSound::Armed;
}

bool spa_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    pauseLength_ = 1.0f;
    for (const SpaNodeRow& row : spaSceneRows()) {
        // The background and the character come from shared builders, so their pointers are stored
        // here; addRow stores its own.
        switch (row.node) {
            case SpaNode::Background:
                nodes_.at(index(row.node)) = addBackground(row.file, row.z);
                break;
            case SpaNode::Character:
                nodes_.at(index(row.node)) = addCharacter(row.file, row.position, row.z);
                break;
            default:
                addRow(this, row);
                break;
        }
    }
    // The panel has to exist before the first pulse below, because SoapButton2 is one of its
    // children and its entry in nodes_ is null until then.
    TOOL_PANEL(1.0f);
    addSettingsPanel(spa::kSettingsZ, PanelGlobal::Publish);

    pulse(SpaNode::SoapButton2, 0.9f, 1.0f);
    startBannerChain();
    wireTouch();
    wireBackKey();
    return true;
}

// The layer is fully transparent and serves only as a parent: the buttons keep fixed positions
// inside it, and moving the layer scrolls them all together.
void spa_screen_playarea::TOOL_PANEL(float) {
    auto panel = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, W, H);
    panel->setPosition(spa::kToolPanelAt);
    toolPanel_ = add(std::move(panel), spa::kToolPanelZ);
    for (const SpaNodeRow& row : spaToolPanelRows()) {
        addRow(toolPanel_, row);
    }
}

engine::Node* spa_screen_playarea::addRow(engine::Node* parent, const SpaNodeRow& row) {
    std::unique_ptr<engine::Node> made;
    if (row.particles) {
        made = engine::ParticleSystem::create(row.file);
        if (!made) {
            // A definition that cannot be loaded leaves an empty node in its place, so the
            // stages move something and never a null.
            made = engine::Node::create();
        }
    } else {
        made = engine::Sprite::create(row.file);
    }
    made->setAnchorPoint(row.anchor);
    made->setPosition(design(row.position));
    made->setScale(row.scale * factor_x, row.scale * factor_y);
    made->setRotation(row.rotation);
    // The start state is applied after the scale, because ScaleZero has to override the row's own
    // scale.
    switch (row.start) {
        case StartState::Shown:
            break;
        case StartState::Hidden:
            made->setVisible(false);
            break;
        case StartState::Transparent:
            made->setOpacity(0);
            break;
        case StartState::ScaleZero:
            made->setScale(0);
            break;
    }
    // The parent takes ownership here; nodes_ keeps a plain pointer that is valid only as long as
    // the node stays in the scene.
    engine::Node* raw = parent->addChild(std::move(made), row.z);
    nodes_.at(index(row.node)) = raw;
    return raw;
}

// Gives null for a node that is not a sprite, such as a particle system or the empty node that
// stands in for one.
engine::Sprite* spa_screen_playarea::sprite(SpaNode n) const {
    return dynamic_cast<engine::Sprite*>(node(n));
}

// A node that is not a tool reads as Idle instead of failing.
UseState spa_screen_playarea::useState(SpaNode tool) const {
    const int i = toolIndexOf(tool);
    return i < 0 ? UseState::Idle : use_.at(static_cast<size_t>(i));
}

// Returns the tool's row in toolTable, which is also its slot in use_, or -1 for a node that is no
// tool. Callers that index with the result must rule out -1 first.
int spa_screen_playarea::toolIndexOf(SpaNode tool) const {
    for (int i = 0; i < kToolCount; ++i) {
        if (toolTable()[static_cast<size_t>(i)].sprite == tool) {
            return i;
        }
    }
    return -1;
}

int spa_screen_playarea::armedStage() const {
    for (int stage = 1; stage <= kStageCount; ++stage) {
        if (panelState(stage) == PanelState::Armed) {
            return stage;
        }
    }
    return 0;
}

// ---- touches ---------------------------------------------------------------------------------

bool spa_screen_playarea::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = correctedLocation(touch);
    // Pick-up: only the running stage's tool is ever on the screen.
    for (int i = 0; i < kToolCount; ++i) {
        const ToolRow& tool = toolTable()[static_cast<size_t>(i)];
        engine::Node* sprite = node(tool.sprite);
        if (!sprite->getBoundingBox().containsPoint(p)) {
            continue;
        }
        // The loop goes on after a hit, so overlapping tools under the finger are all picked up.
        useOf(i) = UseState::Held;
        const StageRow& row = stageRow(tool.stage);
        // Picked up on its way (in, or back after a release): the tool and its parts follow the
        // finger from now on, so their flights end here, as they do when the tool is put away.
        for (const SpaNode part : {tool.sprite, row.probe, row.companion}) {
            if (part != SpaNode::None) {
                node(part)->stopAllActions();
            }
        }
        // The stop above also ended the pinch animation, so its flag is cleared to match; left
        // set, it would claim an animation that no longer runs.
        if (tool.sprite == SpaNode::Tweezers) {
            pinching_ = false;
        }
        // The spray may have been stopped in mid-flight, so it is put back at its fixed offset
        // from the shower head.
        if (row.mechanism == Mechanism::Wash) {
            node(row.companion)
                ->setPosition(sprite->getPosition() + design(spa::kShowerSprayOffset));
        }
    }
    // Tool buttons, in the panel's coordinates wherever it has scrolled to.
    const engine::Vec2 q = toolPanel_->convertToNodeSpace(p);
    for (const StageRow& row : stageTable()) {
        const PanelState state = panelOf(row.stage);
        if (row.tapTarget == SpaNode::None) {
            // The cucumbers come in on any touch, one after the other.
            if (state == PanelState::Armed) {
                bringInCucumber(row.tool, SpaNode::PlateCucumber1, PanelState::BroughtIn);
            } else if (state == PanelState::FirstCucumberPlaced) {
                bringInCucumber(row.secondTool, SpaNode::PlateCucumber2,
                                PanelState::SecondCucumberBroughtIn);
            }
            continue;
        }
        if (state == PanelState::Armed && node(row.tapTarget)->getBoundingBox().containsPoint(q)) {
            // The tool only starts its flight here and its use state is untouched, so it takes
            // another touch, on the tool itself, to hold it.
            bringIn(row);
        }
    }
    logStates();
    return true;
}

void spa_screen_playarea::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touchLocation(touch);
    for (int i = 0; i < kToolCount; ++i) {
        if (useOf(i) != UseState::Held) {
            continue;
        }
        const ToolRow& tool = toolTable()[static_cast<size_t>(i)];
        // The tool moves before its mechanism runs, so the mechanism works with the finger's new
        // position.
        node(tool.sprite)->setPosition(p);
        runMechanism(stageRow(tool.stage), i);
    }
    logStates();
}

void spa_screen_playarea::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touchLocation(touch);
    for (int i = 0; i < kToolCount; ++i) {
        // A tool whose stage ended under the finger may no longer be Held; it is then skipped and
        // stays where putAway left it.
        if (useOf(i) == UseState::Held) {
            release(i);
        }
    }
    logStates();
    engine::logf(gs::kLogTag, "x= %f  y = %f", static_cast<double>(p.x), static_cast<double>(p.y));
}

void spa_screen_playarea::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
}

void spa_screen_playarea::onExit() {
    // stopSounds silences every effect, so it is called only when a tool's loop is really playing.
    if (loopPlaying_) {
        stopSounds();
    }
    ActivityScreen::onExit();
}

void spa_screen_playarea::logStates() const {
    // panelState takes a 1-based stage and use_ a 0-based row, so both log lines read the second
    // entry of their array.
    engine::logf(gs::kLogTag, "Shower_Panel =%d", static_cast<int>(panelState(2)));
    engine::logf(gs::kLogTag, "Shower_use =%d", static_cast<int>(use_.at(1)));
}

// ---- bringing tools in and sending them back ---------------------------------------------------

void spa_screen_playarea::flyTo(SpaNode n, double seconds, engine::Vec2 to) {
    node(n)->runAction(engine::act::easeBackInOut(engine::act::moveTo(seconds, to)));
}

void spa_screen_playarea::bringIn(const StageRow& row) {
    // Leaving Armed at once makes further taps on the button do nothing while the tool is flying
    // in or in use.
    panelOf(row.stage) = PanelState::BroughtIn;
    flyTo(row.tool, spa::kFlightSeconds, design(row.rest));
    // A pulse repeats forever, so it has to be stopped explicitly once the button has been used.
    node(row.tapTarget)->stopAllActions();
    // This is where the tool stands as its flight begins, not row.rest where it will land. With
    // both factors 1 and the tool at (x, y), the spray is sent to (x - 420, y + 50).
    const engine::Vec2 toolAt = node(row.tool)->getPosition();
    switch (row.bringIn) {
        case BringInExtra::None:
            break;
        case BringInExtra::HideSecondButton:
            node(row.secondButton)->setPosition(design(kSecondButtonHidden));
            node(row.secondButton)->stopAllActions();
            break;
        case BringInExtra::ShowerProbeAndSpray:
            flyTo(row.probe, spa::kFlightSeconds, toolAt);
            flyTo(row.companion, spa::kFlightSeconds, toolAt + design(kShowerSprayArriving));
            break;
        case BringInExtra::ProbeToTool:
            flyTo(row.probe, spa::kFlightSeconds, toolAt);
            break;
        case BringInExtra::Steam:
            flyTo(row.companion, spa::kFlightSeconds, toolAt + design(kSteamArriving));
            break;
    }
}

// Both slices fly to the same resting place; next records which of the two is out. The slice on
// the plate is hidden because the flying one takes its place.
void spa_screen_playarea::bringInCucumber(SpaNode tool, SpaNode plateCucumber, PanelState next) {
    const StageRow& row = stageRow(kCucumberStage);
    panelOf(kCucumberStage) = next;
    flyTo(tool, spa::kFlightSeconds, design(row.rest));
    node(plateCucumber)->setVisible(false);
    node(plateCucumber)->stopAllActions();
}

void spa_screen_playarea::release(int toolIndex) {
    const ToolRow& tool = toolTable()[static_cast<size_t>(toolIndex)];
    const StageRow& row = stageRow(tool.stage);
    engine::Node* sprite = node(tool.sprite);
    // Read before the return flight starts, since the probe and companion targets are measured
    // from the point of release.
    const engine::Vec2 at = sprite->getPosition();
    useOf(toolIndex) = UseState::Idle;
    // Armed again so that the next pick-up can start the tool's loop sound.
    loopSound_ = LoopSound::Armed;
    // The stop comes before the release effect; the other way round it would cut that effect off.
    stopSounds();
    playScreenEffect("ohono.mp3");
    // The pinch must be stopped before flyTo, because stopAllActions afterwards would cancel the
    // return flight as well.
    if (row.release == ReleaseExtra::StopPinchAndProbe) {
        sprite->stopAllActions();
        pinching_ = false;
    }
    flyTo(tool.sprite, row.returnSeconds, design(row.returnTo));
    switch (row.release) {
        case ReleaseExtra::None:
            break;
        case ReleaseExtra::ProbeAtRelease:
            node(row.probe)->setPosition(at);
            break;
        case ReleaseExtra::ShowerProbeAndSpray:
            flyTo(row.probe, spa::kFlightSeconds, at);
            node(row.companion)
                ->runAction(
                    engine::act::moveTo(kShowerSprayGoneSeconds, at + design(kShowerSprayGone)));
            break;
        case ReleaseExtra::ProbeToRelease:
        case ReleaseExtra::StopPinchAndProbe:
            flyTo(row.probe, spa::kFlightSeconds, at);
            break;
        case ReleaseExtra::PlateCucumber:
            if (tool.sprite == row.tool) {
                node(SpaNode::PlateCucumber1)->setVisible(true);
            } else {
                node(SpaNode::PlateCucumber2)->setVisible(false);
            }
            break;
        case ReleaseExtra::Steam:
            flyTo(row.companion, spa::kFlightSeconds, at + design(kSteamGone));
            break;
    }
    // Letting go of the strip leaves the closed eyes as they are; releasing a tool of any other
    // mechanism hides them.
    if (row.mechanism != Mechanism::LayStrip) {
        showClosedEyes(false);
    }
}

// ---- stage ending ------------------------------------------------------------------------------

void spa_screen_playarea::endStage(int stage) {
    const StageRow& row = stageRow(stage);
    const StageEnding& end = stageEnding(stage);
    putAway(row, end);
    // In a stage with two tools the second one is used last, so its use state is the one set here.
    // The tool must have a row in toolTable: an index of -1 would make at() throw.
    const SpaNode lastTool = row.secondTool != SpaNode::None ? row.secondTool : row.tool;
    useOf(toolIndexOf(lastTool)) = end.useAfter;
    panelOf(stage) = end.panelAfter;
    if (end.hidesClosedEyes) {
        showClosedEyes(false);
    }
    // This test and the one after the celebration are opposites, so pauseFor is called exactly
    // once per ending; the flag only chooses its place in the order.
    if (end.pauseBeforeCelebration) {
        pauseFor(end);
    }
    if (end.endSound != nullptr) {
        stopSounds();
        playScreenEffect(end.endSound);
    }
    // The last stage has no successor, and arming one would index past the end of panel_.
    if (stage < kStageCount) {
        panelOf(stage + 1) = PanelState::Armed;
        pulse(end.pulse, end.pulseLow, end.pulseHigh);
    }
    if (end.scroll) {
        // The move is relative, so each scrolling stage shifts the panel one page further left
        // from wherever it stands. With the wait, a scroll is over after 0.5 + 1.0 = 1.5 s.
        toolPanel_->runAction(
            engine::act::seq(engine::act::delay(kPanelScrollWait),
                             engine::act::easeBackInOut(engine::act::moveBy(
                                 kPanelScrollSeconds, design({-spa::kPageWidth, 0})))));
    }
    if (end.celebration) {
        complition_particle();
    }
    if (!end.pauseBeforeCelebration) {
        pauseFor(end);
    }
    if (stage == kStageCount) {
        endActivity();
    }
}

void spa_screen_playarea::putAway(const StageRow& row, const StageEnding& end) {
    // Whatever flight or return is still running on a node ends here: the node stays where it is
    // put for the rest of the visit.
    const auto away = [this](SpaNode n, engine::Vec2 to) {
        node(n)->stopAllActions();
        node(n)->setPosition(to);
    };
    // An empty target in the ending means the node is left where it is.
    if (end.toolTo) {
        away(row.tool, design(*end.toolTo));
    }
    if (end.probeTo && row.probe != SpaNode::None) {
        away(row.probe, design(*end.probeTo));
    }
    // The offset counts from the tool's position after the move above, so the tool has to be put
    // away before its companion.
    if (end.companionOffset && row.companion != SpaNode::None) {
        away(row.companion, node(row.tool)->getPosition() + design(*end.companionOffset));
    }
    if (end.secondButtonBack && row.secondButton != SpaNode::None) {
        away(row.secondButton, design(*end.secondButtonBack));
    }
    for (const SpaNode n : end.offScreen) {
        if (n != SpaNode::None) {
            away(n, design(spa::kOffScreen));
        }
    }
}

void spa_screen_playarea::pauseFor(const StageEnding& end) {
    if (end.pause == PauseRule::None) {
        return;
    }
    // PauseLength takes the 1 s set in init; every other rule except None gets the short pause.
    const double seconds = end.pause == PauseRule::PauseLength ? pauseLength_ : spa::kShortPause;
    pauseInput(seconds, {.oneShot = kTouchEnable, .restart = end.pauseRestarts});
}

void spa_screen_playarea::settouchenable_true(float dt) {
    set_touch_enable(dt);
}

// Shrinks or grows to low, then to high, without end; one full beat lasts twice kPulseHalf. Both
// values are absolute scales, not factors on the present one. None is accepted for endings that
// have no button to highlight.
void spa_screen_playarea::pulse(SpaNode n, float low, float high) {
    if (n == SpaNode::None) {
        return;
    }
    node(n)->runAction(engine::act::repeatForever(engine::act::seq(
        engine::act::scaleTo(spa::kPulseHalf, low), engine::act::scaleTo(spa::kPulseHalf, high))));
}

// The burst sits at 450/768 of the height, about 0.586, so y = 450 in a window 768 high. If play
// returns null, the previous burst stays recorded.
void spa_screen_playarea::complition_particle() {
    if (engine::ParticleSystem* burst =
            celebration_.play({W / 2, H * kCelebrationHeight}, factor_x, factor_y)) {
        lastCelebration_ = burst;
    }
}

// Opens the settings column by the same path as a press on its button; without a settings panel
// nothing happens.
void spa_screen_playarea::endActivity() {
    if (Setting_Playarea* panel = settingsPanel()) {
        panel->panel_clicked(panel->buttonAt(SettingsPanel::kSettings));
    }
}

// A timed end that goes through endStage like any other, so putting away, arming the next stage
// and pausing all still apply.
void spa_screen_playarea::Blackheads_Remove(float) {
    endStage(kStripStage);
}

void spa_screen_playarea::cucumber_finish(float) {
    endStage(kCucumberStage);
}
