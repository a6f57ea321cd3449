#pragma once
// Floating bubbles: every interval a bubble starts below the screen, rises for 10 s while it
// pulses, and pops (sound, two-frame animation, parked off screen) when a touch begins on it.
// The activity selection and the dress-up scene use it with their own bubble kinds.
//
// Bounded for any time on screen: the bubbles live in a fixed ring of kRingSize nodes. Bubble n
// (n counts up from 1 for as long as the screen lives and is the bubble's tag) uses ring slot
// (n - 1) mod kRingSize. A slot is taken over only kRingSize bubbles later, 12 s after its
// bubble was made, when that bubble's 10 s rise (or its pop and park) is long over; taking it
// over stops the node's actions and gives it the new bubble's image, place, scale, opacity 250
// and tag. The pop looks the newest kRingSize bubbles up by tag, newest first: every bubble that
// could still be on the screen, so a touch costs at most kRingSize tests and the node and action
// counts stay fixed however long the screen is shown.
//
// A pop stops nothing: the rise and the pulse go on. The park move, a later moveTo, takes the
// bubble over from its rise, so it stays on (2000, 2000) while the rise runs out.
#include <array>
#include <string>

#include "app/design_space.h"
#include "engine/actions.h"
#include "engine/geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

struct BubbleKind {
    engine::Vec2 start;  // window point below the screen
    engine::Vec2 rise;   // offset from the layer's position, reached in the rise time
    float pulse;         // absolute scale of the pulse
    double halfPeriod;   // seconds of each pulse half
};

struct BubbleSettings {
    std::array<BubbleKind, 5> kinds;  // chosen by random mod 5
    double interval;                  // seconds between two bubbles
    int drawOrder;
};

extern const BubbleSettings kActivitySelectionBubbles;
extern const BubbleSettings kDressupBubbles;

class FloatingBubbles {
public:
    static constexpr int kRingSize = 24;
    static constexpr unsigned char kPoppableOpacity = 250;
    static constexpr double kRiseSeconds = 10.0;
    static constexpr const char* kImage = "bubble.png";
    static constexpr const char* kPopSound = "Bubble_pop.mp3";
    static constexpr double kPopFrameSeconds = 0.05;
    static constexpr double kParkDelay = 0.1;
    static constexpr double kParkSeconds = 0.1;
    static constexpr engine::Vec2 kParkPoint = gs::kParkingPoint;

    // Bubbles become children of `layer` (not owned: the scene graph owns the nodes).
    FloatingBubbles(engine::Node* layer, const BubbleSettings& settings, float factorX,
                    float factorY);

    // One new bubble (the screens' tag_genarate).
    void make();
    // Pops every bubble whose box contains `point` (layer coordinates), newest first; returns
    // how many popped.
    int pop(engine::Vec2 point);

    // Bubbles made so far; bubble n has tag n.
    int count() const { return count_; }
    // Number of the bubble last hit by a touch (0 when none).
    int lastPopped() const { return last_popped_; }
    // The node showing bubble n, or null when it was never made or its slot was taken over.
    engine::Sprite* bubble(int n) const;
    // Kind (0 to 4) of bubble n; -1 when bubble(n) is null.
    int kindOf(int n) const;
    // Bubble nodes in the layer (at most kRingSize).
    int nodeCount() const;

private:
    struct Slot {
        engine::Sprite* sprite = nullptr;
        int number = 0;
        int kind = 0;
    };
    Slot* slotOf(int n);
    const Slot* slotOf(int n) const;
    void startRiseAndPulse(engine::Sprite* sprite, const BubbleKind& kind);
    void startPulse(engine::Sprite* sprite, const BubbleKind& kind);

    engine::Node* layer_;
    const BubbleSettings& settings_;
    float factor_x_, factor_y_;
    int count_ = 0;
    int last_popped_ = 0;
    std::array<Slot, kRingSize> ring_{};
    engine::FrameList popFrames_;  // made once: a pop allocates nothing for its frames
};
