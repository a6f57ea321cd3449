// What each spa tool does to the face on every move while it is held, and when its stage's goal
// is reached.
#include <algorithm>
#include <array>

#include "app/game_log.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "spa/spa_screen_playarea.h"

namespace {

constexpr int kOpaque = 255;
constexpr int kCoatStep = 2;
constexpr int kCoatDoneAbove = 239;  // a coat above this is made opaque
constexpr int kWashStep = 2;
constexpr int kWashDoneBelow = 50;  // a wash below this takes the layer away
constexpr double kWashGrowSeconds = 0.2;
constexpr double kWipeShrinkSeconds = 0.5;
constexpr double kPimpleShrinkSeconds = 1.0;
constexpr double kSteamGrowSeconds = 0.2;
// Drop k of 1 to 6 waits this long after the first steamer move, then grows.
constexpr std::array<double, kSteamDropCount> kSteamWaits{0.2, 0.5, 1.0, 1.4, 1.6, 1.8};
constexpr engine::Vec2 kSteamAbove{0, 30};
constexpr engine::Vec2 kRemoverProbe{-40, 90};
constexpr engine::Vec2 kTweezersProbe{-80, 0};
constexpr double kPinchWait = 0.3;
constexpr double kPinchFrameSeconds = 0.5;
constexpr double kLaidStripWait = 3.0;
constexpr double kCucumbersWait = 3.0;

void log(const char* text) {
    engine::logf(gs::kLogTag, "%s", text);
}

}  // namespace

void spa_screen_playarea::runMechanism(const StageRow& row, int toolIndex) {
    switch (row.mechanism) {
        case Mechanism::Coat:
            coat(row);
            break;
        case Mechanism::Wash:
            wash(row);
            break;
        case Mechanism::Wipe:
            wipe(row);
            break;
        case Mechanism::LayStrip:
            layStrip(row, toolIndex);
            break;
        case Mechanism::PopPimples:
            popPimples(row);
            break;
        case Mechanism::PluckHairs:
            pluckHairs(row);
            break;
        case Mechanism::PlaceCucumbers:
            placeCucumbers();
            break;
        case Mechanism::Steam:
            steam(row);
            break;
    }
}

bool spa_screen_playarea::touching(SpaNode a, SpaNode b) const {
    return node(a)->getBoundingBox().intersectsRect(node(b)->getBoundingBox());
}

bool spa_screen_playarea::allScaled(SpaNode first, int count, float scale) const {
    for (int k = 0; k < count; ++k) {
        const engine::Node* n = node(nth(first, k));
        if (n->getScaleX() != scale || n->getScaleY() != scale) {
            return false;
        }
    }
    return true;
}

void spa_screen_playarea::showClosedEyes(bool shown) {
    node(SpaNode::ClosedEyes)->setVisible(shown);
}

void spa_screen_playarea::startLoopSound(const char* file, bool stopOthersFirst) {
    if (loopSound_ != LoopSound::Armed) {
        return;
    }
    loopSound_ = LoopSound::Started;
    if (stopOthersFirst) {
        stopSounds();
    }
    engine::Audio::getInstance()->playEffect(file, true);
    loopPlaying_ = true;
}

void spa_screen_playarea::stopSounds() {
    engine::Audio::getInstance()->stopAllEffects();
    loopPlaying_ = false;
}

// Soap and masks: the layer under the probe becomes opaque, 2 steps a contact move.
void spa_screen_playarea::coat(const StageRow& row) {
    node(row.probe)->setPosition(node(row.tool)->getPosition());
    if (!touching(row.probe, row.faceLayer)) {
        return;
    }
    showClosedEyes(true);
    startLoopSound("Cream_playing.mp3", false);
    engine::Node* layer = node(row.faceLayer);
    if (layer->getOpacity() != kOpaque) {
        log("intersects....");
        const int opacity = std::min(kOpaque, layer->getOpacity() + kCoatStep);
        layer->setOpacity(static_cast<uint8_t>(opacity));
        if (opacity > kCoatDoneAbove) {
            log("opacity increase....");
            layer->setOpacity(kOpaque);
            stopSounds();
        }
    }
    if (layer->getOpacity() == kOpaque) {
        endStage(row.stage);
    }
}

