#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <iterator>
#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

PhysicsWorld* g_CurrentWorld = nullptr;

// A collider covering more cells than this is tested against everything
// instead of being written into every cell it covers.
constexpr int64_t kMaxCellsPerBody = 64;
// Cell indices are kept well inside 32 bits so that far-off shapes still hash.
constexpr float kMaxCellIndex = 1 << 28;

int32_t CellIndex(float coordinate, float inverseCell) {
    // Floor by truncation: past the clamp every float is a whole number.
    float c = std::clamp(coordinate * inverseCell, -kMaxCellIndex, kMaxCellIndex);
    int32_t i = static_cast<int32_t>(c);
    return i - (static_cast<float>(i) > c);
}

// True when `scaled` (a coordinate times the inverse cell size) floors to
// `cell`, for cells well inside the range where every whole number is a float.
bool InCell(float scaled, int32_t cell) {
    constexpr int32_t kExact = 1 << 22;
    return cell > -kExact && cell < kExact && scaled >= static_cast<float>(cell) && scaled < static_cast<float>(cell + 1);
}

uint64_t MixKey(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
}

bool IsFinite(const Bounds& b) {
    return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Min.z) && std::isfinite(b.Max.x) &&
           std::isfinite(b.Max.y) && std::isfinite(b.Max.z);
}

bool IsSelfOrDescendant(const GameObject* go, const GameObject* ancestor) {
    for (const GameObject* g = go; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    Detach();
    for (Collider* c : m_Colliders)
        if (c) {
            c->m_World = nullptr;
            c->m_WorldIndex = -1;
            c->m_ContactCount = 0;
        }
    if (g_CurrentWorld == this) g_CurrentWorld = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    assert(g_CurrentWorld && "no physics world");
    return *g_CurrentWorld;
}

PhysicsWorld* PhysicsWorld::TryGet() { return g_CurrentWorld; }

void PhysicsWorld::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::FixedStep, [this] { Step(); }, "physics");
    g_CurrentWorld = this;
    AdoptAwakeColliders(engine);
}

void PhysicsWorld::Detach() {
    // The engine may already be gone when a world outlives it.
    if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_Engine = nullptr;
    m_SystemToken = 0;
    if (g_CurrentWorld == this) g_CurrentWorld = nullptr;
}

void PhysicsWorld::AdoptAwakeColliders(Engine& engine) {
    std::vector<GameObject*> stack;
    for (Scene* s : engine.Scenes())
        for (auto& root : s->RootObjects()) stack.push_back(root.get());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (auto& comp : go->Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()))
                if (c->m_Awake && c->m_World != this) Register(c);
        for (auto& ch : go->Children()) stack.push_back(ch.get());
    }
}

void PhysicsWorld::SetGroundPlane(bool enabled, float height) {
    m_GroundPlane = enabled;
    m_GroundHeight = height;
}

void PhysicsWorld::SetCellSize(float metres) {
    if (!(metres > 0.01f) || !std::isfinite(metres)) {
        Log::Warning("physics cell size must be a positive number of metres, got {}; keeping {}", metres, m_CellSize);
        return;
    }
    m_CellSize = metres;
    m_BodiesDirty = true;
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::Register(Collider* c) {
    if (c->m_World == this) return;
    if (c->m_World) c->m_World->Unregister(c);
    c->m_World = this;
    c->m_WorldIndex = static_cast<int32_t>(m_Colliders.size());
    c->m_ContactCount = 0;
    m_Colliders.push_back(c);
    ++m_ColliderCount;
    m_BodiesDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c->m_World != this) return;
    // Silent: whoever calls this has delivered what it meant to deliver.
    if (c->m_ContactCount > 0) {
        std::vector<RefPair> dropped;
        EndPairsOf(c, dropped);
    }
    std::erase_if(m_PendingExits, [c](const RefPair& p) { return p.Trigger == c || p.Other == c; });
    if (c->m_WorldIndex >= 0 && size_t(c->m_WorldIndex) < m_Colliders.size() && m_Colliders[c->m_WorldIndex] == c)
        m_Colliders[c->m_WorldIndex] = nullptr;
    c->m_World = nullptr;
    c->m_WorldIndex = -1;
    --m_ColliderCount;
    m_HasHoles = true;
    m_BodiesDirty = true;
}

