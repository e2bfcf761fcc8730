// The shipped levels bake into one walkable area that links the customers'
// door, every shelf, the storage and the checkstand.
#include <gtest/gtest.h>

#include "support/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/PlatformComponents.h"
#include "game/model/StoreNavFilter.h"

using namespace sk;

namespace {

class LevelNavTest : public ::testing::TestWithParam<const char*> {};

// Points all over a triangle: its corners, along its edges and inside.
std::vector<Vector3> SamplesOf(const Vector3& a, const Vector3& b, const Vector3& c) {
    std::vector<Vector3> out;
    constexpr int n = 8;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
            out.push_back(a + (b - a) * u + (c - a) * v);
        }
    return out;
}

}  // namespace

TEST_P(LevelNavTest, EveryPlaceAFigureWalksToIsReachableFromTheDoor) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    Scene* level = test::LoadLevelScene(e, GetParam());
    ASSERT_NE(level, nullptr);
    NavWorld nav;
    nav.AttachTo(e);
    std::string error;
    ASSERT_TRUE(nav.Bake(NavBuildInput::FromScene(*level, sk::game::StoreNavFilter()), sk::game::StoreNavSettings(), &error)) << error;

    GameObject* door = level->FindByPath("Store/CustomerSpawn");
    ASSERT_NE(door, nullptr);
    int checked = 0;
    std::vector<std::string> paths = {"Store/Storage/OperatePoint", "Store/Checkstand/OperatePoint", "Store/AssistantSpawn",
                                      "Store/UpgradeZone", "Store/VipZone", "Store/BackPosition"};
    for (int i = 1; i <= 14; ++i) paths.push_back("Store/Shelf_" + std::to_string(i) + "/OperatePoint");
    for (int i = 1; i <= 3; ++i) {
        paths.push_back("Store/VendingMachine_" + std::to_string(i) + "/MoneyPile");
        paths.push_back("Effects/MoneyPickup_" + std::to_string(i));
    }
    for (int i = 2; i <= 7; ++i) paths.push_back("Store/Unlock_Exit_Level" + std::to_string(i));
    for (const std::string& path : paths) {
        GameObject* target = level->FindByPath(path);
        if (!target) continue;  // not every level has every fixture
        ++checked;
        Vector3 at = target->transform().Position(), onMesh;
        ASSERT_TRUE(nav.FindNearest(at, onMesh)) << path;
        // The point is on the mesh or just beside a fixture's edge.
        EXPECT_LT(std::hypot(onMesh.x - at.x, onMesh.z - at.z), 1.0f) << path;
        EXPECT_GE(nav.PathLength(door->transform().Position(), at), 0) << path << " cannot be reached";
    }
    EXPECT_GE(checked, 3);
    Log::SetConsoleEnabled(true);
}

// Fixtures are obstacles: no walkable ground lies under the desk, a shelf,
// the storage's crates or a machine, nor so near them that a figure standing
// there would overlap them.
TEST_P(LevelNavTest, NoWalkableGroundUnderOrAgainstAFixture) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    Scene* level = test::LoadLevelScene(e, GetParam());
    ASSERT_NE(level, nullptr);
    NavWorld nav;
    nav.AttachTo(e);
    std::string error;
    ASSERT_TRUE(nav.Bake(NavBuildInput::FromScene(*level, sk::game::StoreNavFilter()), sk::game::StoreNavSettings(), &error)) << error;
    auto tris = nav.Mesh()->SurfaceTriangles();
    // A figure is 0.35 m wide each way from where it stands, and leans as it walks.
    constexpr float kFigure = 0.38f;
    int fixtures = 0;
    for (GameObject* store = level->FindByPath("Store"); store;) {
        for (BoxCollider* box : store->GetComponentsInChildren<BoxCollider>(true)) {
            if (box->IsTrigger) continue;
            ++fixtures;
            Bounds b = box->GetBounds();
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                for (const Vector3& v : SamplesOf(tris[i], tris[i + 1], tris[i + 2])) {
                    float dx = std::max({b.Min.x - v.x, 0.0f, v.x - b.Max.x});
                    float dz = std::max({b.Min.z - v.z, 0.0f, v.z - b.Max.z});
                    ASSERT_GE(std::hypot(dx, dz), kFigure)
                        << box->gameObject().Path() << ": walkable at " << v.x << ", " << v.z;
                }
        }
        break;
    }
    EXPECT_GE(fixtures, 4);
    Log::SetConsoleEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelNavTest,
                         ::testing::Values("level_1", "level_2", "level_3", "level_4", "level_5", "level_6", "level_7"));
