// Cost of the task scheduler's frame pass with many live tasks: half loop
// tasks, half delay tasks that add a fresh delay when they fire, so the live
// count stays steady while tasks keep finishing, leaving and joining.
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/services/TaskManager.h"

using namespace sk;
using namespace sk::game;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct World {
    Engine engine;
    Scene& scene = engine.CreateScene("bench");
    TaskManager* tasks = scene.CreateGameObject("TaskManager")->AddComponent<TaskManager>();
    int fired = 0;
    int owners[16] = {};

    // Intervals and delays between 0.1 s and 2 s, spread over the tasks.
    static float Spread(int i) { return 0.1f + static_cast<float>(i % 97) * (1.9f / 96.0f); }

    void AddRearmingDelay(int i) {
        tasks->AddDelayTask([this, i] {
            ++fired;
            AddRearmingDelay(i);
        }, &owners[i % 16], Spread(i));
    }

    explicit World(int count) {
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) tasks->AddLoopTask([this] { ++fired; }, &owners[i % 16], Spread(i));
            else AddRearmingDelay(i);
        }
        engine.Frame(kFrame);  // every task joins the active list
    }
};

void BM_SchedulerFrame(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.engine.Frame(kFrame);
    state.counters["live_tasks"] = static_cast<double>(w.tasks->Tasks.size() + w.tasks->_newTasks.size());
    state.counters["fired_per_frame"] =
        benchmark::Counter(static_cast<double>(w.fired) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SchedulerFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same engine frame with an empty scheduler, to read the pass cost off.
void BM_EmptyFrame(benchmark::State& state) {
    World w(0);
    for (auto _ : state) w.engine.Frame(kFrame);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
