// Cost of navigation on a store-sized level (32 x 26 m, walls, six shelves,
// storage, desk and a machine): one crowd step with 10, 100 and 1,000 agents
// that keep walking to random places, and the bake done when a level loads.
#include <benchmark/benchmark.h>

#include <thread>

#include <memory>

#include <chrono>

#include <random>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"

using namespace sk;

namespace {

void Box(Scene& s, const std::string& name, Vector3 center, Vector3 size) {
    GameObject* go = s.CreateGameObject(name);
    go->transform().SetPosition(center);
    go->AddComponent<BoxCollider>()->Size = size;
}

void BuildStore(Scene& s) {
    Box(s, "Floor", {0, -0.05f, 0}, {32, 0.1f, 26});
    Box(s, "Wall_N", {0, 1.5f, 13}, {32, 3, 0.4f});
    Box(s, "Wall_S", {0, 1.5f, -13}, {32, 3, 0.4f});
    Box(s, "Wall_E", {16, 1.5f, 0}, {0.4f, 3, 26});
    Box(s, "Wall_W", {-16, 1.5f, 0}, {0.4f, 3, 26});
    for (float x : {-4.0f, 0.0f, 4.0f})
        for (float z : {4.0f, -1.0f}) Box(s, "Body", {x, 0.6f, z}, {2.2f, 1.2f, 0.8f});
    Box(s, "Crates", {-11, 0.75f, 8.8f}, {3, 1.5f, 1.6f});
    Box(s, "Desk", {8, 0.5f, -5.2f}, {3, 1, 1});
    Box(s, "Machine", {12, 1.1f, 6.4f}, {1.4f, 2.2f, 1});
}

struct Store {
    Engine engine;
    Scene& scene = engine.CreateScene("store");
    NavWorld nav;
    std::mt19937 rng{7};
    std::vector<NavAgent*> agents;

    explicit Store(int count) {
        BuildStore(scene);
        nav.BakeFilter = NavBakeFilter::FloorsNamed("Floor");
        nav.AttachTo(engine);  // stepped by hand below, without the rest of the frame
        nav.Bake(NavBuildInput::FromScene(scene, NavBakeFilter::FloorsNamed("Floor")));
        for (int i = 0; i < count; ++i) {
            GameObject* go = scene.CreateGameObject("Npc" + std::to_string(i));
            go->transform().SetPosition(RandomPoint());
            NavAgent* a = go->AddComponent<NavAgent>();
            a->Radius = 0.3f;
            a->StoppingDistance = 1;
            a->SetDestination(RandomPoint());
            agents.push_back(a);
        }
    }
    Vector3 RandomPoint() {
        std::uniform_real_distribution<float> x(-15, 15), z(-12, 12);
        return {x(rng), 0, z(rng)};
    }
    // One frame of the game's side (new targets for those who arrived) and the crowd's step.
    void Step() {
        for (NavAgent* a : agents)
            if (a->HasArrived()) a->SetDestination(RandomPoint());
        nav.Step(1.0f / 60);
    }
};

void BM_CrowdStep(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    for (int i = 0; i < 120; ++i) store.Step();  // paths found, crowd spread out
    for (auto _ : state) store.Step();
    state.SetComplexityN(state.range(0));
    state.counters["agents_in_crowd"] = store.nav.CrowdAgentCount();
}
BENCHMARK(BM_CrowdStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_BakeStore(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.CreateScene("store");
    BuildStore(scene);
    NavBuildInput input = NavBuildInput::FromScene(scene, NavBakeFilter::FloorsNamed("Floor"));
    for (auto _ : state) {
        auto mesh = NavMesh::Build(input);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BakeStore)->Unit(benchmark::kMillisecond);

// The frame that notices a newly loaded level: with the bake in the frame it
// pays for the whole bake; with the bake in the background only for
// gathering the level's shapes. Argument 1 is the background bake.
void BM_LevelLoadedStep(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine engine;
            Scene& scene = engine.CreateScene("store");
            BuildStore(scene);
            auto nav = std::make_unique<NavWorld>();
            nav->BakeFilter = NavBakeFilter::FloorsNamed("Floor");
            nav->BakeInBackground = background;
            nav->AttachTo(engine);
            for (int i = 0; i < 10; ++i) {
                GameObject* go = scene.CreateGameObject("Npc" + std::to_string(i));
                go->transform().SetPosition({float(i) - 5, 0, -8});
                go->AddComponent<NavAgent>();
            }
            state.ResumeTiming();
            nav->Step(1.0f / 60);
            state.PauseTiming();
            while (nav->BakePending()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                nav->Step(1.0f / 60);
            }
            benchmark::DoNotOptimize(nav->HasMesh());
        }
        state.ResumeTiming();
    }
}
// Each run bakes once outside the timing too: a few runs are enough.
BENCHMARK(BM_LevelLoadedStep)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
