#pragma once
// The run-time half of navigation: the baked mesh, a query object for the
// game's questions, and the crowd that walks every NavAgent. Stepped once a
// frame in the Update phase, after the components' Update, so destinations
// set this frame are walked this frame:
//   1. agents that joined since the last step enter the crowd where their
//      objects stand; objects moved by hand take their agents along;
//   2. each agent's speed is capped so it brakes to rest StoppingDistance
//      before its destination (0 while it is stopped);
//   3. the crowd moves everyone (paths, avoidance, separation);
//   4. positions (and rotations) go back to the objects.
//
// Detail. A store packed with people would spend most of a frame on careful
// avoidance that nobody can make out in the throng. When the game has named a
// focus (where the player stands), the DetailAgents agents nearest it walk
// with full care; the others of a larger crowd only keep apart from those
// right beside them (no avoidance search), look for shortcuts along their path
// every eighth step instead of every step and skip the path's topology checks.
// A crowd no larger than DetailAgents, which is every normal store, walks
// exactly as it always did; the cost of the full care stays the same however
// many people come.
//
// The mesh. The game may Bake whenever a level has loaded. With AutoBake on,
// the world also bakes the loaded scenes by itself when an agent needs a mesh
// and the set of loaded scenes has changed since the last bake, so a level
// load is enough to get a fitting mesh. A new mesh puts every agent back into
// a fresh crowd at its object's position, keeping its destination.
//
// With a MeshCache, a bake first looks for the mesh baked from the same
// triangles and settings on an earlier run (named after the loaded scenes)
// and bakes only when there is none, or it is stale or damaged, storing the
// new one. A stored mesh is byte for byte the mesh the bake makes.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"

class dtCrowd;
struct dtCrowdAgent;
class dtNavMeshQuery;
class dtQueryFilter;

namespace sk {

class Engine;
class NavAgent;
class Scene;

class NavWorld {
public:
    static constexpr int kDefaultMaxAgents = 1024;
    // Radius of the largest agent the crowd plans for (metres).
    static constexpr float kMaxAgentRadius = 0.5f;

    explicit NavWorld(int maxAgents = kDefaultMaxAgents);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Steps this world once a frame of `engine` and makes it the current
    // world; agents enabled before it existed join it now.
    void AttachTo(Engine& engine);
    void Detach();
    static NavWorld& Get();
    static NavWorld* TryGet();

    // Replaces the mesh by a bake of `input`. On failure the old mesh stays
    // and `error` says why.
    bool Bake(const NavBuildInput& input, const NavBuildSettings& settings, std::string* error = nullptr);
    bool Bake(const NavBuildInput& input, std::string* error = nullptr) { return Bake(input, BakeSettings, error); }
    // Bakes the floor and obstacles of every scene of the attached engine.
    bool BakeLoadedScenes(std::string* error = nullptr);
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    // Drops the mesh; agents leave the crowd until the next bake.
    void Clear();
    bool HasMesh() const { return m_Mesh != nullptr; }
    const NavMesh* Mesh() const { return m_Mesh.get(); }

    bool AutoBake = true;
    // The automatic bake on a worker thread: the frame that notices new
    // scenes only gathers their shapes, and agents wait off the mesh until it
    // is ready a few frames later, so a level load has no long frame. Off by
    // default, so that headless runs and tests stay the same frame for frame;
    // the windowed game turns it on. The mesh is the one the frame's own bake
    // would have made.
    bool BakeInBackground = false;
    // Meshes kept between runs; without folders every bake bakes.
    NavMeshCache MeshCache;
    // Whether the mesh now in use came from the cache rather than a bake.
    bool MeshFromCache() const { return m_MeshFromCache; }
    bool BakePending() const { return m_PendingBake != nullptr; }
    NavBuildSettings BakeSettings;
    // What the automatic bake calls floor and leaves out; the game sets it.
    NavBakeFilter BakeFilter;

    // Where the player is, for the detail of far agents (see above).
    void SetDetailFocus(const Vector3& point) {
        m_Focus = point;
        m_HasFocus = true;
    }
    void ClearDetailFocus() { m_HasFocus = false; }
    int DetailAgents = 64;
    // Agents that walked with the coarse detail in the last step.
    int CoarseAgentCount() const { return m_CoarseAgents; }

