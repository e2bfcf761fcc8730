#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/GameApp.h"

namespace sk::game {

// Plays the game in a window; without a display says so and returns non-zero.
struct WindowOptions {
    int64_t frames = 0;          // 0: until the window is closed
    std::string screenshotPath;  // written after the last frame
    // Scripted play (see Script.h): the game then steps a fixed 1/60 s a
    // frame with the wall clock moving along, as a headless run does, so a
    // screenshot shows the same moment every time.
    std::string scriptPath;
    // The built-in player plays (a demo to watch).
    bool bot = false;
    // The seed of every random choice; none: a new one each time the game starts.
    std::optional<uint64_t> seed;
};
int RunWindow(const AppOptions& app, const WindowOptions& window = {});

}  // namespace sk::game