// Showers: the layer under the probe becomes transparent again and the drops it passes grow.
void spa_screen_playarea::wash(const StageRow& row) {
    const engine::Vec2 at = node(row.tool)->getPosition();
    node(row.probe)->setPosition(at);
    node(row.companion)->setPosition(at + design(spa::kShowerSprayOffset));
    startLoopSound("shower.mp3", true);
    const float full = dropFullScale();
    for (int k = 0; k < kDropCount; ++k) {
        const SpaNode drop = nth(SpaNode::Drop1, k);
        if (touching(row.probe, drop)) {
            node(drop)->runAction(engine::act::scaleTo(kWashGrowSeconds, full));
        }
    }
    engine::Node* layer = node(row.faceLayer);
    if (touching(row.probe, row.faceLayer)) {
        showClosedEyes(true);
        if (layer->getOpacity() != 0) {
            log("intersects....");
            const int opacity = std::max(0, layer->getOpacity() - kWashStep);
            layer->setOpacity(static_cast<uint8_t>(opacity));
            if (opacity < kWashDoneBelow) {
                log("opacity decres....");
                layer->setOpacity(0);
                for (int k = 0; k < kDropCount; ++k) {
                    node(nth(SpaNode::Drop1, k))->setScale(full);
                }
                node(row.washHides)->setVisible(false);
                stopSounds();
            }
        }
    }
    if (allScaled(SpaNode::Drop1, kDropCount, full) && layer->getOpacity() == 0) {
        log("water... drop....");
        endStage(row.stage);
    }
}

// Towels: the drops the towel passes shrink away; the stage ends once every drop is gone.
void spa_screen_playarea::wipe(const StageRow& row) {
    startLoopSound("towel_playing.mp3", true);
    for (int k = 0; k < kDropCount; ++k) {
        const SpaNode drop = nth(SpaNode::Drop1, k);
        if (touching(row.tool, drop)) {
            showClosedEyes(true);
            node(drop)->runAction(engine::act::scaleTo(kWipeShrinkSeconds, 0));
        }
    }
    if (allScaled(SpaNode::Drop1, kDropCount, 0)) {
        endStage(row.stage);
    }
}

// Steamer: drops 1 to 6 grow one after the other, wherever the steamer is. Their growth starts
// once, on the first steamer move, so drop 6 is full exactly 2 s later and the first move from
// then on ends the stage (growth started again on every move would keep restarting from a
// partly grown size and never quite arrive while the finger keeps moving).
void spa_screen_playarea::steam(const StageRow& row) {
    node(row.companion)->setPosition(node(row.tool)->getPosition() + design(kSteamAbove));
    startLoopSound("steam_playing.mp3", false);
    showClosedEyes(true);
    const float full = dropFullScale();
    if (!steamGrowing_) {
        steamGrowing_ = true;
        for (int k = 0; k < kSteamDropCount; ++k) {
            node(nth(SpaNode::Drop1, k))
                ->runAction(
                    engine::act::seq(engine::act::delay(kSteamWaits.at(static_cast<size_t>(k))),
                                     engine::act::scaleTo(kSteamGrowSeconds, full)));
        }
    }
    if (allScaled(SpaNode::Drop1, kSteamDropCount, full)) {
        endStage(row.stage);
    }
}

// Blackhead strip: snaps onto the blackheads at the first contact; they come off 3 s later.
void spa_screen_playarea::layStrip(const StageRow& row, int toolIndex) {
    if (!touching(row.tool, SpaNode::Blackheads)) {
        return;
    }
    useOf(toolIndex) = UseState::Idle;
    node(row.tool)->setPosition(node(SpaNode::Blackheads)->getPosition());
    scheduleOnce(
        "Blackheads_Remove", [this](float dt) { Blackheads_Remove(dt); }, kLaidStripWait);
}

