#pragma once
// The spa activity: the princess's face layers, the five-page tool panel and the sixteen tool
// sprites, worked through fifteen fixed stages. One stage chain walks the stage tables
// (spa_stages.h): a tap brings a stage's tool in, moves drive its mechanism, the goal ends the
// stage and arms the next; after the last one the settings column opens.
#include <array>
#include <string>

#include "app/activity_screen.h"
#include "app/celebration.h"
#include "engine/actions.h"
#include "spa/spa_layout.h"
#include "spa/spa_nodes.h"
#include "spa/spa_stages.h"

namespace engine {
class LayerColor;
class Sprite;
}  // namespace engine

class spa_screen_playarea : public ActivityScreen {
public:
    spa_screen_playarea();
    bool init() override;

    // Builds the tool panel (the argument is not used).
    void TOOL_PANEL(float unused);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A cancelled touch releases the held tool as a lifted finger does.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Leaving with a tool's loop sound started (a tool held, the back key or the home button
    // pressed with another finger): the sound ends with the spa.
    void onExit() override;

    // The celebration: its sound and a star burst over the face.
    void complition_particle();
    // Ends an input pause.
    void settouchenable_true(float dt);
    // 3 s after the strip was first laid: the blackheads come off, stage 4 ends.
    void Blackheads_Remove(float dt);
    // 3 s after the second slice was placed: the slices come off, stage 13 ends.
    void cucumber_finish(float dt);

    // ---- state, for the player and tests -------------------------------------------------------
    engine::Node* node(SpaNode n) const { return nodes_.at(index(n)); }
    engine::Sprite* sprite(SpaNode n) const;
    engine::LayerColor* toolPanel() const { return toolPanel_; }
    PanelState panelState(int stage) const { return panel_.at(static_cast<size_t>(stage - 1)); }
    UseState useState(SpaNode tool) const;
    LoopSound loopSound() const { return loopSound_; }
    float pauseLength() const { return pauseLength_; }
    engine::Node* lastCelebration() const { return lastCelebration_; }
    engine::Node* lastEyebrowBurst() const { return lastEyebrowBurst_; }
    // The first stage whose panel state is still Armed, or 0 when none is.
    int armedStage() const;
    // The full size of a water drop: the mean of the design factors.
    float dropFullScale() const { return (factor_x + factor_y) / 2; }

private:
    // ---- building ------------------------------------------------------------------------------
    engine::Node* addRow(engine::Node* parent, const SpaNodeRow& row);
    // A design point or offset in window points.
    engine::Vec2 design(engine::Vec2 p) const { return {p.x * factor_x, p.y * factor_y}; }

    // ---- stage chain ---------------------------------------------------------------------------
    PanelState& panelOf(int stage) { return panel_.at(static_cast<size_t>(stage - 1)); }
    UseState& useOf(int toolIndex) { return use_.at(static_cast<size_t>(toolIndex)); }
    int toolIndexOf(SpaNode tool) const;
    void bringIn(const StageRow& row);
    void bringInCucumber(SpaNode tool, SpaNode plateCucumber, PanelState next);
    void release(int toolIndex);
    void runMechanism(const StageRow& row, int toolIndex);
    void endStage(int stage);
    void putAway(const StageRow& row, const StageEnding& end);
    void pauseFor(const StageEnding& end);
    void endActivity();
    void pulse(SpaNode n, float low, float high);
    void flyTo(SpaNode n, double seconds, engine::Vec2 to);
    void logStates() const;

    // ---- mechanisms ----------------------------------------------------------------------------
    void coat(const StageRow& row);
    void wash(const StageRow& row);
    void wipe(const StageRow& row);
    void steam(const StageRow& row);
    void layStrip(const StageRow& row, int toolIndex);
    void popPimples(const StageRow& row);
    void pluckHairs(const StageRow& row);
    void placeCucumbers();
    // Starts a looping tool sound while the loop-sound flag is armed.
    void startLoopSound(const char* file, bool stopOthersFirst);
    // Stops every sound effect (a tool's loop among them).
    void stopSounds();
    [[nodiscard]] bool touching(SpaNode a, SpaNode b) const;
    [[nodiscard]] bool allScaled(SpaNode first, int count, float scale) const;
    void showClosedEyes(bool shown);

    std::array<engine::Node*, kSpaNodeCount> nodes_{};
    std::array<PanelState, kStageCount> panel_{};
    std::array<UseState, kToolCount> use_{};
    LoopSound loopSound_ = LoopSound::Armed;
    float pauseLength_ = 0;
    // One sound and a star burst over the face, no log line; the stage ending pauses input.
    static constexpr std::array<CelebrationPair, 1> kCelebrationPair{
        {{.log = nullptr, .sound = "Particle_sound.mp3", .particle = "attrection_star.plist"}}};
    Celebration celebration_{*this, CelebrationValues{.inputPause = 0,
                                                      .drawOrder = spa::kFaceZ,
                                                      .pairs = kCelebrationPair,
                                                      .keepParticle = true}};
    engine::Node* lastCelebration_ = nullptr;
    engine::Node* lastEyebrowBurst_ = nullptr;
    bool steamGrowing_ = false;
    bool pinching_ = false;     // the tweezers' pinch animation runs
    bool loopPlaying_ = false;  // a tool's loop sound plays (started and not stopped since)
    engine::LayerColor* toolPanel_ = nullptr;
    engine::FrameList pinchFrames_;  // the tweezers' frames, made on the first pinch
};
