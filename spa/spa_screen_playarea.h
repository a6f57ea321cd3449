#pragma once
// The spa activity: the background, the princess and the settings overlay on the activity frame
// (back key to the activity selection, banner chain).
#include "app/activity_screen.h"

class spa_screen_playarea : public ActivityScreen {
public:
    bool init() override;
};
