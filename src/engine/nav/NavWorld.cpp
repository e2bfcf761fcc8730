#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourProximityGrid.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"

namespace sk {

namespace {

NavWorld* g_CurrentWorld = nullptr;

constexpr int kQueryNodes = 2048;
// Crowd slots at first; a store's usual crowd fits.
constexpr int kInitialCrowd = 64;
constexpr int kMaxPathPolys = 256;
// A hand-moved object is told apart from float noise in the write-back.
constexpr float kTeleportDistance = 1e-3f;
// Below this speed a figure keeps its facing.
constexpr float kTurnMinSpeed = 0.05f;
// Cosine of the turn (a tenth of a degree) a walking figure's facing may lag
// its way before it is turned again.
constexpr float kSameWay = 0.9999985f;
// Coming this much nearer the destination counts as headway.
constexpr float kHeadway = 0.05f;

// How far an agent looks for others to avoid. The crowd takes the first 32
// agents it finds in that square and keeps the nearest six, so a wide range in
// a dense crowd can miss the agent right next to it.
float CollisionRange(float radius) { return std::max(0.75f, radius * 4.0f); }
// Far agents of a big crowd only keep apart from those right beside them.
float CoarseCollisionRange(float radius) { return std::max(0.5f, radius * 2.5f); }
// Nobody this near: a member walks its path without the avoidance search.
// Its avoidance range, and the way two members walking at each other close
// in a step or two.
float LonerRange(float radius) { return CollisionRange(radius) + 0.5f; }
// How far a member may have walked since the crowd's grid placed it.
constexpr float kGridSlack = 0.25f;
// Members the grid is asked for around one; more count as company.
constexpr int kLonerCandidates = 4;
// Up to this many members, each is looked at instead of asking the grid.
constexpr size_t kLookOverAll = 32;

// The crowd's two avoidance settings: the full one, and the coarse one of
// agents far from the player (one ring of samples, searched once).
constexpr unsigned char kFullAvoidance = 0;
constexpr unsigned char kCoarseAvoidance = 1;
constexpr unsigned char kFullFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
constexpr unsigned char kCoarseFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
// A far agent looks for shortcuts along its path once in this many steps.
constexpr int64_t kCoarseShortcutEvery = 8;
// A near one, once in this many.
constexpr int64_t kShortcutEvery = 2;

Vector3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

NavPoseSource SourceOf(const Transform& t) { return NavPoseSource::Of(t); }

float HorizontalDistance(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Distance along the crowd member's known corners to the end of its path;
// `complete` tells whether the corners reach the destination.
float CornerDistance(const dtCrowdAgent& ag, bool& complete) {
    float d = 0;
    Vector3 prev = ToVec(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        Vector3 c = ToVec(&ag.cornerVerts[i * 3]);
        d += Vector3::Distance(prev, c);
        prev = c;
    }
    complete = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    if (ag.ncorners == 0) complete = true;  // standing on the target's polygon with nothing left
    return d;
}

}  // namespace

NavWorld::NavWorld(int maxAgents)
    : m_MaxAgents(std::max(1, maxAgents)),
      m_Capacity(std::min(m_MaxAgents, kInitialCrowd)),
      m_Filter(std::make_unique<dtQueryFilter>()) {
    m_Filter->setIncludeFlags(1);
    m_Filter->setExcludeFlags(0);
}

struct NavWorld::PendingBake {
    NavBuildInput Input;
    NavBuildSettings Settings;
    std::unique_ptr<NavMesh> Mesh;
    std::string Error;
    std::atomic<bool> Done{false};
    std::thread Worker;
};

NavWorld::~NavWorld() {
    DropBackgroundBake();
    Detach();
    for (NavAgent* a : m_Agents) {
        a->m_World = nullptr;
        a->m_WorldIndex = -1;
        a->m_CrowdIndex = -1;
    }
    m_Agents.clear();
    dtFreeCrowd(m_Crowd);
    dtFreeNavMeshQuery(m_Query);
    if (g_CurrentWorld == this) g_CurrentWorld = nullptr;
}

NavWorld& NavWorld::Get() {
    assert(g_CurrentWorld && "no navigation world");
    return *g_CurrentWorld;
}

NavWorld* NavWorld::TryGet() { return g_CurrentWorld; }

void NavWorld::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Update, [this] { Step(m_Engine->clock().DeltaTime()); }, "crowd");
    g_CurrentWorld = this;
    AdoptEnabledAgents(engine);
}

