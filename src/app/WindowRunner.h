#pragma once
#include "app/GameApp.h"

namespace sk::game {

// Plays the game in a window; without a display says so and returns non-zero.
int RunWindow(const AppOptions& app);

}  // namespace sk::game
