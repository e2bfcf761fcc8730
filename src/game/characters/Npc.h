#pragma once
// What customers and shop assistants share: the figure's animation
// controller, the goods it carries and its bag slots, and the navigation
// agent that walks it.
#include <cstdint>
#include <vector>

#include "engine/scene3d/Animator.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/nav/NavAgent.h"
#include "game/store/BagSlots.h"

namespace sk::game {

class ShelfComponent;

class Npc : public EntityLogic {
public:
    Ref<Animator> AnimationController;
    int32_t Capacity = 0;  // goods carried now
    Ref<sk::NavAgent> NavAgent;
    Vector3 BornPosition{};
    Ref<ShelfComponent> TargetShelf;
    BagSlots Bags;  // carried-goods slots, hidden when empty

    // Stands still: the agent halts where it is and the stand animation of
    // the current load plays.
    virtual void Stop();
    virtual void RefreshAnimation();
    // The walk animation at the store's customer pace; destinations are the
    // states' business.
    virtual void Move();
    // Shows the first hidden slot at a tenth of its size; null when all are shown.
    GameObject* AddBag();

    // Walks toward `point` this frame; with `face` the figure also turns
    // toward the next corner of its path.
    void WalkTo(const Vector3& point, bool face);
    float DistanceTo(const Vector3& point) const;
    // Has come to `goal`, judged on the floor as the navigation does: nearer
    // than `within`, or as near as the crowd lets a figure braking to rest
    // come, or, after BlockedWait seconds without headway, held back by
    // others standing between it and a goal at most QueueReach beyond
    // `within` (the back of a crowd at the till is served all the same), or
    // after three times as long, with others a step ahead of it.
    bool HasArrived(const Vector3& goal, float within);
    static constexpr float BlockedWait = 1.0f;
    static constexpr float QueueReach = 3.0f;
    // The figure's agent, added on first use.
    sk::NavAgent& Agent();
    void HideAllBags();

    // The controller two levels down: on the first child of the first child.
    static Animator* FindFigureAnimator(Transform& figure);

protected:
    // Halts the agent on the spot.
    void StopAgent();

private:
    Vector3 m_WalkTarget{};
    bool m_HasWalkTarget = false;
};

}  // namespace sk::game
