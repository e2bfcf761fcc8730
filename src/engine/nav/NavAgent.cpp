/*
 * Gives a game object path-following by way of a Detour crowd that NavWorld owns. A non-negative
 * m_CrowdIndex marks an agent that is in the crowd, and its position, velocity and path are then
 * read from the crowd's own record. Otherwise the methods fall back on the transform and the
 * stored destination. OnEnable registers the agent with the world, and OnDisable and OnDestroy
 * take it out.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/nav/NavWorld.h"

namespace sk {

namespace {

Vector3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

// These are the states in which the path search is still running; a failed target is not among
// them.
bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Corners asked for when the whole remaining path is measured.
constexpr int kMeasureCorners = 64;

// The crowd member of an agent that walks now, or null.
const dtCrowdAgent* Member(const NavWorld* world, int index) {
    if (!world || index < 0 || !world->Crowd()) return nullptr;
    return world->Crowd()->getAgent(index);
}

}  // namespace

bool NavAgent::SetDestination(const Vector3& target) {
    if (m_World && m_CrowdIndex >= 0) return m_World->RequestMove(*this, target);
    // Not walking yet (no mesh, or the agent joins at the next step): the
    // target is snapped and requested when it does.
    if (m_World && m_World->HasMesh()) {
        Vector3 onMesh;
        // A target with no mesh point near it is refused, and the earlier destination stays in
        // force.
        if (!m_World->FindNearest(target, onMesh)) return false;
        m_Destination = onMesh;
    } else {
        m_Destination = target;
    }
    m_HasDestination = true;
    return true;
}

Vector3 NavAgent::Destination() const { return m_HasDestination ? m_Destination : NextPosition(); }

void NavAgent::ResetPath() {
    m_HasDestination = false;
    if (m_World && m_CrowdIndex >= 0 && m_World->Crowd()) m_World->Crowd()->resetMoveTarget(m_CrowdIndex);
}

// Only stopping touches the crowd. Resuming just clears the flag; maxSpeed is not restored here.
void NavAgent::SetIsStopped(bool stopped) {
    m_Stopped = stopped;
    if (!stopped || !m_World || m_CrowdIndex < 0 || !m_World->Crowd()) return;
    // A halt is immediate: the crowd would otherwise brake over a few frames.
    if (dtCrowdAgent* ag = m_World->Crowd()->getEditableAgent(m_CrowdIndex)) {
        for (int i = 0; i < 3; ++i) ag->vel[i] = ag->nvel[i] = ag->dvel[i] = 0;
        // updateAgentParameters replaces the whole set, so the current values are copied and only
        // the speed changes.
        dtCrowdAgentParams p = ag->params;
        p.maxSpeed = 0;
        m_World->Crowd()->updateAgentParameters(m_CrowdIndex, &p);
    }
}

// The parent and its change stamp together reveal both a new parent and a change to the same one.
// A root object gives null and 0.
NavPoseSource NavPoseSource::Of(const Transform& t) {
    const Transform* p = t.Parent();
    return {p, p ? p->ChangeStamp() : 0};
}

Vector3 NavAgent::WorldPosition() const {
    const Transform& t = transform();
    // While neither the local position nor the parent has changed since the last write, the
    // written position is returned exactly, not recomputed through the parent. Any outside move
    // falls through to the transform.
    if (m_World && m_Written && t.LocalPosition() == m_WrittenLocal && NavPoseSource::Of(t) == m_WrittenFrom)
        return m_LastWritten;
    return t.Position();
}

Vector3 NavAgent::NextPosition() const {
    if (const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex)) return ToVec(ag->npos);
    return transform().Position();
}

Vector3 NavAgent::SteeringTarget() const {
    const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex);
    if (!ag) return transform().Position();
    // cornerVerts starts with the nearest corner. With no corners left, a valid target gives the
    // destination itself, and otherwise the agent's own position, which means no direction to
    // steer in.
    if (ag->ncorners > 0) return ToVec(ag->cornerVerts);
    return m_HasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID ? m_Destination : ToVec(ag->npos);
}

float NavAgent::RemainingDistance() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (!m_HasDestination) return 0;
    const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex);
    // Infinity while the path is pending or has failed keeps a distance check from passing too
    // early.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return inf;
    // The crowd keeps only the next few corners; measure the whole way.
    float verts[kMeasureCorners * 3];
    unsigned char flags[kMeasureCorners];
    dtPolyRef polys[kMeasureCorners];
    auto& corridor = const_cast<dtPathCorridor&>(ag->corridor);
    dtCrowd* crowd = m_World->Crowd();
    int n = corridor.findCorners(verts, flags, polys, kMeasureCorners,
                                 const_cast<dtNavMeshQuery*>(crowd->getNavMeshQuery()), crowd->getFilter(0));
    // The length is summed corner by corner: from (0,0,0) by (3,0,0) to (3,0,4) it is 3 + 4 = 7,
    // not the straight 5.
    float d = 0;
    Vector3 prev = ToVec(ag->npos);
    for (int i = 0; i < n; ++i) {
        Vector3 c = ToVec(&verts[i * 3]);
        d += Vector3::Distance(prev, c);
        prev = c;
    }
    // More corners than measured: the rest is at least the straight way.
    if (n == kMeasureCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) d += Vector3::Distance(prev, ToVec(ag->targetPos));
    return d;
}

bool NavAgent::HasPath() const {
    const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex);
    return m_HasDestination && ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavAgent::PathPending() const {
    if (!m_HasDestination) return false;
    const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex);
    // An agent that has a destination but has not joined the crowd counts as pending. After a
    // failed search both this and HasPath are false.
    return !ag || IsPending(ag->targetState);
}

bool NavAgent::HasArrived() const {
    // A negative stopping distance counts as 0. With 0.5 the agent has arrived once 0.55 or less
    // of the path remains.
    return HasPath() && RemainingDistance() <= std::max(0.0f, StoppingDistance) + 0.05f;
}

// Height is ignored: (0,0,0) and (3,10,4) are 5 apart.
float NavAgent::FloorDistance(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Measures straight across the floor from the transform, so it needs no path and no crowd. The
// second test accepts an agent that halted at its stopping distance even when `within` is smaller.
bool NavAgent::IsNear(const Vector3& goal, float within) const {
    float d = FloorDistance(transform().Position(), goal);
    return d < within || d <= std::max(0.0f, StoppingDistance) + kArrivalSlack;
}

// Blocked means that a touching neighbour stands nearer the goal. With radii of 0.5 and a gap of
// 0.1 contact reaches 1.1, so an agent 3 from the goal is blocked by one 1 away that is 2 from it.
// The strict comparison keeps two touching agents from blocking each other.
bool NavAgent::IsBlockedToward(const Vector3& goal, float gap) const {
    const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex);
    if (!ag) return false;
    dtCrowd* crowd = m_World->Crowd();
    Vector3 here = ToVec(ag->npos);
    float mine = FloorDistance(here, goal);
    for (int i = 0; i < ag->nneis; ++i) {
        const dtCrowdAgent* other = crowd->getAgent(ag->neis[i].idx);
        if (!other || !other->active) continue;
        Vector3 there = ToVec(other->npos);
        // Touching: no farther apart than the two radii and a little room.
        float contact = ag->params.radius + other->params.radius + gap;
        if (FloorDistance(here, there) <= contact && FloorDistance(there, goal) < mine) return true;
    }
    return false;
}

Vector3 NavAgent::Velocity() const {
    if (const dtCrowdAgent* ag = Member(m_World, m_CrowdIndex)) return ToVec(ag->vel);
    return {};
}

bool NavAgent::Warp(const Vector3& position) {
    // A crowd member is moved through the world, because the crowd holds its own position for it.
    // Outside the crowd the transform is set directly, snapped to the mesh if there is one; when
    // no mesh point is found nothing moves.
    if (m_World && m_CrowdIndex >= 0) return m_World->Relocate(*this, position);
    if (m_World && m_World->HasMesh()) {
        Vector3 onMesh;
        if (!m_World->FindNearest(position, onMesh, 5.0f)) return false;
        transform().SetPosition(onMesh);
        return true;
    }
    transform().SetPosition(position);
    return true;
}

void NavAgent::OnEnable() {
    // Without a world the agent stays unregistered and keeps answering from its transform.
    if (NavWorld* w = NavWorld::TryGet()) w->Register(this);
}

void NavAgent::OnDisable() {
    if (m_World) m_World->Unregister(this);
}

void NavAgent::OnDestroy() {
    if (m_World) m_World->Unregister(this);
}

// Only the tuning values are listed; running state such as the destination and the stopped flag is
// left out.
void NavAgent::Reflect(FieldList<NavAgent>& f) {
    f("Speed", &NavAgent::Speed)("Acceleration", &NavAgent::Acceleration)("AngularSpeed", &NavAgent::AngularSpeed)(
        "Radius", &NavAgent::Radius)("Height", &NavAgent::Height)("StoppingDistance", &NavAgent::StoppingDistance)(
        "UpdateRotation", &NavAgent::UpdateRotation);
}

}  // namespace sk
