// Cost of one physics step in a level-sized store: trigger zones on the
// floor and figures walking between them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace sk;

namespace {

// Counts reports the way a fixture would look at them.
struct Listener : Component {
    int64_t* reports;
    explicit Listener(int64_t* r) : reports(r) {}
    void OnTriggerEnter(Collider&) override { ++*reports; }
    void OnTriggerStay(Collider&) override { ++*reports; }
    void OnTriggerExit(Collider&) override { ++*reports; }
};

struct Store {
    Engine e;
    PhysicsWorld physics;
    Scene& s = e.CreateScene("level");
    std::vector<Transform*> walkers;
    std::vector<Vector3> home;
    std::vector<float> phase;
    CharacterController* player = nullptr;
    int64_t reports = 0;
    float t = 0;

    // `triggers` zones and `walkers` moving colliders over a side x side metre floor.
    Store(int triggers, int movers, float side) {
        physics.AttachTo(e);
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> pos(-side / 2, side / 2), u(0, 1);
        for (int i = 0; i < triggers; ++i) {
            GameObject* go = s.CreateGameObject("Zone");
            go->transform().SetPosition({pos(rng), 0, pos(rng)});
            go->transform().SetEulerAngles({0, u(rng) * 360, 0});
            auto* b = go->AddComponent<BoxCollider>();
            b->IsTrigger = true;
            b->Size = {2 + 2 * u(rng), 5, 2 + 2 * u(rng)};
            go->AddComponent<Listener>(&reports);
        }
        for (int i = 0; i < movers; ++i) {
            GameObject* go = s.CreateGameObject("Customer");
            Vector3 p{pos(rng), 0, pos(rng)};
            go->transform().SetPosition(p);
            if (i % 3 == 0) {
                go->AddComponent<SphereCollider>()->Radius = 0.4f;
            } else {
                auto* c = go->AddComponent<CapsuleCollider>();
                c->Center = {0, 1, 0};
                c->Radius = 0.4f;
                c->Height = 1.8f;
            }
            go->AddComponent<Listener>(&reports);
            walkers.push_back(&go->transform());
            home.push_back(p);
            phase.push_back(u(rng) * 6.28f);
        }
        GameObject* p = s.CreateGameObject("Player");
        player = p->AddComponent<CharacterController>();
        player->Center = {0, 1.3f, 0};
        player->Height = 2.6f;
    }

    // Every walker circles its home point at about 1.5 m/s.
    void Walk() {
        t += 0.02f;
        for (size_t i = 0; i < walkers.size(); ++i) {
            float a = t * 0.75f + phase[i];
            walkers[i]->SetLocalPosition(home[i] + Vector3{std::sin(a), 0, std::cos(a)} * 2.0f);
        }
    }
};

void BM_TriggerStep(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 60);
    for (auto _ : state) {
        store.Walk();
        store.physics.Step();
    }
    state.counters["pairs"] = static_cast<double>(store.physics.ContactCount());
    state.counters["reports/step"] =
        benchmark::Counter(static_cast<double>(store.reports), benchmark::Counter::kAvgIterations);
}
// 100 trigger zones and 900 moving colliders on a 60 x 60 m floor.
BENCHMARK(BM_TriggerStep)->Args({100, 900})->Args({100, 400})->Args({300, 2700})->Unit(benchmark::kMicrosecond);

void BM_TriggerStepStill(benchmark::State& state) {
    Store store(100, 900, 60);
    store.Walk();
    for (auto _ : state) store.physics.Step();
    state.counters["pairs"] = static_cast<double>(store.physics.ContactCount());
}
BENCHMARK(BM_TriggerStepStill)->Unit(benchmark::kMicrosecond);

// The player walking through the same store, several moves in one frame:
// the controller's query and sliding against the colliders near it.
void BM_ControllerMove(benchmark::State& state) {
    Store store(100, 900, 60);
    store.e.Frame(1.0f / 60);
    float a = 0;
    for (auto _ : state) {
        a += 0.01f;
        store.player->Move(Vector3{std::cos(a), -0.1f, std::sin(a)} * 0.1f);
    }
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

// Whole frames at 60 per second with the player walking: physics steps at
// 50 per second, and the first query of each frame places the colliders anew.
void BM_FrameWithPlayerWalking(benchmark::State& state) {
    Store store(100, 900, 60);
    float a = 0;
    for (auto _ : state) {
        a += 0.01f;
        store.Walk();
        store.e.Frame(1.0f / 60);
        store.player->Move(Vector3{std::cos(a), -0.1f, std::sin(a)} * 0.1f);
    }
}
BENCHMARK(BM_FrameWithPlayerWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
