/*
 * Turns level geometry into a walkable Detour mesh and stores or reloads that mesh as bytes. Scene
 * colliders are first gathered into one triangle soup, each triangle marked as floor or obstacle;
 * the bake sends it through Recast's stages in a fixed order and packs the result into a single
 * tile. Fresh and stored tiles meet in FromTile, which hands Detour a private copy and keeps the
 * plain bytes for ToBytes. A stored mesh is accepted only under the key it was saved with, so a
 * caller computes BakeKey from the current input and settings before calling FromBytes.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/core/Scene.h"
#include "engine/physics/SphereCollider.h"

namespace sk {

namespace {

// Polygon flag every walkable polygon carries; the query filters include it.
constexpr unsigned short kWalkFlag = 1;

// Inside out on purpose: the first Grow replaces both ends with its point, and until then IsEmpty
// holds.
Bounds EmptyBounds() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

// Height is left out because a box is clipped on x and z alone. A box of zero width still counts
// as non-empty, since the test is strict.
bool IsEmpty(const Bounds& b) { return b.Min.x > b.Max.x || b.Min.z > b.Max.z; }

void Grow(Bounds& b, const Vector3& p) {
    b.Min = {std::min(b.Min.x, p.x), std::min(b.Min.y, p.y), std::min(b.Min.z, p.z)};
    b.Max = {std::max(b.Max.x, p.x), std::max(b.Max.y, p.y), std::max(b.Max.z, p.z)};
}

long long GridCells(const Bounds& b, float cellSize) {
    double w = std::ceil((b.Max.x - b.Min.x) / cellSize), h = std::ceil((b.Max.z - b.Min.z) / cellSize);
    return static_cast<long long>(std::max(0.0, w) * std::max(0.0, h));
}

// Recast reports through a context; keep its errors for the caller's message.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string LastError;

protected:
    // A later error replaces an earlier one, and warnings and progress messages are dropped. The
    // text is taken by length, with a negative length treated as 0.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) LastError.assign(msg, static_cast<size_t>(std::max(0, len)));
    }
};

// Recast's intermediate results, freed whatever step fails.
struct Stages {
    rcHeightfield* Solid = nullptr;
    rcCompactHeightfield* Compact = nullptr;
    rcContourSet* Contours = nullptr;
    rcPolyMesh* Polys = nullptr;
    rcPolyMeshDetail* Detail = nullptr;
    // Recast's free functions accept null, so stages that were not reached need no test here.
    ~Stages() {
        rcFreeHeightField(Solid);
        rcFreeCompactHeightfield(Compact);
        rcFreeContourSet(Contours);
        rcFreePolyMesh(Polys);
        rcFreePolyMeshDetail(Detail);
    }
};

// Callers that return a pointer ignore the result and return nullptr themselves. `error` may be
// null; with a context, Recast's own last message is appended after a colon.
bool Fail(std::string* error, const std::string& what, const BuildContext* ctx = nullptr) {
    if (error) {
        *error = what;
        if (ctx && !ctx->LastError.empty()) *error += ": " + ctx->LastError;
    }
    return false;
}

// Moving figures are not part of the level's shape.
bool IsLeftOut(const GameObject& go, const NavBakeFilter& filter) {
    // CollectObject stops at a left-out object before it reaches the children, so whatever hangs
    // below a figure is left out along with it.
    if (go.GetComponent<CharacterController>() || go.GetComponent<NavAgent>()) return true;
    return filter.IsIgnored && filter.IsIgnored(go);
}

// Walks the tree depth first. A dead or left-out object ends its whole branch, while a disabled or
// trigger collider is skipped by itself and the children are still visited.
void CollectObject(const GameObject& go, NavBuildInput& input, const NavBakeFilter& filter) {
    if (!go.IsAlive() || IsLeftOut(go, filter)) return;
    for (auto& c : go.Components()) {
        auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->IsAlive() || !col->Enabled() || col->IsTrigger || col->IsCharacterController()) continue;
        if (auto* box = dynamic_cast<const BoxCollider*>(col)) {
            // The filter is asked about the object that carries the collider, not its parents.
            // With no IsFloor set, every box is an obstacle and Build then finds no floor.
            bool floor = filter.IsFloor && filter.IsFloor(go);
            input.AddBox(box->GetWorldShape(), floor);
            ++(floor ? input.FloorShapes : input.ObstacleShapes);
        } else if (dynamic_cast<const SphereCollider*>(col) || dynamic_cast<const CapsuleCollider*>(col)) {
            // Round shapes enter as their axis-aligned bounds, so they block somewhat more than
            // their true outline, and they are obstacles even on an object the filter calls floor.
            input.AddBox(col->GetBounds(), false);
            ++input.ObstacleShapes;
        }
    }
    for (auto& child : go.Children()) CollectObject(*child, input, filter);
}

}  // namespace

NavBakeFilter NavBakeFilter::FloorsNamed(std::string prefix) {
    NavBakeFilter f;
    // The lambda owns its copy of the prefix, so the filter can outlive the caller's string. rfind
    // from position 0 can match only at the start: "Ground" accepts "Ground_01" but not
    // "OldGround".
    f.IsFloor = [prefix = std::move(prefix)](const GameObject& go) { return go.name().rfind(prefix, 0) == 0; };
    return f;
}

// ---- input ---------------------------------------------------------------

void NavBuildInput::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool walkable) {
    // Each triangle brings three vertices of its own; nothing is shared with triangles added
    // before.
    int base = static_cast<int>(Vertices.size());
    Vertices.push_back(a);
    Vertices.push_back(b);
    Vertices.push_back(c);
    Triangles.push_back({base, base + 1, base + 2, walkable});
}

// Adds 8 shared vertices and 12 triangles, with the box's own axes giving its rotation.
void NavBuildInput::AddBox(const WorldShape& box, bool walkable) {
    Vector3 corner[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 p = box.Center;
        for (int axis = 0; axis < 3; ++axis) {
            // Bit `axis` of the corner number picks the side: corner 5 (binary 101) lies at +x,
            // -y, +z.
            float sign = (i >> axis) & 1 ? 1.0f : -1.0f;
            p += box.Axis[axis] * (box.HalfExtents[axis] * sign);
        }
        corner[i] = p;
    }
    // Corner index bits are (x, y, z); each face is a quad of four corners.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Taken before the corners are appended, so the face indices can be shifted past the vertices
    // already there.
    int base = static_cast<int>(Vertices.size());
    for (const Vector3& p : corner) Vertices.push_back(p);
    for (const auto& f : kFaces) {
        Vector3 faceCenter = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
        Vector3 outward = faceCenter - box.Center;
        for (int t = 0; t < 2; ++t) {
            // Splits the quad into a fan from its first corner: {0, 2, 6, 4} becomes 0-2-6 and
            // 0-6-4. This needs the corners in kFaces to run around the face, not across it.
            int a = f[0], b = f[1 + t], c = f[2 + t];
            // Recast takes the face normal as (b - a) x (c - a); it must point out of the box.
            Vector3 n = Vector3::Cross(corner[b] - corner[a], corner[c] - corner[a]);
            // Swapping two corners reverses the normal. The winding decides walkability, because
            // Recast compares the normal's upward part with the slope limit; a top face wound
            // downward would not count as floor. Testing against the centre also holds for
            // mirrored axes.
            if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
            Triangles.push_back({base + a, base + b, base + c, walkable});
        }
    }
}

void NavBuildInput::AddBox(const Bounds& box, bool walkable) {
    AddBox(WorldShape::MakeBox(box.Center(), Quaternion::Identity(), box.Extents()), walkable);
}

bool NavBuildInput::HasFloor() const {
    return std::any_of(Triangles.begin(), Triangles.end(), [](const Triangle& t) { return t.Walkable; });
}

Bounds NavBuildInput::FloorBounds() const {
    Bounds b = EmptyBounds();
    for (const Triangle& t : Triangles)
        if (t.Walkable)
            for (int i : {t.A, t.B, t.C}) Grow(b, Vertices[static_cast<size_t>(i)]);
    // Without any floor triangle the infinities must not leak out, so a default box is returned
    // instead.
    return IsEmpty(b) ? Bounds{} : b;
}

Bounds NavBuildInput::ObstacleBounds() const {
    Bounds b = EmptyBounds();
    for (const Triangle& t : Triangles)
        if (!t.Walkable)
            for (int i : {t.A, t.B, t.C}) Grow(b, Vertices[static_cast<size_t>(i)]);
    return IsEmpty(b) ? Bounds{} : b;
}

// Appends to what is already there, which is how FromScenes merges several scenes into one input.
void NavBuildInput::AddScene(const Scene& scene, const NavBakeFilter& filter) {
    for (auto& root : scene.RootObjects()) CollectObject(*root, *this, filter);
}

NavBuildInput NavBuildInput::FromScene(const Scene& scene, const NavBakeFilter& filter) {
    NavBuildInput input;
    input.AddScene(scene, filter);
    return input;
}

NavBuildInput NavBuildInput::FromScenes(const Engine& engine, const NavBakeFilter& filter) {
    NavBuildInput input;
    for (Scene* s : engine.Scenes()) input.AddScene(*s, filter);
    return input;
}

// ---- bake ----------------------------------------------------------------

NavMesh::~NavMesh() { dtFreeNavMesh(m_Mesh); }

// Returns null on failure, with the reason in `error` if one was given. Recast's intermediate
// results belong to `st` and are released on every return path after it is declared.
std::unique_ptr<NavMesh> NavMesh::Build(const NavBuildInput& input, NavBuildSettings s, std::string* error) {
    if (!input.HasFloor()) {
        Fail(error, "no walkable floor to bake");
        return nullptr;
    }
    // A radius of 0 is allowed and simply erodes nothing; the two cell sizes are divisors below,
    // so they must be above 0.
    if (s.CellSize <= 0 || s.CellHeight <= 0 || s.AgentHeight <= 0 || s.AgentRadius < 0) {
        Fail(error, "navigation cell sizes and agent height must be positive");
        return nullptr;
    }

    // The grid covers the floor, from the lowest floor to the highest solid.
    Bounds area = input.FloorBounds();
    // Recast rounds a floor's top up to the next cell boundary, so a top that
    // falls a hair past one would leave figures standing a whole cell above
    // the floor. The grid starts so that the highest floor's top lies just
    // under a boundary: its walkable surface comes out within a millimetre.
    const float floorTop = area.Max.y;
    // The extra cell keeps the grid's start below the lowest floor point. With cells of 0.1 m and
    // a floor from -0.45 to 0, this is 5 + 1 = 6 and the grid starts at -0.599; the top then lies
    // 5.99 cells up, rounds to 6 and comes out at 0.001.
    const float cells = std::ceil((floorTop - area.Min.y) / s.CellHeight) + 1.0f;
    area.Min.y = floorTop - cells * s.CellHeight + s.CellHeight * 0.01f;
    for (const Vector3& v : input.Vertices) area.Max.y = std::max(area.Max.y, v.y);
    // Headroom for a figure standing on the highest point.
    area.Max.y += s.AgentHeight;
    // Too many cells: try again with the part of the floor near the obstacles. Just x and z are
    // clipped, so the height alignment worked out above stays valid.
    if (GridCells(area, s.CellSize) > s.MaxGridCells) {
        Bounds solids = input.ObstacleBounds().Expanded(1.0f);
        Bounds clipped = area;
        clipped.Min.x = std::max(area.Min.x, solids.Min.x);
        clipped.Min.z = std::max(area.Min.z, solids.Min.z);
        clipped.Max.x = std::min(area.Max.x, solids.Max.x);
        clipped.Max.z = std::min(area.Max.z, solids.Max.z);
        // ObstacleShapes is counted by the scene walk, not by AddBox or AddTriangle, so an input
        // filled by hand has to count its shapes itself to be eligible for clipping.
        bool usable = input.ObstacleShapes > 0 && !IsEmpty(clipped) && GridCells(clipped, s.CellSize) <= s.MaxGridCells;
        if (!usable) {
            Fail(error, fmt::format("walkable floor of {:.0f} x {:.0f} m is too large for cells of {} m",
                                    area.Size().x, area.Size().z, s.CellSize));
            return nullptr;
        }
        // The bake still succeeds here, and `error` stays untouched; the log is where the smaller
        // area shows up.
        Log::Warning("navigation: the floor spans {:.0f} x {:.0f} m; baking only the {:.0f} x {:.0f} m around the level's solids",
                     area.Size().x, area.Size().z, clipped.Size().x, clipped.Size().z);
        area = clipped;
    }

    rcConfig cfg{};
    cfg.cs = s.CellSize;
    cfg.ch = s.CellHeight;
    cfg.walkableSlopeAngle = s.AgentMaxSlope;
    // Metres become whole cells, rounded toward the stricter side: height and radius up, climb
    // down. With 0.2 m cells, a height of 1.9 gives 10, a climb of 0.5 gives 2 and a radius of 0.5
    // gives 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.AgentHeight / s.CellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.AgentMaxClimb / s.CellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.AgentRadius / s.CellSize));
    cfg.maxEdgeLen = static_cast<int>(s.EdgeMaxLength / s.CellSize);
    cfg.maxSimplificationError = s.EdgeMaxError;
    // Region sizes are side lengths in cells, while Recast wants areas in cells: a size of 8
    // becomes 64.
    cfg.minRegionArea = static_cast<int>(s.RegionMinSize * s.RegionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.RegionMergeSize * s.RegionMergeSize);
    // Six is the most vertices a Detour polygon can hold; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    // A distance below 0.9 turns interior height sampling off; otherwise it is a multiple of the
    // cell size, so 6 with 0.2 m cells samples every 1.2 m.
    cfg.detailSampleDist = s.DetailSampleDistance < 0.9f ? 0 : s.CellSize * s.DetailSampleDistance;
    cfg.detailSampleMaxError = s.CellHeight * s.DetailSampleMaxError;
    const float bmin[3] = {area.Min.x, area.Min.y, area.Min.z};
    const float bmax[3] = {area.Max.x, area.Max.y, area.Max.z};
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    Stages st;

    // Flattened in the input's order, so the triangle indices fit unchanged and both triangle
    // lists can share this one array.
    std::vector<float> verts;
    verts.reserve(input.Vertices.size() * 3);
    for (const Vector3& v : input.Vertices) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
    }
    const int nv = static_cast<int>(input.Vertices.size());
    std::vector<int> floorTris, solidTris;
    for (const auto& t : input.Triangles) {
        auto& out = t.Walkable ? floorTris : solidTris;
        out.insert(out.end(), {t.A, t.B, t.C});
    }

    st.Solid = rcAllocHeightfield();
    if (!st.Solid || !rcCreateHeightfield(&ctx, *st.Solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Fail(error, "could not create the height field", &ctx);
        return nullptr;
    }
    // Floors first, then solids: where a solid stands on the floor the merged
    // column takes the solid's top and its unwalkable area.
    const int nFloor = static_cast<int>(floorTris.size() / 3), nSolid = static_cast<int>(solidTris.size() / 3);
    // Starts as unwalkable; the marking pass then raises just the triangles flat enough for the
    // slope limit.
    std::vector<unsigned char> floorAreas(static_cast<size_t>(nFloor), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, floorTris.data(), nFloor,
                            floorAreas.data());
    // Solids skip the marking pass, so even a level top stays unwalkable.
    std::vector<unsigned char> solidAreas(static_cast<size_t>(nSolid), RC_NULL_AREA);
    // The last argument is Recast's merge threshold: when two spans join and their tops differ by
    // no more than the climb, the walkable area wins. A solid that low on the floor can therefore
    // be walked over, and a taller one blocks.
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, floorTris.data(), floorAreas.data(), nFloor, *st.Solid,
                              cfg.walkableClimb) ||
        (nSolid > 0 && !rcRasterizeTriangles(&ctx, verts.data(), nv, solidTris.data(), solidAreas.data(), nSolid,
                                             *st.Solid, cfg.walkableClimb))) {
        Fail(error, "could not rasterize the level", &ctx);
        return nullptr;
    }
    // Both filters need the finished columns of floors and solids. The first takes away spans
    // beside a drop deeper than the climb, the second spans with too little clearance above them.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.Solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.Solid);

    // Each step works on the result of the one before. Erosion comes before the regions so that
    // the mesh covers where an agent's centre may be, not where its edge may reach, and the region
    // step needs the distance field.
    st.Compact = rcAllocCompactHeightfield();
    if (!st.Compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.Solid, *st.Compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.Compact) || !rcBuildDistanceField(&ctx, *st.Compact) ||
        !rcBuildRegions(&ctx, *st.Compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Fail(error, "could not build the walkable regions", &ctx);
        return nullptr;
    }
    st.Contours = rcAllocContourSet();
    if (!st.Contours ||
        !rcBuildContours(&ctx, *st.Compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *st.Contours)) {
        Fail(error, "could not trace the walkable outlines", &ctx);
        return nullptr;
    }
    st.Polys = rcAllocPolyMesh();
    if (!st.Polys || !rcBuildPolyMesh(&ctx, *st.Contours, cfg.maxVertsPerPoly, *st.Polys)) {
        Fail(error, "could not build the polygons", &ctx);
        return nullptr;
    }
    // Recast does not treat an empty mesh as an error, so it is caught here. It happens, for
    // instance, when a floor is narrower than twice the agent radius and erodes away.
    if (st.Polys->npolys == 0) {
        Fail(error, "the floor leaves no walkable area for agents of this size");
        return nullptr;
    }
    st.Detail = rcAllocPolyMeshDetail();
    if (!st.Detail ||
        !rcBuildPolyMeshDetail(&ctx, *st.Polys, *st.Compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *st.Detail)) {
        Fail(error, "could not build the surface detail", &ctx);
        return nullptr;
    }
    // A polygon with flag 0 matches no include mask, so queries pass over it.
    for (int i = 0; i < st.Polys->npolys; ++i)
        st.Polys->flags[i] = st.Polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = st.Polys->verts;
    params.vertCount = st.Polys->nverts;
    params.polys = st.Polys->polys;
    params.polyAreas = st.Polys->areas;
    params.polyFlags = st.Polys->flags;
    params.polyCount = st.Polys->npolys;
    params.nvp = st.Polys->nvp;
    params.detailMeshes = st.Detail->meshes;
    params.detailVerts = st.Detail->verts;
    params.detailVertsCount = st.Detail->nverts;
    params.detailTris = st.Detail->tris;
    params.detailTriCount = st.Detail->ntris;
    // These three are in metres, from the settings, unlike the cell counts in `cfg`; the polygon
    // vertices stay in cells and are scaled by `cs` and `ch`.
    params.walkableHeight = s.AgentHeight;
    params.walkableRadius = s.AgentRadius;
    params.walkableClimb = s.AgentMaxClimb;
    rcVcopy(params.bmin, st.Polys->bmin);
    rcVcopy(params.bmax, st.Polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail(error, "could not pack the navigation mesh (too many vertices for one tile?)");
        return nullptr;
    }
    // Moves the bytes from Detour's allocator into a vector, the form in which a stored tile
    // reaches FromTile too.
    std::vector<unsigned char> tile(data, data + dataSize);
    dtFree(data);
    return FromTile(std::move(tile), s, area, st.Polys->npolys, error);
}

std::unique_ptr<NavMesh> NavMesh::FromTile(std::vector<unsigned char> tile, const NavBuildSettings& settings,
                                           const Bounds& area, int polygons, std::string* error) {
    // The mesh links its tile up in place, so it gets a copy of its own and
    // the bytes as baked are kept for storing.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!data) {
        Fail(error, "out of memory for the navigation mesh");
        return nullptr;
    }
    std::copy(tile.begin(), tile.end(), data);
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->m_Mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh takes ownership of `data` once init succeeds and frees it
    // along with itself. Until then the copy belongs to this method, hence the dtFree on failure.
    if (!mesh->m_Mesh || dtStatusFailed(mesh->m_Mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        Fail(error, "could not initialise the navigation mesh");
        return nullptr;
    }
    mesh->m_TileData = std::move(tile);
    mesh->m_Settings = settings;
    mesh->m_Bounds = area;
    mesh->m_PolygonCount = polygons;
    return mesh;
}

// ---- stored meshes -------------------------------------------------------

namespace {

// Bumped whenever the bake or the stored layout changes, so that meshes
// stored by an older game are baked again rather than trusted.
constexpr uint32_t kStoredLayout = 1;
constexpr char kMagic[8] = {'S', 'K', 'N', 'A', 'V', 'M', 'S', 'H'};

// FNV-1a, 64 bits.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // The state carries over between calls, so the order in which values are fed in is part of the
    // result.
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

uint64_t Checksum(const unsigned char* p, size_t n) {
    Hasher h;
    h.Bytes(p, n);
    return h.h;
}

// The settings field by field (no padding bytes hashed or stored).
template <class F>
void EachSetting(NavBuildSettings& s, F&& f) {
    // This order serves the key, the writer and the reader alike. A field added, removed or moved
    // here changes the stored layout, so kStoredLayout must change with it. The reference is not
    // const because FromBytes assigns through it; the other callers pass a copy.
    f(s.CellSize), f(s.CellHeight), f(s.AgentRadius), f(s.AgentHeight), f(s.AgentMaxClimb), f(s.AgentMaxSlope);
    f(s.RegionMinSize), f(s.RegionMergeSize), f(s.EdgeMaxLength), f(s.EdgeMaxError);
    f(s.DetailSampleDistance), f(s.DetailSampleMaxError), f(s.MaxGridCells);
}

class Writer {
public:
    std::vector<unsigned char> Out;
    template <class T>
    void Value(const T& v) {
        // Stores the value's memory as it is, in the machine's byte order, so it suits plain
        // numbers and not types that hold pointers.
        auto* b = reinterpret_cast<const unsigned char*>(&v);
        Out.insert(Out.end(), b, b + sizeof v);
    }
};

class Reader {
public:
    Reader(const unsigned char* p, size_t n) : m_P(p), m_N(n) {}
    template <class T>
    bool Value(T& v) {
        // m_At does not pass m_N, so the subtraction cannot wrap, whereas adding to m_At could. A
        // failed read leaves both the value and the position as they were.
        if (m_N - m_At < sizeof v) return false;
        std::memcpy(&v, m_P + m_At, sizeof v);
        m_At += sizeof v;
        return true;
    }
    const unsigned char* Here() const { return m_P + m_At; }
    size_t Left() const { return m_N - m_At; }

private:
    const unsigned char* m_P;
    size_t m_N;
    size_t m_At = 0;
};

}  // namespace

// Depends on order as well as content: the same triangles added in another sequence give another
// key, and the level is baked anew. The counts are hashed as size_t, so the key also differs
// between 32-bit and 64-bit builds.
uint64_t NavMesh::BakeKey(const NavBuildInput& input, const NavBuildSettings& settings) {
    Hasher h;
    h.Value(kStoredLayout);
    h.Value(DT_NAVMESH_VERSION);
    NavBuildSettings s = settings;
    EachSetting(s, [&](auto& v) { h.Value(v); });
    h.Value(input.Vertices.size());
    for (const Vector3& v : input.Vertices) h.Value(v.x), h.Value(v.y), h.Value(v.z);
    h.Value(input.Triangles.size());
    for (const auto& t : input.Triangles) h.Value(t.A), h.Value(t.B), h.Value(t.C), h.Value(t.Walkable);
    return h.h;
}

// Layout: magic, layout number, key, settings, bounds, polygon count, tile size, checksum, tile
// bytes. FromBytes reads in exactly this order.
std::vector<unsigned char> NavMesh::ToBytes(uint64_t key) const {
    Writer w;
    for (char c : kMagic) w.Value(c);
    w.Value(kStoredLayout);
    w.Value(key);
    NavBuildSettings s = m_Settings;
    EachSetting(s, [&](auto& v) { w.Value(v); });
    for (float f : {m_Bounds.Min.x, m_Bounds.Min.y, m_Bounds.Min.z, m_Bounds.Max.x, m_Bounds.Max.y, m_Bounds.Max.z})
        w.Value(f);
    // Fixed-width casts keep the stored size independent of the platform's int and size_t.
    w.Value(static_cast<int32_t>(m_PolygonCount));
    w.Value(static_cast<uint64_t>(m_TileData.size()));
    w.Value(Checksum(m_TileData.data(), m_TileData.size()));
    w.Out.insert(w.Out.end(), m_TileData.begin(), m_TileData.end());
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // buffer would be copied.
    return std::move(w.Out);
}

// Checks run from the outside in: kind and layout, key, lengths, checksum, then the tile's own
// header. Each one relies on those before it, so their order matters.
std::unique_ptr<NavMesh> NavMesh::FromBytes(const unsigned char* data, size_t size, uint64_t key, std::string* error) {
    // Null data is read as zero bytes, whatever `size` says.
    Reader r(data, data ? size : 0);
    char magic[sizeof kMagic];
    for (char& c : magic)
        if (!r.Value(c)) break;
    uint32_t layout = 0;
    uint64_t storedKey = 0;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), magic) || !r.Value(layout) || layout != kStoredLayout) {
        Fail(error, "not a stored navigation mesh of this version");
        return nullptr;
    }
    if (!r.Value(storedKey) || storedKey != key) {
        Fail(error, "the stored navigation mesh was baked from another level or other settings");
        return nullptr;
    }
    NavBuildSettings s;
    bool ok = true;
    // After the first failed read `ok` stays false and the rest is skipped, so one test further
    // down covers the whole block.
    EachSetting(s, [&](auto& v) { ok = ok && r.Value(v); });
    float box[6] = {};
    for (float& f : box) ok = ok && r.Value(f);
    int32_t polygons = 0;
    uint64_t tileSize = 0, checksum = 0;
    ok = ok && r.Value(polygons) && r.Value(tileSize) && r.Value(checksum);
    // The tile must be exactly what is left, neither shorter nor longer, and big enough for the
    // header copied below. The upper limit keeps the size within the int that FromTile passes to
    // Detour.
    if (!ok || tileSize != r.Left() || tileSize < sizeof(dtMeshHeader) || tileSize > (1u << 30)) {
        Fail(error, "the stored navigation mesh is cut short or has bytes to spare");
        return nullptr;
    }
    if (Checksum(r.Here(), r.Left()) != checksum) {
        Fail(error, "the stored navigation mesh is damaged");
        return nullptr;
    }
    // Copied out rather than cast in place, because the tile may begin at an address not aligned
    // for the struct.
    dtMeshHeader header;
    std::memcpy(&header, r.Here(), sizeof header);
    // The tile's parts, as the mesh will lay them out, must fill it exactly.
    auto counts = {header.vertCount, header.polyCount, header.maxLinkCount, header.detailMeshCount,
                   header.detailVertCount, header.detailTriCount, header.bvNodeCount, header.offMeshConCount};
    // The limit of 2^24 keeps each part's byte count within the int that dtAlign4 takes, and
    // negative counts are turned away before any multiplication.
    bool sane = std::all_of(counts.begin(), counts.end(), [](int n) { return n >= 0 && n < (1 << 24); });
    if (sane) {
        // Adds up the parts with Detour's 4-byte padding. Ten vertices, for example, account for
        // 120 bytes at three floats each, and five detail triangles for 20.
        const long long parts = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * header.vertCount) +
                                dtAlign4(sizeof(dtPoly) * header.polyCount) +
                                dtAlign4(sizeof(dtLink) * header.maxLinkCount) +
                                dtAlign4(sizeof(dtPolyDetail) * header.detailMeshCount) +
                                dtAlign4(sizeof(float) * 3 * header.detailVertCount) +
                                dtAlign4(4 * header.detailTriCount) + dtAlign4(sizeof(dtBVNode) * header.bvNodeCount) +
                                dtAlign4(sizeof(dtOffMeshConnection) * header.offMeshConCount);
        sane = parts == static_cast<long long>(tileSize);
    }
    if (!sane || header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION ||
        header.polyCount != polygons) {
        Fail(error, "the stored navigation mesh's tile does not match its description");
        return nullptr;
    }
    std::vector<unsigned char> tile(r.Here(), r.Here() + r.Left());
    Bounds area{{box[0], box[1], box[2]}, {box[3], box[4], box[5]}};
    return FromTile(std::move(tile), s, area, polygons, error);
}

// Three consecutive points form one triangle, with no sharing between triangles. The finer detail
// triangles are used, so the result follows the floor's height more closely than the flat
// polygons.
std::vector<Vector3> NavMesh::SurfaceTriangles() const {
    std::vector<Vector3> out;
    const dtNavMesh* nav = m_Mesh;
    for (int ti = 0; ti < nav->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = nav->getTile(ti);
        // A tile slot without a header is unused.
        if (!tile || !tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& p = tile->polys[pi];
            // An off-mesh connection is a link between two points and has no surface to list.
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[pi];
            for (int j = 0; j < pd.triCount; ++j) {
                // Detail triangles take four bytes each: three corner indices and one of edge
                // flags, hence the factor 4.
                const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below the polygon's vertex count name its own corners, and higher
                    // ones continue into the detail vertices. With 5 corners and vertBase 40,
                    // index 7 is detail vertex 40 + 7 - 5 = 42, which starts at float 126.
                    const float* v = t[k] < p.vertCount
                                         ? &tile->verts[p.verts[t[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + t[k] - p.vertCount) * 3];
                    out.push_back({v[0], v[1], v[2]});
                }
            }
        }
    }
    return out;
}

}  // namespace sk