void PhysicsWorld::ColliderStarted(Collider*) { m_BodiesDirty = true; }

void PhysicsWorld::ColliderStopped(Collider* c) {
    m_BodiesDirty = true;
    if (c->m_ContactCount == 0) return;
    std::vector<RefPair> ended;
    EndPairsOf(c, ended);
    if (c->BeingDestroyed() && m_DeliveryDepth == 0) {
        // The object goes at the end of this frame: report while both are whole.
        for (auto& e : ended)
            if (Collider* t = e.Trigger.Get())
                if (Collider* o = e.Other.Get()) Deliver(Report::Exit, *t, *o);
    } else {
        m_PendingExits.insert(m_PendingExits.end(), ended.begin(), ended.end());
    }
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
    // Exits still waiting for this collider go to the other object now; the
    // collider's own object is being torn down and hears nothing more. When
    // a whole scene goes (no destroy request), partners in the same scene go
    // with it and are skipped too.
    std::vector<RefPair> ended;
    if (c->m_ContactCount > 0) EndPairsOf(c, ended);
    for (size_t i = 0; i < m_PendingExits.size();) {
        if (m_PendingExits[i].Trigger == c || m_PendingExits[i].Other == c) {
            ended.push_back(m_PendingExits[i]);
            m_PendingExits.erase(m_PendingExits.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const bool explicitDestroy = c->BeingDestroyed();
    for (auto& e : ended) {
        Collider* partner = e.Trigger == c ? e.Other.Get() : e.Trigger.Get();
        if (!partner) continue;
        if (!explicitDestroy && partner->gameObject().scene() == c->gameObject().scene()) continue;
        SendToObject(partner->gameObject(), Report::Exit, Ref<Collider>(c));
    }
    Unregister(c);
}

void PhysicsWorld::CompactColliders() {
    if (!m_HasHoles) return;
    std::erase(m_Colliders, nullptr);
    for (size_t i = 0; i < m_Colliders.size(); ++i) m_Colliders[i]->m_WorldIndex = static_cast<int32_t>(i);
    m_HasHoles = false;
}

// ------------------------------------------------------------- broad phase

// A collider that has not moved for this many steps settles into the grid
// of colliders standing still.
constexpr int32_t kSettleSteps = 50;

bool PhysicsWorld::PlaceBody(Body& b, Collider* c, bool hasCells) {
    const Transform& t = b.Owner->transform();
    b.Parent = b.Owner->parent();
    b.ParentPose = b.Parent ? b.Parent->transform().ChangeStamp() : 0;
    b.Pose = std::max(t.LocalChangeStamp(), b.ParentPose);
    b.Params = c->ShapeParams();
    b.LocalRotation = t.LocalRotation();
    b.LocalScale = t.LocalScale();
    Vector3 center;
    c->WorldFrame(center, b.Rotation, b.AbsScale, &b.Frame);
    c->PlaceShape(center, b.Rotation, b.AbsScale, b.Shape);
    return PlaceCells(b, hasCells);
}

bool PhysicsWorld::MoveBody(Body& b, Collider* c) {
    // The same sums the full walk does for the object's own step, from the
    // parent frame it found: the shape comes out the same to the bit.
    const Collider::FrameParts& f = b.Frame;
    const Vector3 pos =
        f.ParentPosition + f.ParentRotation * Vector3::Scale(f.ParentScale, b.Owner->transform().LocalPosition());
    c->PlaceShape(pos + f.Offset, b.Rotation, b.AbsScale, b.Shape);
    return PlaceCells(b, true);
}

bool PhysicsWorld::PlaceCells(Body& b, bool hasCells) {
    const float inv = 1.0f / m_CellSize;
    b.Box = b.Shape.GetBounds();
    // Most steps a walking figure stays in the cells it was in: four
    // comparisons say so (and that x and z are finite numbers).
    if (hasCells && InCell(b.Box.Min.x * inv, b.MinCx) && InCell(b.Box.Max.x * inv, b.MaxCx) &&
        InCell(b.Box.Min.z * inv, b.MinCz) && InCell(b.Box.Max.z * inv, b.MaxCz) && std::isfinite(b.Box.Min.y) &&
        std::isfinite(b.Box.Max.y))
        return true;
    if (!IsFinite(b.Box)) return false;  // a broken transform takes no part
    b.MinCx = CellIndex(b.Box.Min.x, inv);
    b.MinCz = CellIndex(b.Box.Min.z, inv);
    b.MaxCx = CellIndex(b.Box.Max.x, inv);
    b.MaxCz = CellIndex(b.Box.Max.z, inv);
    b.Oversized = int64_t(b.MaxCx - b.MinCx + 1) * int64_t(b.MaxCz - b.MinCz + 1) > kMaxCellsPerBody;
    return true;
}

void PhysicsWorld::RebuildBodies() {
    CompactColliders();
    m_Bodies.clear();
    m_TriggerBodies.clear();
    m_SolidBodies.clear();
    m_HasBrokenColliders = false;
    for (Collider* c : m_Colliders) {
        if (!c->Participates()) continue;
        Body b;
        b.C = c;
        b.Owner = &c->gameObject();
        b.Stamp = 0;
        if (!PlaceBody(b, c, false)) {
            m_HasBrokenColliders = true;
            continue;
        }
        b.Trigger = c->ActsAsTrigger();
        (b.Trigger ? m_TriggerBodies : m_SolidBodies).push_back(static_cast<int32_t>(m_Bodies.size()));
        m_Bodies.push_back(b);
    }
    BuildGrid(m_Still, false);
    BuildGrid(m_Moving, true);
    GatherCandidates();
    m_StillPairsDirty = true;
    m_MovingGridDirty = false;
    m_BodiesDirty = false;
}

void PhysicsWorld::RefreshBodies() {
    Engine* e = Engine::TryGet();
    m_BodiesFrame = e ? e->clock().FrameCount() : -1;
    // Colliders joined, left, woke or went to sleep: the list starts again.
    if (m_BodiesDirty || m_HasBrokenColliders) {
        RebuildBodies();
        return;
    }
    bool stillChanged = false;
    m_Recelled.clear();
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        Body& b = m_Bodies[i];
        Collider* c = b.C;
        // One walk up the chain for the newest pose and any destroy request.
        const GameObject* parent = b.Owner->parent();
        uint64_t parentPose = 0;
        bool doomed = !c->IsAlive() || b.Owner->DestroyRequested();
        for (const GameObject* g = parent; g; g = g->parent()) {
            parentPose = std::max(parentPose, g->transform().LocalChangeStamp());
            doomed |= g->DestroyRequested();
        }
        // Asked to be destroyed: out of the list from now on.
        if (doomed || !c->IsActiveAndEnabled()) {
            RebuildBodies();
            return;
        }
        const bool sameParams = c->SameShapeParams(b.Params);
        if (!sameParams && c->ActsAsTrigger() != b.Trigger) {
            RebuildBodies();
            return;
        }
        const Transform& t = b.Owner->transform();
        const uint64_t pose = std::max(t.LocalChangeStamp(), parentPose);
        if (pose == b.Pose && sameParams) {
            if (c->m_Moving && ++c->m_StillSteps >= kSettleSteps) {
                c->m_Moving = false;
                stillChanged = true;
            }
            continue;
        }
        const int32_t minCx = b.MinCx, minCz = b.MinCz, maxCx = b.MaxCx, maxCz = b.MaxCz;
        const bool oversized = b.Oversized;
        bool placed;
        if (b.Frame.Valid && parent == b.Parent && parentPose == b.ParentPose && sameParams &&
            t.LocalRotation() == b.LocalRotation && t.LocalScale() == b.LocalScale) {
            b.Pose = pose;
            placed = MoveBody(b, c);
        } else {
            placed = PlaceBody(b, c, true);
        }
        if (!placed) {
            RebuildBodies();
            return;
        }
        c->m_StillSteps = 0;
        if (!c->m_Moving) {
            c->m_Moving = true;
            stillChanged = true;
        } else if (b.MinCx != minCx || b.MinCz != minCz || b.MaxCx != maxCx || b.MaxCz != maxCz ||
                   b.Oversized != oversized) {
            // Written into the moving layer's new cells below; an oversized
            // one before or after has the layer built again.
            if (oversized || b.Oversized) m_MovingGridDirty = true;
            m_Recelled.push_back({static_cast<int32_t>(i), minCx, minCz, maxCx, maxCz});
        }
    }
    if (stillChanged) {
        BuildGrid(m_Still, false);
        BuildGrid(m_Moving, true);
        GatherCandidates();
        m_StillPairsDirty = true;
    } else if (!m_Recelled.empty()) {
        if (!m_MovingGridDirty) {
            // Room for every new cell, at most half full: else build it again.
            size_t cells = m_Moving.Used.size();
            for (const Recell& r : m_Recelled) {
                const Body& b = m_Bodies[static_cast<size_t>(r.Body)];
                cells += size_t(b.MaxCx - b.MinCx + 1) * size_t(b.MaxCz - b.MinCz + 1);
            }
            m_MovingGridDirty = cells * 2 > m_Moving.Cells.size();
        }
        if (m_MovingGridDirty) {
            BuildGrid(m_Moving, true);
        } else {
            for (const Recell& r : m_Recelled) {
                for (int32_t cx = r.MinCx; cx <= r.MaxCx; ++cx)
                    for (int32_t cz = r.MinCz; cz <= r.MaxCz; ++cz) RemoveEntry(m_Moving, cx, cz, r.Body);
                const Body& b = m_Bodies[static_cast<size_t>(r.Body)];
                for (int32_t cx = b.MinCx; cx <= b.MaxCx; ++cx)
                    for (int32_t cz = b.MinCz; cz <= b.MaxCz; ++cz) InsertSorted(m_Moving, cx, cz, r.Body);
            }
        }
        for (const Recell& r : m_Recelled)
            if (!m_Bodies[static_cast<size_t>(r.Body)].Trigger) GatherCandidatesOf(r.Body);
    }
    m_MovingGridDirty = false;
}

void PhysicsWorld::GatherCandidates() {
    m_MovingSolids.clear();
    m_MovingTriggers.clear();
    if (m_Candidates.size() < m_Bodies.size()) m_Candidates.resize(m_Bodies.size());
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        const Body& b = m_Bodies[i];
        if (!b.C->m_Moving) continue;
        if (b.Trigger) {
            m_MovingTriggers.push_back(static_cast<int32_t>(i));
        } else {
            m_MovingSolids.push_back(static_cast<int32_t>(i));
            GatherCandidatesOf(static_cast<int32_t>(i));
        }
    }
}

void PhysicsWorld::GatherCandidatesOf(int32_t i) {
    // The still triggers a moving solid may meet: those sharing a cell with
    // it, each once (in the cell holding the low corner of where their cells
    // meet), and the oversized ones.
    const Body& b = m_Bodies[static_cast<size_t>(i)];
    std::vector<int32_t>& out = m_Candidates[static_cast<size_t>(i)];
    out.clear();
    if (b.Oversized) {
        for (int32_t t : m_TriggerBodies)
            if (!m_Bodies[t].C->m_Moving) out.push_back(t);
        return;
    }
    for (int32_t cx = b.MinCx; cx <= b.MaxCx; ++cx)
        for (int32_t cz = b.MinCz; cz <= b.MaxCz; ++cz) {
            int32_t slot = FindCell(m_Still, CellKey(cx, cz));
            if (slot < 0) continue;
            for (int32_t e = m_Still.Cells[slot].Head; e >= 0; e = m_Still.Entries[e].Next) {
                const int32_t t = m_Still.Entries[e].Body;
                const Body& bt = m_Bodies[t];
                if (!bt.Trigger) continue;
                if (std::max(bt.MinCx, b.MinCx) != cx || std::max(bt.MinCz, b.MinCz) != cz) continue;
                out.push_back(t);
            }
        }
    for (int32_t t : m_Still.Oversized)
        if (m_Bodies[t].Trigger) out.push_back(t);
}

void PhysicsWorld::EnsureBodies() {
    Engine* e = Engine::TryGet();
    int64_t frame = e ? e->clock().FrameCount() : -1;
    if (m_BodiesDirty || frame != m_BodiesFrame) RefreshBodies();
}

int32_t PhysicsWorld::FindCell(const Grid& grid, uint64_t key) {
    if (grid.Cells.empty()) return -1;
    size_t mask = grid.Cells.size() - 1;
    for (size_t i = MixKey(key) & mask;; i = (i + 1) & mask) {
        const Cell& c = grid.Cells[i];
        if (c.Head == kFreeCell) return -1;
        if (c.Key == key) return static_cast<int32_t>(i);
    }
}

int32_t PhysicsWorld::CellSlot(Grid& grid, uint64_t key) {
    size_t mask = grid.Cells.size() - 1;
    size_t i = MixKey(key) & mask;
    while (grid.Cells[i].Head != kFreeCell && grid.Cells[i].Key != key) i = (i + 1) & mask;
    Cell& cell = grid.Cells[i];
    if (cell.Head == kFreeCell) {
        cell.Key = key;
        cell.Head = kEmptiedCell;
        grid.Used.push_back(static_cast<int32_t>(i));
    }
    return static_cast<int32_t>(i);
}

void PhysicsWorld::InsertSorted(Grid& grid, int32_t cx, int32_t cz, int32_t body) {
    // A full build lists each cell's bodies from the last joined to the
    // first; an entry moved in keeps that order, so queries visit the same
    // bodies in the same order either way.
    int32_t entry;
    if (!grid.FreeEntries.empty()) {
        entry = grid.FreeEntries.back();
        grid.FreeEntries.pop_back();
    } else {
        entry = static_cast<int32_t>(grid.Entries.size());
        grid.Entries.push_back({});
    }
    Cell& cell = grid.Cells[static_cast<size_t>(CellSlot(grid, CellKey(cx, cz)))];
    int32_t prev = -1, next = cell.Head < 0 ? -1 : cell.Head;
    while (next >= 0 && grid.Entries[next].Body > body) {
        prev = next;
        next = grid.Entries[next].Next;
    }
    grid.Entries[entry] = {body, next};
    (prev < 0 ? cell.Head : grid.Entries[prev].Next) = entry;
}

void PhysicsWorld::RemoveEntry(Grid& grid, int32_t cx, int32_t cz, int32_t body) {
    int32_t slot = FindCell(grid, CellKey(cx, cz));
    if (slot < 0) return;
    Cell& cell = grid.Cells[static_cast<size_t>(slot)];
    int32_t prev = -1, e = cell.Head;
    while (e >= 0 && grid.Entries[e].Body != body) {
        prev = e;
        e = grid.Entries[e].Next;
    }
    if (e < 0) return;
    (prev < 0 ? cell.Head : grid.Entries[prev].Next) = grid.Entries[e].Next;
    grid.FreeEntries.push_back(e);
    // An emptied cell keeps its place: later cells of the same probe run
    // are still found past it.
    if (cell.Head < 0) cell.Head = kEmptiedCell;
}

void PhysicsWorld::InsertEntry(Grid& grid, int32_t cx, int32_t cz, int32_t body) {
    Cell& cell = grid.Cells[static_cast<size_t>(CellSlot(grid, CellKey(cx, cz)))];
    grid.Entries.push_back({body, cell.Head < 0 ? -1 : cell.Head});
    cell.Head = static_cast<int32_t>(grid.Entries.size() - 1);
}

void PhysicsWorld::BuildGrid(Grid& grid, bool moving) {
    for (int32_t i : grid.Used) grid.Cells[i].Head = kFreeCell;
    grid.Used.clear();
    grid.Entries.clear();
    grid.FreeEntries.clear();
    grid.Oversized.clear();

    int64_t entries = 0;
    for (const Body& b : m_Bodies)
        if (b.C->m_Moving == moving && !b.Oversized)
            entries += int64_t(b.MaxCx - b.MinCx + 1) * int64_t(b.MaxCz - b.MinCz + 1);
    // Open addressing, at most half full.
    size_t want = 16;
    while (want < size_t(entries) * 2) want *= 2;
    if (grid.Cells.size() < want) grid.Cells.assign(want, Cell{0, kFreeCell});

    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        const Body& b = m_Bodies[i];
        if (b.C->m_Moving != moving) continue;
        if (b.Oversized) {
            grid.Oversized.push_back(static_cast<int32_t>(i));
            continue;
        }
        for (int32_t cx = b.MinCx; cx <= b.MaxCx; ++cx)
            for (int32_t cz = b.MinCz; cz <= b.MaxCz; ++cz) InsertEntry(grid, cx, cz, static_cast<int32_t>(i));
    }
}

