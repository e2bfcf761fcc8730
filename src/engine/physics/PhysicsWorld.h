#pragma once
// The physics of one engine: every collider that has woken, the trigger pass
// run once per fixed step, and the queries the game and the character
// controller ask.
//
// The trigger pass. Each step every trigger collider is tested against every
// solid collider and character controller of another object that takes part
// (trigger against trigger and solid against solid never report). A pair that
// starts to overlap reports OnTriggerEnter; on each later step that it still
// overlaps, OnTriggerStay; on the first step it no longer does, OnTriggerExit.
// A report goes to every component of both objects, disabled ones included:
// the trigger's object hears about the other collider, the other object about
// the trigger.
//
// When a collider stops taking part while it overlaps (disabled, its object
// deactivated), its pairs end at once, never report a stay again, and their
// exits are delivered at the start of the next step. An object asked to be
// destroyed takes no part from that moment: its exits come with the next
// step, or as the object goes at the end of the frame, while both objects
// are still whole. An object torn down after it was deactivated, or with its
// whole scene, hears nothing more itself; the other object still gets its
// exit unless it goes down with the same scene. Each pair ends exactly once.
// Hooks may disable, destroy, move or resize anything while reports are
// delivered: the pass works from a list made before delivery and checks each
// pair again before its report; a report that has started reaches all the
// components of both objects.
//
// The broad phase is a uniform grid over the floor (x and z), in two layers:
// colliders that stand still (walls, shelves, zones) are placed once and
// placed again only when their object moves or their shape changes; those
// that moved lately (walking figures) are looked at each step. A figure that
// did not move costs a glance; one that only walked is placed again from its
// new local position alone (the same shape to the bit as a full placement),
// and is moved between cells of the moving layer only when it changes cells.
// Each moving solid keeps the still triggers near it, gathered when it
// changes cells, and tests only those. A collider that has stood still for a
// second settles into the first layer again. A collider spanning very many
// cells is kept aside and tested against all others, so the cost follows the
// number of nearby pairs.
//
// The ground plane. A level's floor is level at height 0, so the world keeps
// a ground plane there that character controllers stand on even where no
// floor collider was placed. SetGroundPlane turns it off or moves it. It only
// affects character controllers; trigger volumes do not see it.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsGeometry.h"

namespace sk {

class Engine;
class GameObject;

class PhysicsWorld {
public:
    static constexpr float kDefaultCellSize = 4.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Steps this world once per fixed step of `engine` and makes it the
    // current world. Colliders that woke before it existed join it now.
    void AttachTo(Engine& engine);
    void Detach();
    static PhysicsWorld& Get();
    static PhysicsWorld* TryGet();

    // One physics step: the trigger pass. Attached worlds run it from the
    // engine's fixed steps; tests may call it directly.
    void Step();

    void SetGroundPlane(bool enabled, float height = 0);
    bool HasGroundPlane() const { return m_GroundPlane; }
    float GroundPlaneHeight() const { return m_GroundHeight; }

    // Edge of a broad-phase grid cell in metres.
    void SetCellSize(float metres);
    float CellSize() const { return m_CellSize; }

    // Colliders taking part whose shapes overlap the sphere now.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, bool includeTriggers = true);
    void OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, bool includeTriggers = true);

    // Solid colliders taking part that may meet `area`, leaving out those on
    // `ignore` and its descendants. Used by the character controller, which
    // then tests their shapes where they stand.
    void QuerySolids(const Bounds& area, const GameObject* ignore, std::vector<const Collider*>& out);

    // Trigger pairs overlapping as of the last step: (trigger, other).
    std::vector<std::pair<Collider*, Collider*>> Contacts() const;
    size_t ContactCount() const { return m_Pairs.size(); }
    size_t ColliderCount() const { return m_ColliderCount; }
    int64_t StepCount() const { return m_StepCount; }

    // Collider bookkeeping, called from the collider's hooks.
    void Register(Collider* c);
    void Unregister(Collider* c);
    void ColliderStarted(Collider* c);
    void ColliderStopped(Collider* c);
    void ColliderDestroyed(Collider* c);

private:
    enum class Report { Enter, Stay, Exit };

