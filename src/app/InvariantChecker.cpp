/*
 * Runs a list of checks against the game after a frame and turns the first breach into one line of
 * text. The checks run in the order they were added and keep their own memory between frames.
 */
#include "app/InvariantChecker.h"

#include <fmt/format.h>

#include "app/StoreInvariants.h"

namespace sk::game {

void InvariantChecker::Add(std::unique_ptr<Invariant> check) {
    if (check) m_Checks.push_back(std::move(check));
}

void InvariantChecker::AddStandardChecks() {
    Add(std::make_unique<StateTimeInvariant>());
    Add(std::make_unique<MoneyFlowInvariant>());
    Add(std::make_unique<FiguresOnTheFloorInvariant>());
    Add(std::make_unique<BoundedCountsInvariant>());
    Add(std::make_unique<MoneyLedgerInvariant>());
}

// Stops at the first breach, so the checks after it do not see that frame.
std::optional<std::string> InvariantChecker::AfterFrame(GameApp* app, int64_t frame, double gameTime) {
    CheckFrame at{app, frame, gameTime};
    for (auto& check : m_Checks)
        if (auto breach = check->Check(at)) return Describe(check->Name(), *breach, frame, gameTime);
    return std::nullopt;
}

// An empty state or a missing position is left out without a gap. With both, a line reads "check
// money-flow failed on frame 120 (2.00 s): player in Idle at (1.000, 0.000, 2.500): " and then the
// sentence.
std::string InvariantChecker::Describe(const char* check, const Breach& b, int64_t frame, double gameTime) {
    std::string where = b.Position ? fmt::format(" at ({:.3f}, {:.3f}, {:.3f})", b.Position->x, b.Position->y, b.Position->z) : "";
    std::string state = b.State.empty() ? "" : " in " + b.State;
    return fmt::format("check {} failed on frame {} ({:.2f} s): {}{}{}: {}", check, frame, gameTime, b.Entity, state, where,
                       b.What);
}

}  // namespace sk::game