void NavWorld::Detach() {
    // The engine may already be gone when a world outlives it.
    if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_Engine = nullptr;
    m_SystemToken = 0;
    if (g_CurrentWorld == this) g_CurrentWorld = nullptr;
}

void NavWorld::AdoptEnabledAgents(Engine& engine) {
    for (Scene* s : engine.Scenes())
        for (auto& root : s->RootObjects())
            for (NavAgent* a : root->GetComponentsInChildren<NavAgent>())
                if (a->IsAlive() && a->IsActiveAndEnabled() && a->m_World != this) {
                    if (a->m_World) a->m_World->Unregister(a);
                    Register(a);
                }
}

// ---- mesh ----------------------------------------------------------------

std::string NavWorld::CacheName() const {
    std::string name;
    Engine* e = m_Engine ? m_Engine : Engine::TryGet();
    if (e)
        e->ForEachScene([&](Scene* s) {
            if (!name.empty()) name += '+';
            name += s->name();
        });
    return name;
}

std::unique_ptr<NavMesh> NavWorld::BakeOrLoad(const NavBuildInput& input, const NavBuildSettings& settings,
                                              std::string* error) {
    if (!MeshCache.Enabled()) return NavMesh::Build(input, settings, error);
    const uint64_t key = NavMesh::BakeKey(input, settings);
    const std::string name = CacheName();
    std::string stale;
    if (auto stored = MeshCache.Load(name, key, &stale)) {
        m_MeshFromCache = true;
        return stored;
    }
    if (!stale.empty()) Log::Info("navigation: baking the level again ({})", stale);
    auto mesh = NavMesh::Build(input, settings, error);
    if (mesh && !MeshCache.Store(name, key, *mesh) && !m_StoreWarned) {
        m_StoreWarned = true;
        Log::Warning("navigation: no folder of the mesh cache could be written; the level will be baked again next time");
    }
    return mesh;
}

bool NavWorld::Bake(const NavBuildInput& input, const NavBuildSettings& settings, std::string* error) {
    DropBackgroundBake();  // a bake asked for now replaces one still under way
    std::string why;
    m_MeshFromCache = false;
    auto mesh = BakeOrLoad(input, settings, &why);
    // Whatever the outcome, these scenes have had their bake.
    m_BakedScenes = CurrentScenes();
    m_BakedOnce = true;
    if (!mesh) {
        if (error) *error = why;
        return false;
    }
    SetMesh(std::move(mesh));
    return true;
}

bool NavWorld::BakeLoadedScenes(std::string* error) {
    NavBuildInput input;
    if (m_Engine)
        for (Scene* s : m_Engine->Scenes()) input.AddScene(*s, BakeFilter);
    else if (Engine* e = Engine::TryGet())
        for (Scene* s : e->Scenes()) input.AddScene(*s, BakeFilter);
    return Bake(input, BakeSettings, error);
}

void NavWorld::StartBackgroundBake() {
    DropBackgroundBake();
    auto job = std::make_unique<PendingBake>();
    Engine* e = m_Engine ? m_Engine : Engine::TryGet();
    if (e) e->ForEachScene([&](Scene* s) { job->Input.AddScene(*s, BakeFilter); });
    job->Settings = BakeSettings;
    m_BakedScenes = CurrentScenes();
    m_BakedOnce = true;
    m_MeshFromCache = false;
    // A stored mesh is read at once: no worker, no wait.
    uint64_t key = 0;
    std::string name;
    if (MeshCache.Enabled()) {
        key = NavMesh::BakeKey(job->Input, job->Settings);
        name = CacheName();
        std::string stale;
        if (auto stored = MeshCache.Load(name, key, &stale)) {
            m_MeshFromCache = true;
            SetMesh(std::move(stored));
            return;
        }
        if (!stale.empty()) Log::Info("navigation: baking the level again ({})", stale);
    }
    // The old mesh belongs to scenes that are gone: nobody walks until the new one is there.
    Clear();
    PendingBake* raw = job.get();
    job->Worker = std::thread([raw, cache = MeshCache, key, name] {
        raw->Mesh = NavMesh::Build(raw->Input, raw->Settings, &raw->Error);
        if (raw->Mesh && cache.Enabled()) cache.Store(name, key, *raw->Mesh);
        raw->Done.store(true, std::memory_order_release);
    });
    m_PendingBake = std::move(job);
}

