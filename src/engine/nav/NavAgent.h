#pragma once
// A figure that walks the navigation mesh. The agent is one member of the
// current NavWorld's crowd: it joins when it is enabled (at its object's
// position) and leaves when it is disabled or destroyed, so a pooled figure
// that is hidden takes no part and one shown again starts where it was put.
//
// Each frame, after the game's Update, the world steps the crowd and writes
// every agent's position back to its object (and, with UpdateRotation, turns
// the object toward where it walks at AngularSpeed). Moving the object by
// hand between frames puts the agent there too (as Warp does).
//
// The agent brakes so that it comes to rest StoppingDistance short of its
// destination along the path; a stopped agent (IsStopped) halts at once and
// keeps its path.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace sk {

class NavWorld;
class Transform;

// Where a transform's world pose comes from: its parent and the newest change
// up the parent's chain. Two reads with the same source and the same local
// values give the same world values, so those need not be worked out again
// to be compared.
struct NavPoseSource {
    const Transform* Parent = nullptr;
    uint64_t Stamp = 0;
    bool operator==(const NavPoseSource&) const = default;
    static NavPoseSource Of(const Transform& t);
};

class NavAgent : public Component {
public:
    float Speed = 3.5f;          // metres per second
    float Acceleration = 8.0f;   // metres per second squared
    float AngularSpeed = 120.0f; // degrees per second, for UpdateRotation
    float Radius = 0.5f;         // metres, kept from other agents
    float Height = 2.0f;
    float StoppingDistance = 0;  // metres short of the destination to stop at
    bool UpdateRotation = true;  // turn the object toward its velocity

    // Walks to the point of the mesh nearest `target`. False when there is no
    // mesh or nothing walkable near it; the agent then keeps its old path.
    bool SetDestination(const Vector3& target);
    // Where the agent is walking to (on the mesh), or where it stands when it
    // was never sent anywhere.
    Vector3 Destination() const;
    // Forgets the destination; the agent slows to a halt.
    void ResetPath();

    bool IsStopped() const { return m_Stopped; }
    void SetIsStopped(bool stopped);

    // The agent's position on the mesh after the last step (its object's
    // position, once written back).
    Vector3 NextPosition() const;
    // The object's world position (transform().Position()), without working
    // it out again while the object stands where the crowd last put it.
    Vector3 WorldPosition() const;
    // The next corner of the path: the point to face to look along the way
    // ahead. The destination when nothing is in between, the agent's own
    // position without a path.
    Vector3 SteeringTarget() const;
    // Length of the path still ahead: 0 without a destination, infinity while
    // the path is still searched or none was found.
    float RemainingDistance() const;
    // A path to the destination has been found (possibly only partway there).
    bool HasPath() const;
    // The path to a new destination is still being searched.
    bool PathPending() const;
    // Has a path, not pending, and within StoppingDistance (plus a hair) of its end.
    bool HasArrived() const;
    // The hair: how much farther than its stopping distance the crowd may
    // leave an agent it has braked to rest.
    static constexpr float kArrivalSlack = 0.05f;

    // Arrival at a goal, judged on the floor plane the agent walks: nearer
    // than `within`, or as near as the crowd brings it when it brakes to rest
    // (StoppingDistance plus the hair). A figure heading for a goal closer
    // than its stopping distance would otherwise never arrive.
    bool IsNear(const Vector3& goal, float within) const;
    // Seconds the agent has been walking to its destination without getting
    // any closer to it; 0 while it stands (stopped or without destination).
    float StalledTime() const { return m_StalledTime; }
    // Another member of the crowd stands against this one (no more than
    // `gap` metres between them) on the side of `goal`, nearer to it: the way
    // ahead is taken by others.
    static constexpr float kContactGap = 0.3f;
    bool IsBlockedToward(const Vector3& goal, float gap = kContactGap) const;
    // Distance on the floor plane (height ignored).
    static float FloorDistance(const Vector3& a, const Vector3& b);
    Vector3 Velocity() const;
    // Is in the crowd, standing on the mesh.
    bool IsOnNavMesh() const { return m_CrowdIndex >= 0; }

    // Puts the agent at the mesh point nearest `position` at once, keeping its
    // destination. False when nothing walkable is near.
    bool Warp(const Vector3& position);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const char* TypeName() const override { return "NavAgent"; }
    static void Reflect(FieldList<NavAgent>& f);

private:
    friend class NavWorld;
    NavWorld* m_World = nullptr;
    int m_WorldIndex = -1;  // slot in the world's agent list
    int m_CrowdIndex = -1;  // crowd agent, -1 while not in the crowd
    bool m_Stopped = false;
    bool m_HasDestination = false;
    Vector3 m_Destination{};
    Vector3 m_LastWritten{};  // position the world last gave the object
    Vector3 m_WrittenLocal{};  // its local position then, and where that was from
    NavPoseSource m_WrittenFrom;
    Vector3 m_LastCrowd{};    // the crowd member's position it was given from
    bool m_CrowdWritten = false;
    // The way the figure was last turned to face (as a direction on the
    // floor), the rotation given then (local, and where it was from), and
    // whether it had turned all the way.
    Vector3 m_TurnDir{};
    Quaternion m_TurnSetLocal{};
    NavPoseSource m_TurnFrom;
    bool m_TurnedFully = false;
    bool m_Written = false;
    bool m_JoinWarned = false;
    float m_StalledTime = 0;
    float m_NearestSoFar = -1;  // floor distance to the destination; -1 until measured
};

}  // namespace sk