    // One navigation step of `dt` seconds (the attached engine's frame time).
    void Step(float dt);

    // The nearest mesh point within `searchRadius` metres across the floor.
    bool FindNearest(const Vector3& point, Vector3& onMesh, float searchRadius = 50.0f) const;
    // Walks straight along the mesh from `from` toward `to`; true when an
    // edge of the walkable area blocks the way, with the place it does in `hit`.
    bool Raycast(const Vector3& from, const Vector3& to, Vector3* hit = nullptr) const;
    // Length of the shortest walk between the mesh points nearest the two
    // positions; negative when `to` cannot be reached.
    float PathLength(const Vector3& from, const Vector3& to) const;
    // The corners of the shortest walk between the mesh points nearest the
    // two positions, the last one the end; empty when `to` cannot be reached.
    std::vector<Vector3> StraightPath(const Vector3& from, const Vector3& to) const;

    int MaxAgents() const { return m_MaxAgents; }
    // Agents enabled now, and those of them walking in the crowd.
    int RegisteredAgentCount() const { return static_cast<int>(m_Agents.size()); }
    int CrowdAgentCount() const;

    // Agent bookkeeping, called from the agent's hooks.
    void Register(NavAgent* agent);
    void Unregister(NavAgent* agent);

    // The crowd, for the agents' read-only questions (null without a mesh).
    dtCrowd* Crowd() const { return m_Crowd; }
    const dtQueryFilter& Filter() const;
    // Places an agent's crowd member at `position` (snapped to the mesh).
    bool Relocate(NavAgent& agent, const Vector3& position);
    // Sends an agent's crowd member to `target` (snapped); false when nothing is near.
    bool RequestMove(NavAgent& agent, const Vector3& target);

private:
    // The corners of the shortest walk between the mesh points nearest the two
    // positions, written to `pts` (room for 256 corners); their count,
    // or -1 when `to` cannot be reached.
    int StraightCorners(const Vector3& from, const Vector3& to, float* pts) const;
    using SceneSignature = std::vector<std::pair<const Scene*, std::string>>;
    SceneSignature CurrentScenes() const;
    bool ScenesChanged() const;
    void RebuildCrowd();
    bool Join(NavAgent& agent);
    void Leave(NavAgent& agent);
    void PushParameters(NavAgent& agent, bool coarse);
    // Nobody else of the crowd stands near enough to need steering round.
    bool Alone(const dtCrowdAgent& ag) const;
    // The crowd's members in its own order (that of its grid) as of its last
    // step, and those who joined since.
    std::vector<dtCrowdAgent*> m_Active;
    std::vector<const dtCrowdAgent*> m_Joined;
    void WriteBack(NavAgent& agent, float dt);
    // The agent's object is where the last write-back (or its joining) left it.
    static bool StandsWhereWritten(const NavAgent& agent);
    void AdoptEnabledAgents(Engine& engine);
    // The bake of `input`, or the stored mesh of it when the cache has one.
    std::unique_ptr<NavMesh> BakeOrLoad(const NavBuildInput& input, const NavBuildSettings& settings,
                                        std::string* error);
    // What the loaded scenes' mesh is stored under.
    std::string CacheName() const;
    bool m_MeshFromCache = false;
    bool m_StoreWarned = false;
    struct PendingBake;
    void StartBackgroundBake();
    // Takes the worker's mesh when it is ready (or, with `wait`, once it is).
    void FinishBackgroundBake(bool wait);
    void DropBackgroundBake();
    std::unique_ptr<PendingBake> m_PendingBake;

    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
    int m_MaxAgents;
    // Room in the crowd now: it starts small, since the crowd's step walks
    // every slot, and grows (a fresh crowd) when more agents want in.
    int m_Capacity;

    std::unique_ptr<NavMesh> m_Mesh;
    dtNavMeshQuery* m_Query = nullptr;
    dtCrowd* m_Crowd = nullptr;
    std::unique_ptr<dtQueryFilter> m_Filter;

    std::vector<NavAgent*> m_Agents;
    SceneSignature m_BakedScenes;
    bool m_BakedOnce = false;

    Vector3 m_Focus{};
    bool m_HasFocus = false;
    int m_CoarseAgents = 0;
    std::vector<std::pair<float, NavAgent*>> m_ByDistance;  // kept between steps
    int64_t m_StepCount = 0;
};

}  // namespace sk
