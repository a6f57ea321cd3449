#pragma once
// The dress-up activity: the background, the princess, the floating bubbles, the more-games
// request and the settings overlay on the activity frame (back key to the activity selection,
// banner chain).
#include <optional>

#include "app/activity_screen.h"
#include "dressup/floating_bubbles.h"

class Dressup_playarea : public ActivityScreen {
public:
    bool init() override;

    // Asks the host for its more-games page.
    void moreapps(float dt);
    // Every 0.5 s: one more bubble.
    void tag_genarate(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    const FloatingBubbles& bubbles() const { return *bubbles_; }

private:
    std::optional<FloatingBubbles> bubbles_;
};
