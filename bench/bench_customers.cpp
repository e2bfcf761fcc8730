// Cost of one frame of the level-1 store with many customers walking: their
// state machines, their walk requests, the navigation crowd that moves them
// and the physics that places their capsule colliders (every customer has one,
// as in the game) among the store's trigger zones. Customers are sent between
// random points of the floor so that everyone keeps walking while the frames
// are measured.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/characters/Customer.h"
#include "game/characters/CustomerManager.h"
#include "game/characters/CustomerStates.h"
#include "game/model/DataRows.h"
#include "app/GameServices.h"
#include "engine/core/Log.h"
#include "game/characters/EntityExtension.h"
#include "game/world/ShoppingGame.h"

using namespace sk;
using namespace sk::game;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game's services, with level 1 loaded.
struct Store {
    GameServices services{SHOPKEEPER_CONTENT_DIR, nullptr};
    Engine& engine = services.engine;
    ContentLoader& loader = services.loader;
    EntityManager* entities = services.entities.get();
    NavWorld& nav = services.nav;
    PhysicsWorld& physics = services.physics;
    std::mt19937 random{12345};

    Store() {
        Log::SetConsoleEnabled(false);
        EntityExtension::ResetSerialId();
        services.tables.Load<DREntity>("Entity");

        std::ifstream file(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_1.json");
        nlohmann::json doc = nlohmann::json::parse(file);
        Scene& scene = engine.CreateScene("level_1");
        ReadContext ctx("level_1.json");
        ContentLoader::ActivateRoots(loader.BuildScene(doc, scene, ctx));
        // Only the customers placed here walk; the spawner stays quiet.
        GameEntry::ShoppingGame->CustomerManager->RefreshCustomerInterval = 1 << 30;
        GameEntry::ShoppingGame->CustomerSpeed = 3;
    }

    Vector3 RandomPoint() {
        std::uniform_real_distribution<float> x(-14, 14), z(-11, 11);
        return {x(random), 0, z(random)};
    }
    // A point well away from `from`, so the walk there takes a while.
    Vector3 FarPoint(const Vector3& from) {
        for (;;)
            if (Vector3 p = RandomPoint(); Vector3::Distance(p, from) > 10) return p;
    }

    std::vector<Customer*> ShowWalkers(int count) {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            int id = EntityExtension::GenerateSerialId(entities);
            auto data = std::make_shared<CustomerData>(id);
            Vector3 at = RandomPoint();
            data->SetPosition(at);
            data->BornPosition = at;
            data->MoveSpeed = 3;
            EntityExtension::ShowCustomer(entities, data);
            ids.push_back(id);
        }
        engine.Frame(kFrame);
        std::vector<Customer*> out;
        for (int id : ids)
            if (auto* c = dynamic_cast<Customer*>(entities->GetEntity(id))) {
                // Out of the shopping loop: walking to a far "door" that moves on.
                c->BornPosition = FarPoint(c->transform().Position());
                c->Fsm->ChangeState<CustomerGotoOutsideState>();
                out.push_back(c);
            }
        return out;
    }

    // Gives walkers about to arrive a new point, so nobody leaves.
    void KeepWalking(const std::vector<Customer*>& walkers) {
        for (Customer* c : walkers)
            if (c->DistanceTo(c->BornPosition) < 5) c->BornPosition = FarPoint(c->transform().Position());
    }
};

void BM_StoreFrame_CustomersWalking(benchmark::State& state) {
    Store store;
    std::vector<Customer*> walkers = store.ShowWalkers(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) {  // paths found, crowd moving
        store.KeepWalking(walkers);
        store.engine.Frame(kFrame);
    }
    for (auto _ : state) {
        store.engine.Frame(kFrame);
        state.PauseTiming();
        store.KeepWalking(walkers);
        state.ResumeTiming();
    }
    int walking = 0;
    for (Customer* c : walkers) walking += c->Working ? 1 : 0;
    state.counters["customers"] = walking;
    state.counters["crowd"] = store.nav.CrowdAgentCount();
    state.counters["coarse"] = store.nav.CoarseAgentCount();
    state.counters["colliders"] = static_cast<double>(store.physics.ColliderCount());
    // Seconds of frame per customer walking (printed with a unit prefix: 2.5u is 2.5 µs).
    state.counters["per_customer"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StoreFrame_CustomersWalking)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