void PhysicsWorld::TestPair(int32_t trigger, int32_t other, std::vector<Found>& out) {
    const Body& t = m_Bodies[trigger];
    const Body& o = m_Bodies[other];
    if (t.Owner == o.Owner) return;
    if (!t.Box.Intersects(o.Box)) return;
    if (!ShapesOverlap(t.Shape, o.Shape)) return;
    out.push_back({trigger, other});
}

void PhysicsWorld::ProbeGrid(int32_t t, const Grid& grid, std::vector<Found>& out) {
    const Body& bt = m_Bodies[t];
    for (int32_t cx = bt.MinCx; cx <= bt.MaxCx; ++cx)
        for (int32_t cz = bt.MinCz; cz <= bt.MaxCz; ++cz) {
            int32_t slot = FindCell(grid, CellKey(cx, cz));
            if (slot < 0) continue;
            for (int32_t e = grid.Cells[slot].Head; e >= 0; e = grid.Entries[e].Next) {
                int32_t b = grid.Entries[e].Body;
                const Body& bb = m_Bodies[b];
                if (bb.Trigger) continue;
                // A pair sharing several cells is tested only in the cell
                // that holds the low corner of where their boxes meet.
                if (std::max(bb.MinCx, bt.MinCx) != cx || std::max(bb.MinCz, bt.MinCz) != cz) continue;
                TestPair(t, b, out);
            }
        }
    for (int32_t b : grid.Oversized)
        if (!m_Bodies[b].Trigger) TestPair(t, b, out);
}

