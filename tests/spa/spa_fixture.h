#pragma once
// A fresh spa scene per test, driven through the player's driver with real touches, and the
// moves that work each stage to its goal.
#include <string>

#include "engine/director.h"
#include "engine/geometry.h"
#include "spa/spa_nodes.h"
#include "spa/spa_screen_playarea.h"
#include "tests/screens/screen_fixture.h"

class SpaFixture : public ScreenFixture {
protected:
    void SetUp() override;

    spa_screen_playarea* spa() const { return screen<spa_screen_playarea>(); }
    engine::Node* node(SpaNode n) const { return spa()->node(n); }
    // Centre of the node's box on the screen.
    engine::Vec2 at(SpaNode n) const { return centreOf(*node(n)); }
    float scale(SpaNode n) const { return node(n)->getScaleX(); }
    int opacity(SpaNode n) const { return node(n)->getOpacity(); }
    static bool inputOn() {
        return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }

    // ---- touches ---------------------------------------------------------------------------
    void tapAt(engine::Vec2 p) { d().tap(p); }
    void tapNode(SpaNode n) { d().tap(at(n)); }
    void hold(SpaNode tool, int id = 0);
    void holdAt(engine::Vec2 p, int id = 0);
    // One move and one frame.
    void moveTo(engine::Vec2 p, int id = 0);
    void lift(int id = 0);

    // ---- stages ----------------------------------------------------------------------------
    // The stage's tool (the first cucumber for the cucumber stage).
    static SpaNode toolOf(int stage);
    // Taps the stage's tap target (any touch for the cucumbers) and waits for the flight.
    void bringIn(int stage);
    // Works the stage's brought-in tool until its goal is reached (for the strip and the
    // cucumbers: until their wait has run out), and lifts the finger.
    void work(int stage);
    // Brings in and works stages 1 to stage - 1, waiting out every pause and scroll.
    void playUpTo(int stage);
    // The stage's goal has been reached (the next stage is armed or past that).
    bool stageOver(int stage) const {
        return stage < 15 ? spa()->panelState(stage + 1) != PanelState::Ahead
                          : spa()->useState(SpaNode::Towel4) == UseState::Finished;
    }
    // Long enough for any pause and panel scroll to be over.
    void settle() { d().wait(1.6); }

    // The moves of each mechanism.
    void coat(SpaNode tool, int moves);
    void wash(SpaNode tool, int moves);
    void wipeAll(SpaNode towel);
    void steamUntilDone(int maxMoves = 400);
    // The probe places of each pimple and hair: where the finger goes.
    static engine::Vec2 fingerForPimple(int k);
    static engine::Vec2 fingerForHair(int k);

    // A point on the face layers where every probe is in contact with them.
    static constexpr engine::Vec2 kOnFace{380, 580};
    // A point away from every face part.
    static constexpr engine::Vec2 kOffFace{650, 300};
    // A touch that lands on no button and no tool.
    static constexpr engine::Vec2 kEmptySpot{384, 900};

private:
    engine::Vec2 last_;
};
