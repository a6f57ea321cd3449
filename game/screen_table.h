#pragma once
// The game's screen table: one row per screen class, every screen of the game linked in. A new
// screen adds one row in game/screen_table.cpp. The lookups over it (by class name, by factory,
// the list of classes) are declared with the row type in app/screen_row.h, so that the screens
// find one another by name without including each other.
#include "app/screen_row.h"