bool PhysicsWorld::ByTriggerThenOther(const Found& a, const Found& b) {
    return a.Trigger != b.Trigger ? a.Trigger < b.Trigger : a.Other < b.Other;
}

void PhysicsWorld::FindPairs() {
    // Pairs of two colliders standing still stay as they were found when the
    // still layer was last built; only pairs with a moving side are tested.
    if (m_StillPairsDirty) {
        m_StillFound.clear();
        for (int32_t t : m_TriggerBodies) {
            if (m_Bodies[t].C->m_Moving) continue;
            if (m_Bodies[t].Oversized) {
                for (int32_t s : m_SolidBodies)
                    if (!m_Bodies[s].C->m_Moving) TestPair(t, s, m_StillFound);
            } else {
                ProbeGrid(t, m_Still, m_StillFound);
            }
        }
        std::sort(m_StillFound.begin(), m_StillFound.end(), ByTriggerThenOther);
        m_StillPairsDirty = false;
    }
    m_Found.clear();
    // Still triggers against the moving solids near them.
    for (int32_t s : m_MovingSolids) {
        for (int32_t t : m_Candidates[static_cast<size_t>(s)]) TestPair(t, s, m_Found);
    }
    // Moving triggers against everything solid.
    for (int32_t t : m_MovingTriggers) {
        if (m_Bodies[t].Oversized) {
            for (int32_t s : m_SolidBodies) TestPair(t, s, m_Found);
            continue;
        }
        ProbeGrid(t, m_Still, m_Found);
        ProbeGrid(t, m_Moving, m_Found);
    }
    // Reports in a stable order: by trigger, then by the other collider, in
    // the order the colliders joined the world. The still pairs are kept in
    // that order; the few with a moving side are sorted and merged in.
    std::sort(m_Found.begin(), m_Found.end(), ByTriggerThenOther);
    m_Merged.clear();
    std::merge(m_Found.begin(), m_Found.end(), m_StillFound.begin(), m_StillFound.end(), std::back_inserter(m_Merged),
               ByTriggerThenOther);
    m_Found.swap(m_Merged);
}