void NavWorld::FinishBackgroundBake(bool wait) {
    if (!m_PendingBake) return;
    if (!wait && !m_PendingBake->Done.load(std::memory_order_acquire)) return;
    m_PendingBake->Worker.join();
    std::unique_ptr<PendingBake> job = std::move(m_PendingBake);
    if (job->Mesh) {
        m_Mesh = std::move(job->Mesh);
        RebuildCrowd();
    } else {
        Log::Warning("navigation: the loaded scenes give no mesh: {}", job->Error);
    }
}

void NavWorld::DropBackgroundBake() {
    if (!m_PendingBake) return;
    m_PendingBake->Worker.join();
    m_PendingBake.reset();
}

void NavWorld::SetMesh(std::unique_ptr<NavMesh> mesh) {
    DropBackgroundBake();
    m_Mesh = std::move(mesh);
    RebuildCrowd();
}

void NavWorld::Clear() {
    DropBackgroundBake();
    m_Mesh.reset();
    RebuildCrowd();
}

void NavWorld::RebuildCrowd() {
    dtFreeCrowd(m_Crowd);
    m_Crowd = nullptr;
    dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    for (NavAgent* a : m_Agents) a->m_CrowdIndex = -1;
    m_Active.clear();
    m_Joined.clear();
    if (!m_Mesh) return;

    m_Query = dtAllocNavMeshQuery();
    m_Crowd = dtAllocCrowd();
    if (!m_Query || dtStatusFailed(m_Query->init(m_Mesh->Detour(), kQueryNodes)) || !m_Crowd ||
        !m_Crowd->init(m_Capacity, kMaxAgentRadius, m_Mesh->Detour())) {
        Log::Error("navigation: could not set up the crowd for {} agents", m_Capacity);
        dtFreeCrowd(m_Crowd);
        dtFreeNavMeshQuery(m_Query);
        m_Crowd = nullptr;
        m_Query = nullptr;
        return;
    }
    // One avoidance setting for everyone: a middle way between smooth
    // steering and its cost with many agents.
    dtObstacleAvoidanceParams avoid = *m_Crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    m_Crowd->setObstacleAvoidanceParams(kFullAvoidance, &avoid);
    dtObstacleAvoidanceParams coarse = avoid;
    coarse.adaptiveDivs = 5;
    coarse.adaptiveRings = 1;
    coarse.adaptiveDepth = 1;
    m_Crowd->setObstacleAvoidanceParams(kCoarseAvoidance, &coarse);
    *m_Crowd->getEditableFilter(0) = *m_Filter;
}

bool NavWorld::ScenesChanged() const {
    Engine* e = m_Engine ? m_Engine : Engine::TryGet();
    if (!e) return false;
    // Asked every step: compared in place, without a list of the scenes.
    size_t i = 0;
    bool changed = false;
    e->ForEachScene([&](Scene* s) {
        if (changed) return;
        if (i >= m_BakedScenes.size() || s != m_BakedScenes[i].first || s->name() != m_BakedScenes[i].second)
            changed = true;
        ++i;
    });
    return changed || i != m_BakedScenes.size();
}

NavWorld::SceneSignature NavWorld::CurrentScenes() const {
    SceneSignature sig;
    Engine* e = m_Engine ? m_Engine : Engine::TryGet();
    if (e)
        for (Scene* s : e->Scenes()) sig.emplace_back(s, s->name());
    return sig;
}

