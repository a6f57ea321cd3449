#pragma once
// What a movie shows on top of the game's frame, since it carries no sound and no finger: a
// caption at the bottom for each sound while it plays (its file name), and a dot where each
// finger touches, fading out after it lifts. Fed the trace's events as they happen; its clock
// is the movie's.
#include <cairo.h>

#include <string>
#include <vector>

#include "player/event.h"

namespace player {

// How long an effect's caption stays (effects carry no length; a looping one stays until the
// effects are stopped).
inline constexpr double kEffectCaptionSeconds = 1.5;
// How long a dot takes to fade after the finger lifts.
inline constexpr double kTouchFadeSeconds = 0.4;
// The most captions shown at once (the newest).
inline constexpr size_t kMaxCaptions = 4;

class MovieOverlay {
public:
    // An event of the trace at movie time `now` (seconds). Sounds, touches and a restart of the
    // game count; other events change nothing.
    void see(const Event& e, double now);
    // Draws what is to be seen at `now` onto a frame of the game's design space scaled by
    // `scale` (y down).
    void draw(cairo_t* cr, double scale, double now);

    struct Caption {
        std::string text;
        double start = 0;
        bool music = false;
        bool loop = false;
    };
    struct Dot {
        int64_t id = 0;
        double x = 0, y = 0;  // engine points
        bool down = true;
        double liftedAt = 0;
    };
    // The captions and dots that show at `now` (drops those that have ended).
    const std::vector<Caption>& captions(double now);
    const std::vector<Dot>& dots(double now);

private:
    void sound(const Event& e, double now, bool music);
    void touch(const Event& e, double now);

    std::vector<Caption> captions_;  // oldest first
    std::vector<Dot> dots_;
    std::string pausedMusic_;
};

}  // namespace player