template <class Fn>
void PhysicsWorld::ForEachBodyNear(const Bounds& area, Fn&& fn) {
    EnsureBodies();
    ++m_QueryStamp;
    const float inv = 1.0f / m_CellSize;
    int32_t x0 = CellIndex(area.Min.x, inv), x1 = CellIndex(area.Max.x, inv);
    int32_t z0 = CellIndex(area.Min.z, inv), z1 = CellIndex(area.Max.z, inv);
    auto visit = [&](int32_t b) {
        Body& body = m_Bodies[b];
        if (body.Stamp == m_QueryStamp) return;
        body.Stamp = m_QueryStamp;
        if (body.Box.Intersects(area)) fn(body);
    };
    if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > int64_t(m_Bodies.size())) {
        for (size_t i = 0; i < m_Bodies.size(); ++i) visit(static_cast<int32_t>(i));
        return;
    }
    for (const Grid* grid : {&m_Still, &m_Moving}) {
        for (int32_t cx = x0; cx <= x1; ++cx)
            for (int32_t cz = z0; cz <= z1; ++cz) {
                int32_t slot = FindCell(*grid, CellKey(cx, cz));
                if (slot < 0) continue;
                for (int32_t e = grid->Cells[slot].Head; e >= 0; e = grid->Entries[e].Next) visit(grid->Entries[e].Body);
            }
        for (int32_t b : grid->Oversized) visit(b);
    }
}

