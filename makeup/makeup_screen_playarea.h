#pragma once
// The makeup activity: the background, the princess and the settings overlay on the activity
// frame (back key to the activity selection, banner chain).
#include "app/activity_screen.h"

class Makeup_screen_playarea : public ActivityScreen {
public:
    bool init() override;
};
