#pragma once
// The game's invariants, checked after every frame of a headless run with
// --check. The first breach is reported with the frame, the entity, its
// state and its position, and the run ends with a non-zero status.
//
// Adding a check: derive from Invariant, look at the game in Check() (it
// runs once after each frame; keep what it must remember between frames in
// its own members) and return a Breach when something is wrong; then add
// one line for it to InvariantChecker::AddStandardChecks() in
// InvariantChecker.cpp. StoreInvariants.h holds the store's own checks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace sk::game {

class GameApp;

// What went wrong, about whom.
struct Breach {
    std::string Entity;    // "customer -12", "assistant -2", "player", "store"
    std::string State;     // the entity's state when it has one
    std::optional<Vector3> Position;
    std::string What;      // one sentence
};

// The moment a check looks at.
struct CheckFrame {
    GameApp* App;     // null when a test world runs the game
    int64_t Frame;    // frames stepped so far, this one included
    double GameTime;  // seconds of game time
};

class Invariant {
public:
    virtual ~Invariant() = default;
    // A short name: "state-time", "money-flow", ...
    virtual const char* Name() const = 0;
    virtual std::optional<Breach> Check(const CheckFrame& frame) = 0;
};

class InvariantChecker {
public:
    void Add(std::unique_ptr<Invariant> check);
    // Every check the game has (see StoreInvariants.h).
    void AddStandardChecks();
    size_t Count() const { return m_Checks.size(); }

    // Runs every check; the first breach found, as one line of text.
    std::optional<std::string> AfterFrame(GameApp* app, int64_t frame, double gameTime);

    static std::string Describe(const char* check, const Breach& b, int64_t frame, double gameTime);

private:
    std::vector<std::unique_ptr<Invariant>> m_Checks;
};

}  // namespace sk::game