// ----------------------------------------------------------------- queries

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, bool includeTriggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, includeTriggers);
    return out;
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                 bool includeTriggers) {
    out.clear();
    WorldShape sphere = WorldShape::MakeSphere(center, radius);
    // Bodies are placed once a frame; the shapes are tested where they are now.
    ForEachBodyNear(sphere.GetBounds().Expanded(m_CellSize * 0.25f), [&](Body& b) {
        if (b.Trigger && !includeTriggers) return;
        if (ShapesOverlap(sphere, b.C->GetWorldShape())) out.push_back(b.C);
    });
}

void PhysicsWorld::QuerySolids(const Bounds& area, const GameObject* ignore, std::vector<const Collider*>& out) {
    out.clear();
    ForEachBodyNear(area, [&](Body& b) {
        if (b.Trigger) return;
        if (ignore && IsSelfOrDescendant(b.Owner, ignore)) return;
        out.push_back(b.C);
    });
}

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::Contacts() const {
    std::vector<std::pair<Collider*, Collider*>> out;
    out.reserve(m_Pairs.size());
    for (auto& [key, p] : m_Pairs)
        if (p.Trigger && p.Other) out.emplace_back(p.Trigger.Get(), p.Other.Get());
    return out;
}

// ------------------------------------------------------------------- pairs

