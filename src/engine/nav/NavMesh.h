#pragma once
// Baking the navigation mesh: the level's walkable floor and its solid shapes
// go in as triangles, a polygon mesh that agents walk on comes out. This is
// the build-time half of navigation; NavWorld is the run-time half.
//
// What a level contributes (NavBuildInput::FromScene) is the game's to say,
// through a NavBakeFilter:
//   - walkable floor: every BoxCollider on an object the filter calls floor
//     (the top of the box is where agents stand);
//   - obstacles: every other enabled, non-trigger box, sphere or capsule
//     collider, as a box, except those under objects the filter ignores and
//     those of objects with a character controller or a navigation agent
//     (moving figures are never part of the level's shape).
// Colliders under inactive objects are baked too. Fixtures that appear when
// the player unlocks them (shelves, machines) therefore have their place
// kept free from the start, and the mesh never has to change while a level
// is played.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsGeometry.h"

class dtNavMesh;

namespace sk {

class Engine;
class GameObject;
class Scene;

// Which objects of a scene are floor and which the bake leaves out (with
// their children). Empty functions mean "none".
struct NavBakeFilter {
    std::function<bool(const GameObject&)> IsFloor;
    std::function<bool(const GameObject&)> IsIgnored;

    // Floor is every object whose name starts with `prefix`; nothing else is left out.
    static NavBakeFilter FloorsNamed(std::string prefix);
};

struct NavBuildSettings {
    float CellSize = 0.1f;        // metres, across the floor
    float CellHeight = 0.05f;     // metres, up
    float AgentRadius = 0.35f;    // walls and obstacles are kept this far from the walkable area
    float AgentHeight = 2.0f;     // least headroom over walkable floor
    float AgentMaxClimb = 0.3f;   // highest step between neighbouring floor cells
    float AgentMaxSlope = 45.0f;  // degrees
    float RegionMinSize = 8;      // cells per side: smaller islands are dropped
    float RegionMergeSize = 20;   // cells per side: smaller regions merge into neighbours
    float EdgeMaxLength = 12.0f;  // metres
    float EdgeMaxError = 1.3f;    // cells
    float DetailSampleDistance = 6;  // cells
    float DetailSampleMaxError = 1;  // cell heights
    // A floor larger than this many cells is not baked whole (see Build).
    long long MaxGridCells = 4'000'000;
};

// Triangles to bake, each either walkable floor or part of an obstacle.
struct NavBuildInput {
    struct Triangle {
        int A, B, C;
        bool Walkable;
    };
    std::vector<Vector3> Vertices;
    std::vector<Triangle> Triangles;
    int FloorShapes = 0;
    int ObstacleShapes = 0;

    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool walkable);
    // An oriented box (a WorldShape of kind Box) as its twelve triangles.
    void AddBox(const WorldShape& box, bool walkable);
    void AddBox(const Bounds& box, bool walkable);

    bool HasFloor() const;
    // World box around the walkable (or the obstacle) triangles; empty when there are none.
    Bounds FloorBounds() const;
    Bounds ObstacleBounds() const;

    // The floor and obstacles of one scene, or of every scene of the engine.
    static NavBuildInput FromScene(const Scene& scene, const NavBakeFilter& filter);
    static NavBuildInput FromScenes(const Engine& engine, const NavBakeFilter& filter);
    void AddScene(const Scene& scene, const NavBakeFilter& filter);
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes the input with Recast. Returns null and sets `error` when there is
    // no walkable floor or the build fails. A floor too large for
    // MaxGridCells is baked only around the obstacles (with a warning); a level
    // whose walls enclose it loses nothing by that.
    static std::unique_ptr<NavMesh> Build(const NavBuildInput& input, NavBuildSettings settings = {},
                                          std::string* error = nullptr);

    dtNavMesh* Detour() const { return m_Mesh; }
    const NavBuildSettings& Settings() const { return m_Settings; }
    // The baked area (the grid's box).
    const Bounds& GetBounds() const { return m_Bounds; }
    int PolygonCount() const { return m_PolygonCount; }
    // The walkable surface as world triangles, three points each (for
    // debugging views and tests).
    std::vector<Vector3> SurfaceTriangles() const;

    // What identifies a bake: the input's triangles and the settings (and the
    // layout of the stored mesh). The same key means the same mesh.
    static uint64_t BakeKey(const NavBuildInput& input, const NavBuildSettings& settings);
    // The mesh as bytes, to be read back by FromBytes: the packed tile exactly
    // as the bake made it, with the bake's key, box and settings.
    std::vector<unsigned char> ToBytes(uint64_t key) const;
    // A mesh from ToBytes' bytes, or null (with `error`) when they are not a
    // whole, unchanged mesh of this key.
    static std::unique_ptr<NavMesh> FromBytes(const unsigned char* data, size_t size, uint64_t key,
                                              std::string* error = nullptr);
    // The packed tile as the bake made it (before the mesh linked it up).
    const std::vector<unsigned char>& TileData() const { return m_TileData; }

private:
    NavMesh() = default;
    static std::unique_ptr<NavMesh> FromTile(std::vector<unsigned char> tile, const NavBuildSettings& settings,
                                             const Bounds& area, int polygons, std::string* error);
    dtNavMesh* m_Mesh = nullptr;
    std::vector<unsigned char> m_TileData;
    NavBuildSettings m_Settings;
    Bounds m_Bounds;
    int m_PolygonCount = 0;
};

}  // namespace sk