    struct Body {
        Collider* C;
        const GameObject* Owner;
        WorldShape Shape;
        Bounds Box;
        int32_t MinCx, MinCz, MaxCx, MaxCz;
        uint32_t Stamp;
        uint64_t Pose;  // the transform chain's change stamp the shape was made at
        ColliderShapeParams Params;
        // What the shape was made from, so that an object that only moved is
        // placed again from its new local position (see Collider::FrameParts).
        const GameObject* Parent;
        uint64_t ParentPose;  // the parent chain's change stamp
        Quaternion LocalRotation;
        Vector3 LocalScale;
        Quaternion Rotation;
        Vector3 AbsScale;
        Collider::FrameParts Frame;
        bool Trigger;
        bool Oversized;  // covers more cells than the grid writes per collider
    };
    struct Pair {
        Ref<Collider> Trigger;
        Ref<Collider> Other;
        int64_t Seen;
    };
    struct RefPair {
        Ref<Collider> Trigger;
        Ref<Collider> Other;
    };
    // A cell's Head: its first entry, or one of these.
    static constexpr int32_t kFreeCell = -1;     // the slot holds no cell
    static constexpr int32_t kEmptiedCell = -2;  // a cell that holds nobody now
    struct Cell {
        uint64_t Key;
        int32_t Head;
    };
    struct Entry {
        int32_t Body;
        int32_t Next;
    };
    struct Found {
        int32_t Trigger;
        int32_t Other;
    };
    static bool ByTriggerThenOther(const Found& a, const Found& b);
    std::vector<Found> m_Merged;  // kept between steps
    // One layer of the broad phase: an open-addressed table of cells, each a
    // list of the bodies it holds.
    struct Grid {
        std::vector<Cell> Cells;
        std::vector<int32_t> Used;
        std::vector<Entry> Entries;
        std::vector<int32_t> FreeEntries;
        std::vector<int32_t> Oversized;
    };
    struct Recell {
        int32_t Body;
        int32_t MinCx, MinCz, MaxCx, MaxCz;  // the cells it left
    };

    static uint64_t PairKey(const Collider* trigger, const Collider* other) {
        return (uint64_t(trigger->SlotIndex()) << 32) | other->SlotIndex();
    }
    static uint64_t CellKey(int32_t cx, int32_t cz) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cz); }

    void AdoptAwakeColliders(Engine& engine);
    void CompactColliders();
    void RefreshBodies();
    void RebuildBodies();
    // `hasCells`: the body holds the cells of an earlier placement.
    bool PlaceBody(Body& b, Collider* c, bool hasCells);
    // Places a body whose object only changed its own local position.
    bool MoveBody(Body& b, Collider* c);
    bool PlaceCells(Body& b, bool hasCells);
    void GatherCandidates();
    void GatherCandidatesOf(int32_t body);
    void EnsureBodies();
    void BuildGrid(Grid& grid, bool moving);
    static void InsertEntry(Grid& grid, int32_t cx, int32_t cz, int32_t body);
    static int32_t FindCell(const Grid& grid, uint64_t key);
    // The slot of the cell, taken for it when it has none yet.
    static int32_t CellSlot(Grid& grid, uint64_t key);
    static void InsertSorted(Grid& grid, int32_t cx, int32_t cz, int32_t body);
    static void RemoveEntry(Grid& grid, int32_t cx, int32_t cz, int32_t body);
    void FindPairs();
    void TestPair(int32_t trigger, int32_t other, std::vector<Found>& out);
    void ProbeGrid(int32_t trigger, const Grid& grid, std::vector<Found>& out);
    template <class Fn>
    void ForEachBodyNear(const Bounds& area, Fn&& fn);

    void AddPair(Collider* trigger, Collider* other);
    void RemovePair(std::unordered_map<uint64_t, Pair>::iterator it);
    // Ends every pair of `c`: out of the table into `out`.
    void EndPairsOf(Collider* c, std::vector<RefPair>& out);
    void DeliverPendingExits();
    void Deliver(Report r, Collider& trigger, Collider& other);
    void SendToObject(GameObject& go, Report r, const Ref<Collider>& other);

    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;

    std::vector<Collider*> m_Colliders;  // registration order; null where one left
    size_t m_ColliderCount = 0;
    bool m_HasHoles = false;

    std::vector<Body> m_Bodies;
    bool m_BodiesDirty = true;
    bool m_HasBrokenColliders = false;  // some were left out for a broken transform
    int64_t m_BodiesFrame = -1;
    uint32_t m_QueryStamp = 0;

    float m_CellSize = kDefaultCellSize;
    Grid m_Still, m_Moving;
    std::vector<int32_t> m_TriggerBodies, m_SolidBodies;
    std::vector<Found> m_Found;
    std::vector<Found> m_StillFound;  // pairs within the still layer, as of its last build
    bool m_StillPairsDirty = true;
    // The moving layer is built again only when a moving body changed cells
    // or the layers changed; so are the moving solids' candidate triggers.
    bool m_MovingGridDirty = true;
    std::vector<int32_t> m_MovingSolids, m_MovingTriggers;
    // Per body: a moving solid's still triggers whose cells meet its own.
    std::vector<std::vector<int32_t>> m_Candidates;
    std::vector<Recell> m_Recelled;  // moving bodies that changed cells this step

    std::unordered_map<uint64_t, Pair> m_Pairs;
    std::vector<RefPair> m_PendingExits;
    std::vector<RefPair> m_Enters;
    // A pair going on, and where the table keeps it: valid while no pair
    // has been taken out of the table since (adding one moves none).
    struct Stay {
        uint64_t Key;
        Pair* Kept;
    };
    std::vector<Stay> m_Stays;
    std::vector<uint64_t> m_Exits;
    uint64_t m_PairRemovals = 0;  // pairs taken out of the table so far
    std::vector<std::vector<Ref<Component>>> m_Receivers;  // one list per nesting depth
    int m_DeliveryDepth = 0;
    bool m_InStep = false;
    int64_t m_StepCount = 0;

    bool m_GroundPlane = true;
    float m_GroundHeight = 0;
};

}  // namespace sk
