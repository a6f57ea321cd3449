/*
 * Plays the fifteen spa stages through the driver's touches, from tables of tap targets, tools and
 * places on the face. A stage is played by bringIn() and then work(), in that order, because
 * work() grabs the tool where the flight has left it. The drags share last_, which holdAt() and
 * moveTo() record so that lift() releases where the finger last was. playUpTo() chains whole
 * stages and checks that each one arms the next.
 */
#include "tests/spa/spa_fixture.h"

#include <array>

namespace {

using engine::Vec2;

// The tap target and the tool of every stage (None: any touch brings the tool in).
struct StagePlay {
    SpaNode tapTarget;
    SpaNode tool;
};

// Row order is stage order, counted from 1: stage 4 reads index 3, the strip. A stage outside 1 to
// 15 makes at() throw.
constexpr std::array<StagePlay, 15> kPlays{{
    {SpaNode::SoapButton1, SpaNode::Soap},
    {SpaNode::Shower1Button, SpaNode::Shower1},
    {SpaNode::Towel1Button, SpaNode::Towel1},
    {SpaNode::StripButton, SpaNode::Strip},
    {SpaNode::RemoverButton, SpaNode::Remover},
    {SpaNode::TweezersButton, SpaNode::Tweezers},
    {SpaNode::Mask1Button1, SpaNode::Mask1},
    {SpaNode::Shower2Button, SpaNode::Shower2},
    {SpaNode::Towel2Button, SpaNode::Towel2},
    {SpaNode::Mask2Button1, SpaNode::Mask2},
    {SpaNode::Shower3Button, SpaNode::Shower3},
    {SpaNode::Towel3Button, SpaNode::Towel3},
    {SpaNode::None, SpaNode::Cucumber1},
    {SpaNode::SteamerButton, SpaNode::Steamer},
    {SpaNode::Towel4Button, SpaNode::Towel4},
}};

constexpr std::array<Vec2, 6> kPimples{{{253.214f, 550.715f},
                                        {296.144f, 440.831f},
                                        {496.814f, 550.729f},
                                        {436.913f, 445.905f},
                                        {392.985f, 590.674f},
                                        {407.96f, 740.415f}}};
constexpr std::array<Vec2, 4> kHairs{
    {{302.134f, 688.71f}, {246.226f, 698.693f}, {501.806f, 699.692f}, {445.898f, 699.554f}}};
// Towel places that between them cover all ten drops.
constexpr std::array<Vec2, 4> kWipePath{{{350, 680}, {470, 680}, {470, 470}, {300, 470}}};

}  // namespace

void SpaFixture::SetUp() {
    ScreenFixture::SetUp();
    goTo("spa_screen_playarea");
    // A fatal failure in SetUp() keeps gtest from running the test body, whose helpers use spa()
    // without a null check.
    ASSERT_NE(spa(), nullptr);
}

void SpaFixture::hold(SpaNode tool, int id) {
    holdAt(at(tool), id);
}

// Runs no frame, so only the moves that follow count towards a stage's exact number of moves.
void SpaFixture::holdAt(Vec2 p, int id) {
    last_ = p;
    d().touchDown(id, p);
}

void SpaFixture::moveTo(Vec2 p, int id) {
    last_ = p;
    d().touchMove(id, p);
    d().frames(1);
}

// last_ is one point for all ids, so with two fingers down the release lands where either of them
// moved last.
void SpaFixture::lift(int id) {
    d().touchUp(id, last_);
    d().frames(1);
}

SpaNode SpaFixture::toolOf(int stage) {
    return kPlays.at(static_cast<size_t>(stage - 1)).tool;
}

void SpaFixture::bringIn(int stage) {
    const StagePlay& play = kPlays.at(static_cast<size_t>(stage - 1));
    if (play.tapTarget == SpaNode::None) {
        tapAt(kEmptySpot);
    } else {
        tapNode(play.tapTarget);
    }
    d().wait(1.1);
}