// ---- agents --------------------------------------------------------------

void NavWorld::Register(NavAgent* agent) {
    if (!agent || agent->m_World == this) return;
    agent->m_World = this;
    agent->m_WorldIndex = static_cast<int>(m_Agents.size());
    agent->m_CrowdIndex = -1;
    agent->m_Written = false;
    m_Agents.push_back(agent);
}

void NavWorld::Unregister(NavAgent* agent) {
    if (!agent || agent->m_World != this) return;
    Leave(*agent);
    int i = agent->m_WorldIndex;
    if (i >= 0 && i < static_cast<int>(m_Agents.size()) && m_Agents[static_cast<size_t>(i)] == agent) {
        m_Agents[static_cast<size_t>(i)] = m_Agents.back();
        m_Agents[static_cast<size_t>(i)]->m_WorldIndex = i;
        m_Agents.pop_back();
    }
    agent->m_World = nullptr;
    agent->m_WorldIndex = -1;
    agent->m_Written = false;
}

int NavWorld::CrowdAgentCount() const {
    return static_cast<int>(std::count_if(m_Agents.begin(), m_Agents.end(),
                                          [](const NavAgent* a) { return a->m_CrowdIndex >= 0; }));
}

const dtQueryFilter& NavWorld::Filter() const { return *m_Filter; }

