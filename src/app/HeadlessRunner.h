#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/GameApp.h"

namespace sk::game {

struct HeadlessOptions {
    int64_t frames = 600;
    float fps = 60;
    std::string dumpPath;
    std::string scriptPath;
    // Fixes every random choice of the run (shelf choice, VIP tips, ...).
    std::optional<uint64_t> seed;
    // Verifies the game's invariants after every frame (InvariantChecker.h);
    // the first breach is printed and the run ends with status 3.
    bool check = false;
    bool profile = false;  // print the frame profile when the run ends
    // The built-in player plays (Bot.h).
    bool bot = false;
    // Appends the money the save is about to hold before each commit (MoneyTrail.h).
    std::string moneyTrailPath;
};

// The status of a run stopped by a breached invariant.
constexpr int kCheckFailedStatus = 3;

// Runs the game without a window at a fixed frame time; writes the dump.
int RunHeadless(const AppOptions& app, const HeadlessOptions& run);

}  // namespace sk::game