void SpaFixture::coat(SpaNode tool, int moves) {
    hold(tool);
    for (int i = 0; i < moves; ++i) {
        // Alternates between x 380 and 390, so the finger really moves each time and stays in
        // contact.
        moveTo(kOnFace + Vec2(static_cast<float>(i % 2) * 10, 0));
    }
}

void SpaFixture::wash(SpaNode tool, int moves) {
    hold(tool);
    for (int i = 0; i < moves; ++i) {
        if (i < kDropCount) {
            // Over each drop's centre first, so every drop grows.
            moveTo(node(nth(SpaNode::Drop1, i))->getPosition());
        } else {
            moveTo(kOnFace + Vec2(static_cast<float>(i % 2) * 10, 0));
        }
    }
}

void SpaFixture::wipeAll(SpaNode towel) {
    hold(towel);
    for (const Vec2 p : kWipePath) {
        moveTo(p);
    }
    // The stage ends on a move made after the last drop has shrunk, so the towel leaves the face,
    // waits out the shrinks and moves once more.
    moveTo(kOffFace);
    d().wait(0.6);
    moveTo(kOffFace);
}

void SpaFixture::steamUntilDone(int maxMoves) {
    hold(SpaNode::Steamer);
    // Stops at the move that arms stage 15. With one frame a move that is the 121st, two seconds
    // after the first, well inside the default 400.
    for (int i = 0; i < maxMoves && spa()->panelState(15) != PanelState::Armed; ++i) {
        moveTo(kOffFace + Vec2(static_cast<float>(i % 2) * 10, 0));
    }
}

Vec2 SpaFixture::fingerForPimple(int k) {
    // The finger goes beside the target because the tool's probe sits away from it: pimple 0 at
    // (253.214, 550.715) is reached from (293.214, 460.715).
    return kPimples.at(static_cast<size_t>(k)) + Vec2(40, -90);
}

Vec2 SpaFixture::fingerForHair(int k) {
    return kHairs.at(static_cast<size_t>(k)) + Vec2(80, 0);
}

void SpaFixture::work(int stage) {
    const SpaNode tool = toolOf(stage);
    switch (stage) {
        case 1:
        case 7:
        case 10:
            // The 120th contact move ends a coat, and the 103rd ends a wash, so fewer moves would
            // leave the stage open.
            coat(tool, 120);
            lift();
            break;
        case 2:
        case 8:
        case 11:
            wash(tool, 103);
            lift();
            break;
        case 3:
        case 9:
        case 12:
        case 15:
            wipeAll(tool);
            lift();
            break;
        case 4:
            hold(tool);
            moveTo(node(SpaNode::Blackheads)->getPosition());
            lift();
            d().wait(3.0);
            break;
        case 5:
            hold(tool);
            for (int k = 0; k < kPimpleCount; ++k) {
                moveTo(fingerForPimple(k));
            }
            moveTo(kOffFace);
            // The last pimple is still shrinking after half a second, and only a move after it has
            // gone ends the stage.
            d().wait(1.0);
            moveTo(kOffFace);
            lift();
            break;
        case 6:
            hold(tool);
            for (int k = 0; k < kHairCount; ++k) {
                moveTo(fingerForHair(k));
            }
            lift();
            break;
        case 13:
            hold(SpaNode::Cucumber1);
            moveTo(node(SpaNode::EyeCucumber1)->getPosition());
            lift();
            // bringIn() fetched only the first slice; this touch fetches the second, which needs
            // its own flight time.
            tapAt(kEmptySpot);
            d().wait(1.1);
            hold(SpaNode::Cucumber2);
            moveTo(node(SpaNode::EyeCucumber2)->getPosition());
            lift();
            d().wait(3.0);
            break;
        case 14:
            steamUntilDone();
            lift();
            break;
        default:
            ADD_FAILURE() << "no stage " << stage;
    }
}

void SpaFixture::playUpTo(int stage) {
    for (int s = 1; s < stage; ++s) {
        bringIn(s);
        work(s);
        settle();
        // A failure returns from this function only, and the calling test carries on.
        ASSERT_EQ(spa()->panelState(s + 1), PanelState::Armed) << "stage " << s << " did not end";
    }
}
