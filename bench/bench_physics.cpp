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

// A busy level-1 store as the game has it: 14 solid boxes (floor, walls,
// shelves, storage, desk, machine), 23 trigger zones beside them, the player's
// controller and `movers` customers and assistants walking about (a store
// with every fixture bought has about six customers, three assistants and the
// cashier at once). One fixed step with everyone moving, as in the game: the
// static boxes stand still.
struct BusyStore {
    Engine e;
    PhysicsWorld physics;
    Scene& s = e.CreateScene("level");
    std::vector<Transform*> walkers;
    std::vector<Vector3> home;
    std::vector<float> phase;
    int64_t reports = 0;
    float t = 0;

    void Box(const char* name, Vector3 at, Vector3 size, bool trigger) {
        GameObject* go = s.CreateGameObject(name);
        go->transform().SetPosition(at);
        auto* b = go->AddComponent<BoxCollider>();
        b->Size = size;
        b->IsTrigger = trigger;
        if (trigger) go->AddComponent<Listener>(&reports);
    }

    explicit BusyStore(int movers) {
        physics.AttachTo(e);
        Box("Floor", {0, -0.05f, 0}, {32, 0.1f, 26}, false);
        Box("Wall_N", {0, 1.5f, 13}, {32, 3, 0.4f}, false);
        Box("Wall_S", {0, 1.5f, -13}, {32, 3, 0.4f}, false);
        Box("Wall_E", {16, 1.5f, 0}, {0.4f, 3, 26}, false);
        Box("Wall_W", {-16, 1.5f, 0}, {0.4f, 3, 26}, false);
        for (float x : {-4.0f, 0.0f, 4.0f})
            for (float z : {4.0f, -1.0f}) {
                Box("Shelf", {x, 0.6f, z}, {2.2f, 1.2f, 0.8f}, false);
                Box("ShelfZone", {x, 0.5f, z - 1.2f}, {2, 1, 1.2f}, true);
                Box("ShelfStandZone", {x, 0.5f, z + 1.2f}, {2, 1, 1.2f}, true);
            }
        Box("Crates", {-11, 0.75f, 8.8f}, {3, 1.5f, 1.6f}, false);
        Box("Desk", {8, 0.5f, -5.2f}, {3, 1, 1}, false);
        Box("Machine", {12, 1.1f, 6.4f}, {1.4f, 2.2f, 1}, false);
        for (int i = 0; i < 11; ++i)
            Box("Zone", {-12.0f + 2.4f * static_cast<float>(i), 0.5f, -9}, {1.6f, 1, 1.6f}, true);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> x(-13, 13), z(-10, 10), u(0, 6.28f);
        for (int i = 0; i < movers; ++i) {
            GameObject* go = s.CreateGameObject("Customer");
            Vector3 p{x(rng), 0, z(rng)};
            go->transform().SetPosition(p);
            auto* c = go->AddComponent<CapsuleCollider>();
            c->Center = {0, 1, 0};
            c->Radius = 0.35f;
            c->Height = 2;
            go->AddComponent<Listener>(&reports);
            walkers.push_back(&go->transform());
            home.push_back(p);
            phase.push_back(u(rng));
        }
        GameObject* p = s.CreateGameObject("Player");
        auto* player = p->AddComponent<CharacterController>();
        player->Center = {0, 1.3f, 0};
        player->Height = 2.6f;
        walkers.push_back(&p->transform());
        home.push_back({0, 0, -6});
        phase.push_back(0);
        e.Frame(0);  // everyone awake and started
    }
    void Walk() {
        t += 0.02f;
        for (size_t i = 0; i < walkers.size(); ++i) {
            float a = t * 0.75f + phase[i];
            walkers[i]->SetLocalPosition(home[i] + Vector3{std::sin(a), 0, std::cos(a)} * 2.0f);
        }
    }
};

void BM_BusyStoreStep(benchmark::State& state) {
    BusyStore store(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) {
        store.Walk();
        store.physics.Step();
    }
    for (auto _ : state) {
        store.Walk();
        store.physics.Step();
    }
    state.counters["colliders"] = static_cast<double>(store.physics.ColliderCount());
    state.counters["pairs"] = static_cast<double>(store.physics.ContactCount());
}
BENCHMARK(BM_BusyStoreStep)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
