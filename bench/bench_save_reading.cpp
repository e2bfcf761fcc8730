// Reading a level's unlocked function ids from the save, by the number of
// ids saved: the time per id must stay flat as the list grows (duplicates
// are dropped with a hash set, not by searching what was kept so far).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/framework/SettingsStore.h"
#include "game/model/SaveReader.h"

static void BM_ReadUnlockedIds(benchmark::State& state) {
    auto store = sk::SettingsStore::InMemory();
    nlohmann::json ids = nlohmann::json::array();
    const int64_t n = state.range(0);
    for (int64_t i = 0; i < n; ++i) ids.push_back(static_cast<int32_t>(i % 2 ? i : n - i));
    store->SetJson("Setting.UnlockedFunctions1", ids);
    for (auto _ : state) {
        auto list = sk::game::SaveReader::ReadIdList(*store, "Setting.UnlockedFunctions1");
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadUnlockedIds)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
