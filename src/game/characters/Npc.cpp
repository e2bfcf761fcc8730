#include "game/characters/Npc.h"

#include "game/services/GameEntry.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {
constexpr float kStopFade = 0.1f;
constexpr float kWalkFade = 0.2f;
// A destination this close to the last one sent is the same walk; asking the
// agent again would only search the same path once more.
constexpr float kSameTarget = 0.01f;
}  // namespace

Animator* Npc::FindFigureAnimator(Transform& figure) {
    if (figure.ChildCount() == 0) return nullptr;
    Transform* first = figure.GetChild(0);
    if (first->ChildCount() == 0) return nullptr;
    return first->GetChild(0)->gameObject().GetComponent<Animator>();
}

sk::NavAgent& Npc::Agent() {
    if (!NavAgent) {
        sk::NavAgent* agent = GetComponent<sk::NavAgent>();
        if (!agent) agent = gameObject().AddComponent<sk::NavAgent>();
        NavAgent = agent;
    }
    return *NavAgent;
}

void Npc::StopAgent() {
    sk::NavAgent& agent = Agent();
    agent.SetIsStopped(true);
    Vector3 here = transform().Position();
    agent.SetDestination(here);
    m_WalkTarget = here;
    m_HasWalkTarget = true;
}

void Npc::Stop() {
    StopAgent();
    if (Animator* a = AnimationController.Get()) a->CrossFade(Capacity > 0 ? "Ani_NPCSRun1_1" : "Ani_NPCSRun2_1", kStopFade);
}

void Npc::RefreshAnimation() {
    if (Animator* a = AnimationController.Get()) a->CrossFade(Capacity > 0 ? "Ani_GukeRun1" : "Ani_GukeRun2", kWalkFade);
}

void Npc::Move() {
    Animator* a = AnimationController.Get();
    if (!a) return;
    a->CrossFade(Capacity > 0 ? "Ani_GukeRun1" : "Ani_GukeRun2", kWalkFade);
    if (IStoreContext* store = GameEntry::Store) {
        const StoreTuning t = store->Tuning();
        a->Speed = t.CustomerSpeed * t.CustomerAnimationSpeed;
    }
}

GameObject* Npc::AddBag() { return Bags.ShowNext(0.1f); }

void Npc::HideAllBags() { Bags.HideAll(); }

void Npc::WalkTo(const Vector3& point, bool face) {
    sk::NavAgent& agent = Agent();
    agent.SetIsStopped(false);
    if (!m_HasWalkTarget || Vector3::Distance(m_WalkTarget, point) > kSameTarget) {
        if (agent.SetDestination(point)) {
            m_WalkTarget = point;
            m_HasWalkTarget = true;
        }
    }
    if (!face) return;
    // Turn about the vertical only, toward the next corner of the way (as
    // LookAt does, from the position the agent knows without working it out).
    Vector3 here = agent.WorldPosition();
    Vector3 next = agent.SteeringTarget();
    next.y = here.y;
    if (Vector3::Distance(here, next) > 1e-3f) {
        const Vector3 d = next - here;
        if (d.SqrMagnitude() >= 1e-12f) transform().SetRotation(Quaternion::LookRotation(d));
    }
}

float Npc::DistanceTo(const Vector3& point) const { return Vector3::Distance(transform().Position(), point); }

bool Npc::HasArrived(const Vector3& goal, float within) {
    sk::NavAgent& agent = Agent();
    if (agent.IsNear(goal, within)) return true;
    if (agent.StalledTime() < BlockedWait) return false;
    if (sk::NavAgent::FloorDistance(transform().Position(), goal) > within + QueueReach) return false;
    // Against others at once; wedged between the crowd and a fixture's
    // corner, with others a step ahead, a little later. The crowd's steering
    // does not walk a figure into the backs of those standing ahead: it comes
    // to rest 1.0 to 1.2 m from their centres, too close to pass between them
    // yet not touching, so the back of a crowd at the till needs the wider
    // test or it walks on the spot for ever.
    return agent.IsBlockedToward(goal) || (agent.StalledTime() >= 3 * BlockedWait && agent.IsBlockedToward(goal, 1.0f));
}

}  // namespace sk::game