void PhysicsWorld::AddPair(Collider* trigger, Collider* other) {
    m_Pairs.emplace(PairKey(trigger, other), Pair{trigger, other, m_StepCount});
    ++trigger->m_ContactCount;
    ++other->m_ContactCount;
}

void PhysicsWorld::RemovePair(std::unordered_map<uint64_t, Pair>::iterator it) {
    if (Collider* t = it->second.Trigger.Get()) --t->m_ContactCount;
    if (Collider* o = it->second.Other.Get()) --o->m_ContactCount;
    m_Pairs.erase(it);
    ++m_PairRemovals;
}

void PhysicsWorld::EndPairsOf(Collider* c, std::vector<RefPair>& out) {
    size_t first = out.size();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();) {
        if (it->second.Trigger == c || it->second.Other == c) {
            out.push_back({it->second.Trigger, it->second.Other});
            auto next = std::next(it);
            RemovePair(it);
            it = next;
        } else {
            ++it;
        }
    }
    // The table's order is arbitrary; report in a repeatable one.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const RefPair& a, const RefPair& b) {
        return PairKey(a.Trigger.Get(), a.Other.Get()) < PairKey(b.Trigger.Get(), b.Other.Get());
    });
    c->m_ContactCount = 0;
}

// ---------------------------------------------------------------- delivery