// Pimple remover: the first pimple under the probe shrinks away, one a move.
void spa_screen_playarea::popPimples(const StageRow& row) {
    node(row.probe)->setPosition(node(row.tool)->getPosition() + design(kRemoverProbe));
    for (int k = 0; k < kPimpleCount; ++k) {
        const SpaNode pimple = nth(SpaNode::Pimple1, k);
        if (touching(row.probe, pimple)) {
            showClosedEyes(true);
            stopSounds();
            node(pimple)->runAction(engine::act::scaleTo(kPimpleShrinkSeconds, 0));
            break;
        }
    }
    if (allScaled(SpaNode::Pimple1, kPimpleCount, 0)) {
        endStage(row.stage);
    }
}

// Tweezers: every hair under the probe is plucked at once, with a small burst.
void spa_screen_playarea::pluckHairs(const StageRow& row) {
    engine::Node* probe = node(row.probe);
    probe->setPosition(node(row.tool)->getPosition() + design(kTweezersProbe));
    if (!pinchFrames_) {
        pinchFrames_ = engine::act::frameList(
            {"Twizzer_use 2.png", "Twizzer_use 1.png", "Twizzer_use 2.png", "Twizzer_use 1.png"});
    }
    // One pinch while the tweezers are held: it runs for ever, so one started on every move
    // would pile up without end.
    if (!pinching_) {
        pinching_ = true;
        node(row.tool)->runAction(engine::act::repeatForever(
            engine::act::seq(engine::act::delay(kPinchWait),
                             engine::act::animate(pinchFrames_, kPinchFrameSeconds))));
    }
    for (int k = 0; k < kHairCount; ++k) {
        const SpaNode hair = nth(SpaNode::Hair1, k);
        if (!touching(row.probe, hair)) {
            continue;
        }
        showClosedEyes(true);
        stopSounds();
        node(hair)->setScale(0);
        // One burst at a time: a new one takes the place of the last, which would otherwise
        // stay (the scene keeps a pointer to it), one more with every move over a plucked spot.
        if (lastEyebrowBurst_ != nullptr) {
            lastEyebrowBurst_->removeFromParent();
            lastEyebrowBurst_ = nullptr;
        }
        if (auto burst = engine::ParticleSystem::create("eyebrow.plist")) {
            burst->setPosition(probe->getPosition());
            burst->setScale(factor_x, factor_y);
            // The scene keeps a pointer to it: it stays in the scene whatever its definition
            // says.
            burst->setAutoRemoveOnFinish(false);
            lastEyebrowBurst_ = add(std::move(burst), spa::kFaceZ);
        }
    }
    if (allScaled(SpaNode::Hair1, kHairCount, 0)) {
        endStage(row.stage);
    }
}

// Cucumbers: a held slice dropped on its own eye stays there; 3 s after both lie on the eyes
// the stage ends.
void spa_screen_playarea::placeCucumbers() {
    const StageRow& row = stageRow(kCucumberStage);
    const int first = toolIndexOf(row.tool);
    const int second = toolIndexOf(row.secondTool);
    const auto place = [this](int toolIndex, SpaNode tool, SpaNode eye) {
        showClosedEyes(true);
        useOf(toolIndex) = UseState::Finished;
        node(eye)->setVisible(true);
        node(tool)->stopAllActions();
        node(tool)->setPosition(design(spa::kParking));
    };
    if (useOf(first) == UseState::Held && touching(row.tool, SpaNode::EyeCucumber1)) {
        place(first, row.tool, SpaNode::EyeCucumber1);
        panelOf(kCucumberStage) = PanelState::FirstCucumberPlaced;
        pulse(SpaNode::PlateCucumber2, 0.9f, 1.1f);
    }
    if (useOf(second) == UseState::Held && touching(row.secondTool, SpaNode::EyeCucumber2)) {
        place(second, row.secondTool, SpaNode::EyeCucumber2);
    }
    if (useOf(first) == UseState::Finished && useOf(second) == UseState::Finished) {
        scheduleOnce(
            "cucumber_finish", [this](float dt) { cucumber_finish(dt); }, kCucumbersWait);
    }
}
