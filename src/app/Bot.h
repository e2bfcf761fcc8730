#pragma once
// A built-in player: plays the store the way a sensible person would, through
// the same on-screen joystick (and, in the upgrade panel, the same buttons):
// fills the stack at the storage, stocks the emptiest shelf, stands at the
// desk while no cashier works there and customers wait, collects the desk and
// vending piles, walks into the cheapest affordable unlock zone or the
// upgrade panel and buys the best-value item, and walks into the exit once it
// is bought. Call BeforeFrame once before every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sk {
class NavWorld;
}

namespace sk::game {

class GameApp;
class ShoppingGame;
class CheckstandComponent;

class Bot {
public:
    void BeforeFrame(GameApp& app);
    // The same, for a store world run without the app; `now` is the game clock.
    void BeforeFrame(double now);

    // What the bot is doing now, for logs and the report.
    const std::string& Doing() const { return m_What; }

private:
    enum class Task { None, Fill, Stock, Serve, CollectDesk, CollectVending, Unlock, Upgrade, Exit, Idle };
    struct Goal {
        Task Kind = Task::None;
        Vector3 At{};
        float Within = 0.4f;
        int Index = -1;  // shelf, zone or machine of the task
        std::string What;
    };

    Goal Choose(ShoppingGame& world, double now);
    bool Done(ShoppingGame& world, double now);
    // Steers toward the goal along the walkable floor; true once there.
    bool Steer(ShoppingGame& world, double now);
    void InThePanel();
    // A way round the figures at the till to a free spot of its serving zone;
    // false when there is none (the floor's own path is taken then).
    bool RouteToTill(CheckstandComponent& desk, NavWorld& nav, const Vector3& here);

    Ref<ShoppingGame> m_World;
    Goal m_Goal;
    std::string m_What = "starting";
    double m_GoalStart = 0;
    bool m_Arrived = false;
    double m_ArrivedAt = 0;
    std::vector<Vector3> m_Path;
    size_t m_Corner = 0;
    double m_PathTime = -1;
    // The cheapest item seen in the upgrade panel at the last visit; none
    // before the first visit, a huge price when it had nothing left.
    std::optional<int64_t> m_CheapestUpgrade;
    double m_NextPanelVisit = 0;
    int m_FailedTasks = 0;
    // The walkable cells of the grid round the till, found once per level.
    std::vector<char> m_TillFloor;
    Vector3 m_TillFloorCentre{};
    double m_TillPlanTime = -1;
    bool m_TillRouted = false;
};

}  // namespace sk::game