void PhysicsWorld::SendToObject(GameObject& go, Report r, const Ref<Collider>& other) {
    // Hooks may add, remove or destroy components: work from a copy. A hook
    // that causes a report of its own nests one level deeper, with its own list.
    const size_t depth = static_cast<size_t>(m_DeliveryDepth);
    if (m_Receivers.size() <= depth) m_Receivers.resize(depth + 1);
    m_Receivers[depth].clear();
    // Only components that listen: the others' hooks do nothing.
    for (auto& comp : go.Components())
        if (comp->HookMask() & kHookTrigger) m_Receivers[depth].emplace_back(comp.get());
    if (m_Receivers[depth].empty()) return;
    ++m_DeliveryDepth;
    for (size_t i = 0; i < m_Receivers[depth].size(); ++i) {
        Component* c = m_Receivers[depth][i].Get();
        Collider* o = other.Get();
        if (!c || !c->IsAlive() || !o) continue;
        switch (r) {
            case Report::Enter: c->OnTriggerEnter(*o); break;
            case Report::Stay: c->OnTriggerStay(*o); break;
            case Report::Exit: c->OnTriggerExit(*o); break;
        }
    }
    --m_DeliveryDepth;
    m_Receivers[depth].clear();
}

void PhysicsWorld::Deliver(Report r, Collider& trigger, Collider& other) {
    Ref<Collider> t(&trigger), o(&other);
    SendToObject(trigger.gameObject(), r, o);
    if (Collider* still = o.Get()) SendToObject(still->gameObject(), r, t);
}

void PhysicsWorld::DeliverPendingExits() {
    while (!m_PendingExits.empty()) {
        std::vector<RefPair> batch;
        batch.swap(m_PendingExits);
        for (auto& e : batch)
            if (Collider* t = e.Trigger.Get())
                if (Collider* o = e.Other.Get()) Deliver(Report::Exit, *t, *o);
    }
}

void PhysicsWorld::Step() {
    if (m_InStep) {
        Log::Warning("physics step requested from inside a physics step; ignored");
        return;
    }
    m_InStep = true;
    ++m_StepCount;

    DeliverPendingExits();
    RefreshBodies();
    FindPairs();

    // Sort this step's overlaps into enters and stays; what is left in the
    // table unseen has ended.
    m_Enters.clear();
    m_Stays.clear();
    m_Exits.clear();
    for (const Found& f : m_Found) {
        Collider* t = m_Bodies[f.Trigger].C;
        Collider* o = m_Bodies[f.Other].C;
        uint64_t key = PairKey(t, o);
        auto it = m_Pairs.find(key);
        if (it != m_Pairs.end()) {
            it->second.Seen = m_StepCount;
            m_Stays.push_back({key, &it->second});
        } else {
            m_Enters.push_back({t, o});
        }
    }
    for (auto& [key, p] : m_Pairs)
        if (p.Seen != m_StepCount) m_Exits.push_back(key);
    std::sort(m_Exits.begin(), m_Exits.end());
    // The stays' places in the table hold until a pair is taken out of it.
    const uint64_t removals = m_PairRemovals;

    // Deliver from the lists, checking each pair again: hooks run in between.
    for (uint64_t key : m_Exits) {
        auto it = m_Pairs.find(key);
        if (it == m_Pairs.end() || it->second.Seen == m_StepCount) continue;
        RefPair p{it->second.Trigger, it->second.Other};
        RemovePair(it);
        if (Collider* t = p.Trigger.Get())
            if (Collider* o = p.Other.Get()) Deliver(Report::Exit, *t, *o);
    }
    for (const RefPair& e : m_Enters) {
        Collider* t = e.Trigger.Get();
        Collider* o = e.Other.Get();
        if (!t || !o || !t->Participates() || !o->Participates()) continue;
        if (m_Pairs.count(PairKey(t, o))) continue;
        AddPair(t, o);
        Deliver(Report::Enter, *t, *o);
    }
    for (const Stay& stay : m_Stays) {
        const Pair* pair = stay.Kept;
        if (m_PairRemovals != removals) {
            auto it = m_Pairs.find(stay.Key);
            if (it == m_Pairs.end()) continue;
            pair = &it->second;
        }
        Collider* t = pair->Trigger.Get();
        Collider* o = pair->Other.Get();
        if (!t || !o || !t->Participates() || !o->Participates()) continue;
        Deliver(Report::Stay, *t, *o);
    }
    m_InStep = false;
}

}  // namespace sk
