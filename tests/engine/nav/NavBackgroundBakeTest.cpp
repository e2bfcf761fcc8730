#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/nav/NavLevel.h"

using namespace navtest;

namespace {

// Steps the world until the worker's mesh has arrived. The worker shares the
// machine with whatever else runs, so the bound is a generous two minutes of
// real time, not a count of frames.
int StepUntilBaked(Engine& e, NavWorld& nav) {
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (; (nav.BakePending() || !nav.HasMesh()) && std::chrono::steady_clock::now() < until; ++frames) {
        e.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

}  // namespace

// A level baked on the worker: nobody walks until the mesh is there, then the
// agent walks on the same mesh the frame's own bake makes, and a second level
// loaded in place of the first is baked afresh.
TEST(NavBackgroundBake, AgentsWaitForTheWorkersMeshWhichIsTheFramesOwn) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    NavWorld nav;
    nav.AttachTo(e);
    nav.BakeFilter = Filter();
    nav.BakeInBackground = true;
    GameObject* go = s.CreateGameObject("Npc");
    go->transform().SetPosition({-5, 0, 0});
    NavAgent* agent = go->AddComponent<NavAgent>();
    agent->SetDestination({5, 0, 0});

    e.Frame(kFrame);
    ASSERT_TRUE(nav.BakePending() || nav.HasMesh());
    if (nav.BakePending()) {
        EXPECT_FALSE(agent->IsOnNavMesh()) << "walking before the mesh is there";
        EXPECT_EQ(go->transform().Position(), (Vector3{-5, 0, 0}));
    }
    StepUntilBaked(e, nav);
    ASSERT_TRUE(nav.HasMesh());

    auto same = NavMesh::Build(NavBuildInput::FromScene(s, Filter()), nav.BakeSettings);
    ASSERT_TRUE(same);
    EXPECT_EQ(nav.Mesh()->PolygonCount(), same->PolygonCount());
    std::vector<Vector3> a = nav.Mesh()->SurfaceTriangles(), b = same->SurfaceTriangles();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_LT(Vector3::Distance(a[i], b[i]), 1e-6f) << "vertex " << i;

    for (int i = 0; i < 400 && !agent->HasArrived(); ++i) e.Frame(kFrame);
    EXPECT_TRUE(agent->HasArrived()) << "the destination set before the mesh was walked to";

    // Another level in place of the first: the old mesh goes, the new one comes from the worker.
    Scene& next = e.CreateScene("level_2");
    AddBox(next, "Floor2", {40, -0.1f, 0}, {10, 0.2f, 10});
    e.UnloadScene(s);
    go->transform().SetParent(nullptr);
    e.MoveToPersistent(go);
    go->transform().SetPosition({40, 0, 0});
    e.Frame(kFrame);
    StepUntilBaked(e, nav);
    ASSERT_TRUE(nav.HasMesh());
    EXPECT_GT(nav.Mesh()->GetBounds().Min.x, 30.0f) << "still the first level's mesh";
}

// The world may go while its worker still bakes.
TEST(NavBackgroundBake, AWorldGoingWhileItBakesWaitsForItsWorker) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    auto nav = std::make_unique<NavWorld>();
    nav->AttachTo(e);
    nav->BakeFilter = Filter();
    nav->BakeInBackground = true;
    s.CreateGameObject("Npc")->AddComponent<NavAgent>();
    e.Frame(kFrame);
    nav.reset();
    e.Frame(kFrame);
}
