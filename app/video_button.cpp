/*
 * Both entry points end in the same press; tapVideoButton only puts a hit test before it, and a
 * miss leaves sound, video and input untouched.
 */
#include "app/video_button.h"

#include "app/admob_helper.h"
#include "app/screen.h"
#include "app/sound_effect.h"
#include "engine/geometry.h"
#include "engine/node.h"

void pressVideoButton(Screen& screen) {
    playScreenEffect("click.mp3");
    AdmobHelper::showVideo();
    screen.pauseInput(kVideoPauseSeconds);
}

bool tapVideoButton(Screen& screen, const engine::Node& button, engine::Vec2 point) {
    if (!button.getBoundingBox().containsPoint(point)) {
        return false;
    }
    pressVideoButton(screen);
    return true;
}
