/*
 * Checks what a level contributes to a nav mesh bake, and whether the baked mesh has the right
 * shape and answers queries correctly. Box levels are built in a scene, gathered by
 * NavBuildInput::FromScene under the shared filter, and baked synchronously through
 * NavWorld::Bake, so no frame has to run first. Results are then read back as surface triangles or
 * through path, raycast and nearest-point queries. Tests on the BakeTest fixture must add their
 * geometry before baking, and must bake before asking what is walkable, since those helpers read
 * the current mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>

#include "engine/nav/NavLevel.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/SphereCollider.h"

using namespace sk;
using namespace navtest;

namespace {

// Seen from above, each axis gives the gap to the nearer side, or 0 between the sides, so a point
// inside the box is at distance 0. Against the wall's x range of -0.5 to 0.5, x = 0.9 gives
// max(-1.4, 0, 0.4) = 0.4.
float DistanceXZ(const Bounds& b, const Vector3& p) {
    float dx = std::max({b.Min.x - p.x, 0.0f, p.x - b.Max.x});
    float dz = std::max({b.Min.z - p.z, 0.0f, p.z - b.Max.z});
    return std::sqrt(dx * dx + dz * dz);
}

// Member order matters: the scene is created from the engine, so the engine must come first, and
// the world, declared last, is destroyed before both. GoogleTest builds a new fixture for each
// test, so no geometry or mesh carries over.
struct BakeTest : ::testing::Test {
    Engine e;
    Scene& s = e.CreateScene("level");
    NavWorld nav;

    void SetUp() override {
        nav.AttachTo(e);
        nav.BakeFilter = navtest::Filter();
    }
    bool Bake() {
        std::string error;
        bool ok = nav.Bake(NavBuildInput::FromScene(s, navtest::Filter()), &error);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; callers wrap the result in ASSERT_TRUE to stop there.
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // True when the walkable surface covers the point (seen from above).
    bool Walkable(const Vector3& p) const {
        auto tris = nav.Mesh()->SurfaceTriangles();
        auto side = [](const Vector3& a, const Vector3& b, const Vector3& q) {
            // The cross product in the XZ plane: its sign tells on which side of the line a-b the
            // point q lies, and height plays no part.
            return (b.x - a.x) * (q.z - a.z) - (b.z - a.z) * (q.x - a.x);
        };
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            float d0 = side(tris[i], tris[i + 1], p), d1 = side(tris[i + 1], tris[i + 2], p),
                  d2 = side(tris[i + 2], tris[i], p);
            // Either winding is accepted, and a zero counts as inside, so points on an edge shared
            // by two triangles are not lost.
            if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
        }
        return false;
    }
    // True when any point of a 0.1 m grid over `area` is walkable.
    bool MeshReaches(const Bounds& area) const {
        for (float x = area.Min.x; x <= area.Max.x; x += 0.1f)
            for (float z = area.Min.z; z <= area.Max.z; z += 0.1f)
                if (Walkable({x, 0, z})) return true;
        return false;
    }
};

}  // namespace

TEST(NavBuildInputTest, ALevelGivesItsFloorAndTheSolidsOfItsFixturesButNotItsFigures) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> add;
        int floors, obstacles;
    };
    const Case cases[] = {
        {"floor", [](Scene& s) { AddBox(s, "Floor_Main", {}, {10, 0.1f, 10}); }, 1, 0},
        {"wall", [](Scene& s) { AddBox(s, "Wall", {}, {1, 2, 1}); }, 0, 1},
        {"sphere and capsule",
         [](Scene& s) {
             s.CreateGameObject("Ball")->AddComponent<SphereCollider>();
             s.CreateGameObject("Post")->AddComponent<CapsuleCollider>();
         },
         0, 2},
        {"trigger zone", [](Scene& s) { AddBox(s, "Zone", {}, {2, 2, 2})->GetComponent<BoxCollider>()->IsTrigger = true; }, 0, 0},
        {"disabled collider", [](Scene& s) { AddBox(s, "Off", {}, {2, 2, 2})->GetComponent<BoxCollider>()->SetEnabled(false); }, 0, 0},
        {"locked fixture under an inactive parent",
         [](Scene& s) {
             // The parent is switched off only after the box is added; the box must still count as
             // an obstacle.
             GameObject* shelf = s.CreateGameObject("Shelf_1");
             AddBox(s, "Body", {}, {2, 1, 1}, shelf);
             shelf->SetActive(false);
         },
         0, 1},
        {"player and what it carries",
         [](Scene& s) {
             // Only the parent has the name the filter ignores, so a count of 0 for the cart shows
             // that ignoring an object covers its children too.
             GameObject* p = s.CreateGameObject("Player");
             p->AddComponent<CapsuleCollider>();
             AddBox(s, "Cart", {}, {1, 1, 1}, p);
         },
         0, 0},
        {"figure with a character controller",
         [](Scene& s) { s.CreateGameObject("Hero")->AddComponent<CharacterController>(); }, 0, 0},
        {"figure with an agent",
         [](Scene& s) {
             // The name is not one the filter ignores, so it is the agent component that must keep
             // the capsule out.
             GameObject* g = s.CreateGameObject("Customer");
             g->AddComponent<NavAgent>();
             g->AddComponent<CapsuleCollider>();
         },
         0, 0},
    };
    Engine engine;
    int n = 0;
    for (const Case& c : cases) {
        // Earlier scenes stay loaded in the same engine, so the counts also show that only the
        // given scene is read.
        Scene& level = engine.CreateScene("case" + std::to_string(n++));
        c.add(level);
        NavBuildInput in = NavBuildInput::FromScene(level, navtest::Filter());
        EXPECT_EQ(in.FloorShapes, c.floors) << c.what;
        EXPECT_EQ(in.ObstacleShapes, c.obstacles) << c.what;
        EXPECT_EQ(in.HasFloor(), c.floors > 0) << c.what;
    }
}

TEST_F(BakeTest, TheMeshCoversTheFloorKeepsClearOfTheWallAndJoinsBothSidesAroundIt) {
    BuildLevel(s);
    ASSERT_TRUE(Bake());
    EXPECT_GT(nav.Mesh()->PolygonCount(), 0);

    // Walls are kept an agent radius away, less a cell and the outline's
    // simplification for the grid.
    float nearest = 1e9f;
    for (float x = -2; x <= 2; x += 0.05f)
        for (float z = -8; z <= 8; z += 0.05f)
            if (Walkable({x, 0, z})) nearest = std::min(nearest, DistanceXZ(kWallFootprint, {x, 0, z}));
    // The two bounds work together: the mesh may not creep towards the wall, nor stay needlessly
    // far from it. Were nothing walkable, nearest would still be 1e9 and the upper bound would
    // fail.
    EXPECT_GT(nearest, nav.BakeSettings.AgentRadius - 0.2f);
    EXPECT_LT(nearest, nav.BakeSettings.AgentRadius + 0.1f);
    // Open floor next to the wall and near the floor's edge is walkable.
    EXPECT_TRUE(MeshReaches({{-2, 0, -1}, {-1, 0, 1}}));
    EXPECT_TRUE(MeshReaches({{8.5f, 0, 8.5f}, {9.5f, 0, 9.5f}}));
    // The surface is at floor height, not on top of the wall.
    for (const Vector3& v : nav.Mesh()->SurfaceTriangles()) ASSERT_NEAR(v.y, 0, 0.1f);

    // Across the wall the walk goes around one of its ends.
    float straight = 10, around = 2 * std::sqrt(5.0f * 5.0f + 6.0f * 6.0f);
    // The reference is the line bent at the wall's end (0, 6), 2 * sqrt(61) or about 15.6 m. The
    // real walk is a little longer, as it must also clear the wall's thickness and the agent
    // radius.
    float len = nav.PathLength({-5, 0, 0}, {5, 0, 0});
    EXPECT_GT(len, around - 0.1f);
    EXPECT_LT(len, around + 1.5f);
    // At z = 8 the line passes beyond the wall's end at z = 6, so nothing bends it.
    EXPECT_NEAR(nav.PathLength({-5, 0, 8}, {5, 0, 8}), straight, 0.05f);
}

TEST(BakeHeight, TheSurfaceLiesOnTheFloorTopWhateverTheFloorsHeightAndThickness) {
    struct Case {
        float top, thickness;
    };
    // The first is the shipped levels' floor: a tenth thick, its top at 0.
    const Case cases[] = {{0, 0.1f}, {0, 0.2f}, {0.37f, 0.1f}, {-1.23f, 0.5f}, {2.5f, 0.05f}};
    for (const Case& c : cases) {
        Engine e;
        Scene& s = e.CreateScene("level");
        NavWorld nav;
        nav.AttachTo(e);
        // The centre lies half a thickness below the wanted top: a top of 0.37 with thickness 0.1
        // puts it at 0.32.
        AddBox(s, "Floor", {0, c.top - c.thickness / 2, 0}, {12, c.thickness, 12});
        // The block stands on the floor across the diagonal walk below, so the agent has to go
        // round it.
        AddBox(s, "Block", {0, c.top + 1, 0}, {2, 2, 2});
        std::string error;
        ASSERT_TRUE(nav.Bake(NavBuildInput::FromScene(s, navtest::Filter()), &error)) << error;
        for (const Vector3& v : nav.Mesh()->SurfaceTriangles()) ASSERT_NEAR(v.y, c.top, 0.002f) << "top " << c.top;
        GameObject* go = s.CreateGameObject("Npc");
        go->transform().SetPosition({-4, c.top, -4});
        NavAgent* a = go->AddComponent<NavAgent>();
        ASSERT_TRUE(a->SetDestination({4, c.top, 4}));
        // Four seconds of walking; height is checked on every frame, while arrival is not
        // required.
        for (int i = 0; i < 120; ++i) {
            e.Frame(kFrame);
            ASSERT_NEAR(a->transform().Position().y, c.top, 0.002f) << "top " << c.top << " frame " << i;
        }
    }
}

TEST_F(BakeTest, RaycastStopsAtTheWallAndPassesOverOpenFloor) {
    BuildLevel(s);
    ASSERT_TRUE(Bake());
    Vector3 hit;
    ASSERT_TRUE(nav.Raycast({-5, 0, 0}, {5, 0, 0}, &hit));
    // The ray ends where the mesh does, an agent radius before the wall's face at x = -0.5.
    EXPECT_NEAR(hit.x, -0.5f - nav.BakeSettings.AgentRadius, 0.15f);
    EXPECT_NEAR(hit.z, 0, 0.01f);
    EXPECT_FALSE(nav.Raycast({-5, 0, 8}, {5, 0, 8}));
}

TEST_F(BakeTest, NearestPointOfFarOffPlacesIsOnTheMeshEdge) {
    BuildLevel(s);
    ASSERT_TRUE(Bake());
    float edge = 10 - nav.BakeSettings.AgentRadius;
    struct Case {
        Vector3 from;
        Vector3 expect;
    };
    const Case cases[] = {
        {{30, 0, 0}, {edge, 0, 0}},         // far beyond the floor's side
        {{3, 5, 3}, {3, 0, 3}},             // above open floor
        {{0.2f, 0, 3}, {0.5f + nav.BakeSettings.AgentRadius, 0, 3}},  // inside the wall, nearer its +x face
    };
    for (const Case& c : cases) {
        Vector3 p;
        ASSERT_TRUE(nav.FindNearest(c.from, p)) << c.from.x;
        EXPECT_NEAR(p.x, c.expect.x, 0.15f) << c.from.x;
        EXPECT_NEAR(p.z, c.expect.z, 0.15f) << c.from.x;
        EXPECT_NEAR(p.y, 0, 0.1f);
    }
    Vector3 p;
    // The point is 290 m beyond the floor's edge, too far for a reach of 50.
    EXPECT_FALSE(nav.FindNearest({300, 0, 0}, p, 50));
}

TEST_F(BakeTest, ALockedFixtureKeepsItsPlaceFreeBeforeItIsUnlocked) {
    BuildLevel(s);
    GameObject* shelf = s.CreateGameObject("Shelf_1");
    AddBox(s, "Body", {5, 0.6f, 5}, {2, 1.2f, 1}, shelf);
    shelf->SetActive(false);
    ASSERT_TRUE(Bake());
    // The body covers x 4 to 6 and z 4.5 to 5.5, so the probed area lies wholly within it.
    EXPECT_FALSE(MeshReaches({{4.5f, 0, 4.8f}, {5.5f, 0, 5.2f}}));
}

TEST_F(BakeTest, FailuresLeaveTheOldMeshAndSayWhy) {
    std::string error;
    // Called directly, since the fixture's Bake expects success.
    EXPECT_FALSE(nav.Bake(NavBuildInput::FromScene(s, navtest::Filter()), &error));
    EXPECT_NE(error.find("floor"), std::string::npos) << error;
    EXPECT_FALSE(nav.HasMesh());

    BuildLevel(s);
    ASSERT_TRUE(Bake());
    const NavMesh* before = nav.Mesh();
    NavBuildInput onlyWall;
    onlyWall.AddBox(Bounds{{0, 0, 0}, {1, 1, 1}}, false);
    EXPECT_FALSE(nav.Bake(onlyWall, &error));
    // Comparing the pointer shows the old mesh was kept, not rebuilt alike.
    EXPECT_EQ(nav.Mesh(), before);
}

TEST_F(BakeTest, AnOversizedFloorIsBakedOnlyAroundTheLevelsSolids) {
    // A floor collider scaled far beyond its walls (1 km wide) would need a
    // grid of a hundred million cells.
    AddBox(s, "Floor", {0, -0.05f, 0}, {1000, 0.1f, 1000});
    // The two walls span 16.4 m in x and 16 m in z, so the limit of 20 below leaves room for a
    // small margin around them.
    AddBox(s, "Wall_E", {8, 1, 0}, {0.4f, 2, 16});
    AddBox(s, "Wall_W", {-8, 1, 0}, {0.4f, 2, 16});
    // Must exist before the bake to catch its warning.
    LogCapture log;
    ASSERT_TRUE(Bake());
    EXPECT_FALSE(log.Warnings().empty());
    const Bounds& b = nav.Mesh()->GetBounds();
    EXPECT_LT(b.Size().x, 20);
    EXPECT_LT(b.Size().z, 20);
    EXPECT_TRUE(MeshReaches({{-1, 0, -1}, {1, 0, 1}}));

    // With nothing to bake around, the bake refuses instead.
    NavBuildInput bare;
    // The flag true marks a floor, so this input has no obstacle to limit the baked area.
    bare.AddBox(Bounds{{-500, -0.1f, -500}, {500, 0, 500}}, true);
    std::string error;
    EXPECT_EQ(NavMesh::Build(bare, {}, &error), nullptr);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}