bool NavWorld::Join(NavAgent& agent) {
    if (!m_Crowd) return false;
    Vector3 at = agent.transform().Position();
    Vector3 onMesh;
    if (!FindNearest(at, onMesh, 5.0f)) return false;
    dtCrowdAgentParams p{};
    p.radius = agent.Radius;
    p.height = agent.Height;
    p.maxAcceleration = agent.Acceleration;
    p.maxSpeed = agent.m_Stopped ? 0 : agent.Speed;
    p.collisionQueryRange = CollisionRange(agent.Radius);
    p.pathOptimizationRange = std::max(agent.Radius, 0.1f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = kFullFlags;
    p.obstacleAvoidanceType = kFullAvoidance;
    p.queryFilterType = 0;
    p.userData = &agent;
    const float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    int idx = m_Crowd->addAgent(pos, &p);
    if (idx < 0) return false;
    agent.m_CrowdIndex = idx;
    m_Joined.push_back(m_Crowd->getEditableAgent(idx));
    agent.m_JoinWarned = false;
    agent.m_StalledTime = 0;
    agent.m_NearestSoFar = -1;
    agent.m_LastWritten = at;
    agent.m_WrittenLocal = agent.transform().LocalPosition();
    agent.m_WrittenFrom = SourceOf(agent.transform());
    agent.m_CrowdWritten = false;
    agent.m_TurnedFully = false;
    agent.m_Written = true;
    if (agent.m_HasDestination && !RequestMove(agent, agent.m_Destination)) agent.m_HasDestination = false;
    return true;
}

void NavWorld::Leave(NavAgent& agent) {
    if (m_Crowd && agent.m_CrowdIndex >= 0) m_Crowd->removeAgent(agent.m_CrowdIndex);
    agent.m_CrowdIndex = -1;
}

bool NavWorld::Relocate(NavAgent& agent, const Vector3& position) {
    if (!m_Crowd || agent.m_CrowdIndex < 0) return false;
    Vector3 onMesh;
    if (!FindNearest(position, onMesh, 5.0f)) return false;
    // The crowd has no teleport: the member leaves and joins again at the new place.
    Leave(agent);
    Vector3 keep = agent.transform().Position();
    agent.transform().SetPosition(onMesh);
    bool ok = Join(agent);
    if (!ok) agent.transform().SetPosition(keep);
    return ok;
}

bool NavWorld::RequestMove(NavAgent& agent, const Vector3& target) {
    if (!m_Crowd || agent.m_CrowdIndex < 0) return false;
    const float halfExtents[3] = {2.0f, 4.0f, 2.0f};
    const float p[3] = {target.x, target.y, target.z};
    float snapped[3];
    dtPolyRef ref = 0;
    m_Query->findNearestPoly(p, halfExtents, m_Filter.get(), &ref, snapped);
    if (!ref) {
        Vector3 near;
        if (!FindNearest(target, near)) return false;
        const float q[3] = {near.x, near.y, near.z};
        const float tiny[3] = {0.1f, 0.5f, 0.1f};
        m_Query->findNearestPoly(q, tiny, m_Filter.get(), &ref, snapped);
        if (!ref) return false;
    }
    const dtCrowdAgent* ag = m_Crowd->getAgent(agent.m_CrowdIndex);
    // The same target again (the game asks every frame) keeps the current path.
    bool same = ag->targetRef == ref && dtVdistSqr(ag->targetPos, snapped) < 1e-6f &&
                ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
    if (!same && !m_Crowd->requestMoveTarget(agent.m_CrowdIndex, ref, snapped)) return false;
    if (!same) {
        agent.m_StalledTime = 0;
        agent.m_NearestSoFar = -1;
    }
    agent.m_Destination = ToVec(snapped);
    agent.m_HasDestination = true;
    return true;
}

bool NavWorld::Alone(const dtCrowdAgent& ag) const {
    const float r = LonerRange(ag.params.radius);
    auto near = [&](const dtCrowdAgent* other) {
        if (other == &ag || !other->active) return false;
        const float dx = other->npos[0] - ag.npos[0], dz = other->npos[2] - ag.npos[2];
        return dx * dx + dz * dz <= r * r;
    };
    // A small crowd is looked over member by member.
    if (m_Agents.size() <= kLookOverAll) {
        for (const NavAgent* a : m_Agents)
            if (a->m_CrowdIndex >= 0 && near(m_Crowd->getAgent(a->m_CrowdIndex))) return false;
        return true;
    }
    // Those who joined since the last step are not in the crowd's grid yet.
    for (const dtCrowdAgent* other : m_Joined)
        if (near(other)) return false;
    // The grid gives who may be near, where they stood when the last step
    // began (they have walked a step at most since); where they stand now tells.
    const dtProximityGrid* grid = m_Crowd->getGrid();
    if (!grid) return false;
    const float q = r + kGridSlack;
    unsigned short ids[kLonerCandidates];
    const int n = grid->queryItems(ag.npos[0] - q, ag.npos[2] - q, ag.npos[0] + q, ag.npos[2] + q, ids,
                                   kLonerCandidates);
    if (n >= kLonerCandidates) return false;
    for (int i = 0; i < n; ++i) {
        if (ids[i] >= m_Active.size()) return false;
        if (near(m_Active[ids[i]])) return false;
    }
    return true;
}

void NavWorld::PushParameters(NavAgent& agent, bool coarse) {
    const dtCrowdAgent* ag = m_Crowd->getAgent(agent.m_CrowdIndex);
    float speed = std::max(0.0f, agent.Speed);
    if (agent.m_Stopped || !agent.m_HasDestination) {
        speed = 0;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Brake so that the speed left is just enough to stop at the stopping
        // distance: v = sqrt(2 a d).
        bool complete = false;
        float left = CornerDistance(*ag, complete) - std::max(0.0f, agent.StoppingDistance);
        if (complete) speed = std::min(speed, std::sqrt(2.0f * std::max(0.0f, agent.Acceleration) * std::max(0.0f, left)));
    }
    dtCrowdAgentParams p = ag->params;
    float radius = std::clamp(agent.Radius, 0.0f, kMaxAgentRadius);
    unsigned char flags = kFullFlags, avoidance = kFullAvoidance;
    // Shortcuts along the path are looked for every other step, in turns:
    // a corner cut a frame later is not to be seen.
    if ((m_StepCount + agent.m_CrowdIndex) % kShortcutEvery != 0) flags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    if (coarse) {
        flags = kCoarseFlags;
        avoidance = kCoarseAvoidance;
        // Shortcuts in turn: each far agent on its own eighth of the steps.
        if ((m_StepCount + agent.m_CrowdIndex) % kCoarseShortcutEvery == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
    }
    // Walking straight at the end of its path (its one corner the end, as of
    // the last step), a figure has no shortcut to find: the way to the end is
    // already in view along the corridor, and the search would find that
    // same way again.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners == 1 &&
        (ag->cornerFlags[0] & DT_STRAIGHTPATH_END))
        flags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    // Held at no speed (stopped, waiting in a queue, or braked to rest) the
    // avoidance search can only choose standing still: skip it. Pushing
    // apart from others who come too close still happens.
    // With nobody within its avoidance range (and a step's walk) there is
    // nobody to steer round before the next step: the way along the path is already clear of
    // walls, and the search would only choose it again.
    if (speed <= 0 || ((flags & DT_CROWD_OBSTACLE_AVOIDANCE) && Alone(*ag)))
        flags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    if (p.maxSpeed == speed && p.maxAcceleration == agent.Acceleration && p.radius == radius &&
        p.height == agent.Height && p.updateFlags == flags && p.obstacleAvoidanceType == avoidance)
        return;
    p.updateFlags = flags;
    p.obstacleAvoidanceType = avoidance;
    p.maxSpeed = speed;
    p.maxAcceleration = std::max(0.0f, agent.Acceleration);
    p.radius = radius;
    p.height = std::max(0.01f, agent.Height);
    p.collisionQueryRange = coarse ? CoarseCollisionRange(radius) : CollisionRange(radius);
    p.pathOptimizationRange = std::max(radius, 0.1f) * 30.0f;
    m_Crowd->updateAgentParameters(agent.m_CrowdIndex, &p);
}

bool NavWorld::StandsWhereWritten(const NavAgent& agent) {
    const Transform& t = agent.transform();
    if (t.LocalPosition() == agent.m_WrittenLocal && SourceOf(t) == agent.m_WrittenFrom) return true;
    return t.Position() == agent.m_LastWritten;
}

void NavWorld::WriteBack(NavAgent& agent, float dt) {
    const dtCrowdAgent* ag = m_Crowd->getAgent(agent.m_CrowdIndex);
    Transform& t = agent.transform();
    Vector3 pos = ToVec(ag->npos);
    // A figure standing still keeps its transform untouched, so whatever
    // caches its world pose (colliders, children) need not work it out again.
    const bool stands = agent.m_Written && StandsWhereWritten(agent);
    bool moved = false;
    // The world position given, read once the world pose is worked out
    // again (its own turning does not move it).
    auto noteWritten = [&] {
        if (moved) agent.m_LastWritten = t.Position();
        moved = false;
    };
    if (!agent.m_Written || !agent.m_CrowdWritten || pos != agent.m_LastCrowd || !stands) {
        t.SetPosition(pos);
        agent.m_LastCrowd = pos;
        agent.m_CrowdWritten = true;
        // Its world position is read back below, once, with the rotation.
        agent.m_WrittenLocal = t.LocalPosition();
        agent.m_WrittenFrom = SourceOf(t);
        moved = true;
    }
    // Headway: time spent walking without coming nearer the destination.
    if (agent.m_Stopped || !agent.m_HasDestination) {
        agent.m_StalledTime = 0;
        agent.m_NearestSoFar = -1;
    } else {
        float d = NavAgent::FloorDistance(pos, agent.m_Destination);
        if (agent.m_NearestSoFar < 0 || d < agent.m_NearestSoFar - kHeadway) {
            agent.m_NearestSoFar = d;
            agent.m_StalledTime = 0;
        } else {
            agent.m_StalledTime += dt;
        }
    }
    agent.m_Written = true;
    if (!agent.UpdateRotation) return noteWritten();
    Vector3 flat{ag->vel[0], 0, ag->vel[2]};
    const float speed = flat.Magnitude();
    if (speed < kTurnMinSpeed) return noteWritten();
    // Facing the way it walks already, nobody else has turned it since, and
    // the way has not turned by more than a tenth of a degree: nothing to turn.
    const Vector3 dir = flat * (1.0f / speed);
    if (agent.m_TurnedFully && Vector3::Dot(dir, agent.m_TurnDir) > kSameWay &&
        t.LocalRotation() == agent.m_TurnSetLocal && SourceOf(t) == agent.m_TurnFrom)
        return noteWritten();
    Quaternion want = Quaternion::LookRotation(flat);
    const Quaternion facing = t.Rotation();
    noteWritten();
    Quaternion turned = Quaternion::RotateTowards(facing, want, std::max(0.0f, agent.AngularSpeed) * dt);
    t.SetRotation(turned);
    agent.m_TurnDir = dir;
    agent.m_TurnSetLocal = t.LocalRotation();
    agent.m_TurnFrom = SourceOf(t);
    agent.m_TurnedFully = turned == want;
}

// ---- step ----------------------------------------------------------------

void NavWorld::Step(float dt) {
    FinishBackgroundBake(false);
    if (AutoBake && !m_Agents.empty() && (!m_BakedOnce || ScenesChanged())) {
        if (BakeInBackground) {
            StartBackgroundBake();
        } else {
            std::string why;
            if (!BakeLoadedScenes(&why)) Log::Warning("navigation: the loaded scenes give no mesh: {}", why);
        }
    }
    if (!m_Crowd || dt <= 0) return;
    // More agents than the crowd has room for: a larger crowd takes everyone
    // in again where they stand, keeping their destinations.
    if (static_cast<int>(m_Agents.size()) > m_Capacity && m_Capacity < m_MaxAgents) {
        while (m_Capacity < static_cast<int>(m_Agents.size()) && m_Capacity < m_MaxAgents)
            m_Capacity = std::min(m_MaxAgents, m_Capacity * 2);
        RebuildCrowd();
        if (!m_Crowd) return;
    }

    // An agent that could not join (nowhere walkable near it, or the crowd
    // full) tries again every step.
    for (NavAgent* a : m_Agents) {
        if (a->m_CrowdIndex < 0) {
            if (!Join(*a) && !a->m_JoinWarned) {
                a->m_JoinWarned = true;
                Log::Warning("navigation: '{}' cannot join the crowd at ({:.2f}, {:.2f}, {:.2f})",
                             a->gameObject().Path(), a->transform().Position().x, a->transform().Position().y,
                             a->transform().Position().z);
            }
            continue;
        }
        // Put somewhere by hand: the agent follows, or, when nothing walkable
        // is near, leaves the crowd until its object is back on the mesh.
        if (a->m_Written && !StandsWhereWritten(*a) &&
            Vector3::Distance(a->transform().Position(), a->m_LastWritten) > kTeleportDistance &&
            !Relocate(*a, a->transform().Position()))
            Leave(*a);
    }
    ++m_StepCount;
    m_ByDistance.clear();
    for (NavAgent* a : m_Agents) {
        if (a->m_CrowdIndex < 0) continue;
        const float* at = m_Crowd->getAgent(a->m_CrowdIndex)->npos;
        float dx = at[0] - m_Focus.x, dz = at[2] - m_Focus.z;
        m_ByDistance.emplace_back(dx * dx + dz * dz, a);
    }
    // The nearest DetailAgents first (in no particular order); the rest are far.
    size_t careful = m_ByDistance.size();
    if (m_HasFocus && DetailAgents >= 0 && m_ByDistance.size() > static_cast<size_t>(DetailAgents)) {
        careful = static_cast<size_t>(DetailAgents);
        std::nth_element(m_ByDistance.begin(), m_ByDistance.begin() + static_cast<std::ptrdiff_t>(careful),
                         m_ByDistance.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    m_CoarseAgents = static_cast<int>(m_ByDistance.size() - careful);
    for (size_t i = 0; i < m_ByDistance.size(); ++i) PushParameters(*m_ByDistance[i].second, i >= careful);
    m_Crowd->update(dt, nullptr);
    // The members in the order the crowd's grid numbers them now.
    // (A small crowd is looked over without the grid.)
    m_Active.resize(m_Agents.size() <= kLookOverAll ? 0 : static_cast<size_t>(m_Capacity));
    if (!m_Active.empty())
        m_Active.resize(static_cast<size_t>(m_Crowd->getActiveAgents(m_Active.data(), m_Capacity)));
    m_Joined.clear();
    for (NavAgent* a : m_Agents)
        if (a->m_CrowdIndex >= 0) WriteBack(*a, dt);
}

// ---- queries -------------------------------------------------------------

bool NavWorld::FindNearest(const Vector3& point, Vector3& onMesh, float searchRadius) const {
    if (!m_Query) return false;
    const float p[3] = {point.x, point.y, point.z};
    // Grow the search box until the nearest point found lies inside it: no
    // polygon outside the box can then be nearer.
    for (float e = 1.0f;; e *= 4.0f) {
        float r = std::min(e, searchRadius);
        const float half[3] = {r, std::max(4.0f, r), r};
        dtPolyRef ref = 0;
        float nearest[3];
        if (dtStatusSucceed(m_Query->findNearestPoly(p, half, m_Filter.get(), &ref, nearest)) && ref &&
            HorizontalDistance(ToVec(nearest), point) <= r) {
            onMesh = ToVec(nearest);
            return true;
        }
        if (r >= searchRadius) return false;
    }
}

bool NavWorld::Raycast(const Vector3& from, const Vector3& to, Vector3* hit) const {
    if (!m_Query) return false;
    Vector3 start;
    if (!FindNearest(from, start, 2.0f)) return false;
    const float half[3] = {0.5f, 2.0f, 0.5f};
    const float s[3] = {start.x, start.y, start.z};
    dtPolyRef startRef = 0;
    float snapped[3];
    m_Query->findNearestPoly(s, half, m_Filter.get(), &startRef, snapped);
    if (!startRef) return false;
    const float e[3] = {to.x, start.y, to.z};
    float t = 0, normal[3];
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    if (dtStatusFailed(m_Query->raycast(startRef, snapped, e, m_Filter.get(), &t, normal, path, &n, kMaxPathPolys)))
        return false;
    if (t >= 1.0f) return false;  // FLT_MAX when nothing was hit
    if (hit) *hit = Vector3::Lerp(start, Vector3{to.x, start.y, to.z}, t);
    return true;
}

int NavWorld::StraightCorners(const Vector3& from, const Vector3& to, float* pts) const {
    if (!m_Query) return -1;
    Vector3 a, b;
    if (!FindNearest(from, a) || !FindNearest(to, b)) return -1;
    const float half[3] = {0.1f, 1.0f, 0.1f};
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    float sa[3], sb[3];
    dtPolyRef ra = 0, rb = 0;
    m_Query->findNearestPoly(pa, half, m_Filter.get(), &ra, sa);
    m_Query->findNearestPoly(pb, half, m_Filter.get(), &rb, sb);
    if (!ra || !rb) return -1;
    dtPolyRef polys[kMaxPathPolys];
    int np = 0;
    dtStatus st = m_Query->findPath(ra, rb, sa, sb, m_Filter.get(), polys, &np, kMaxPathPolys);
    if (dtStatusFailed(st) || np == 0 || polys[np - 1] != rb) return -1;
    int npts = 0;
    if (dtStatusFailed(m_Query->findStraightPath(sa, sb, polys, np, pts, nullptr, nullptr, &npts, kMaxPathPolys)))
        return -1;
    return npts;
}

float NavWorld::PathLength(const Vector3& from, const Vector3& to) const {
    float pts[kMaxPathPolys * 3];
    const int npts = StraightCorners(from, to, pts);
    if (npts < 0) return -1;
    float len = 0;
    for (int i = 1; i < npts; ++i) len += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
    return len;
}

std::vector<Vector3> NavWorld::StraightPath(const Vector3& from, const Vector3& to) const {
    std::vector<Vector3> corners;
    float pts[kMaxPathPolys * 3];
    const int npts = StraightCorners(from, to, pts);
    for (int i = 1; i < npts; ++i) corners.push_back(ToVec(&pts[i * 3]));
    return corners;
}

}  // namespace sk
