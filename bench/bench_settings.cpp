// Cost of saving progress: one write plus the end-of-frame commit, and a
// busier frame with ten writes and one commit, on a real file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"

namespace {

struct BenchFile {
    std::filesystem::path dir;
    std::unique_ptr<sk::SettingsStore> store;
    BenchFile() {
        char tmpl[] = "/tmp/sk-bench-settings-XXXXXX";
        dir = mkdtemp(tmpl);
        store = sk::SettingsStore::Open((dir / "settings.db").string());
        // A store the size of a played save: the 32 game keys and some per-level ones.
        for (int i = 0; i < 60; ++i) store->SetString("Setting.Key" + std::to_string(i), "value");
        store->Commit();
    }
    ~BenchFile() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_OneWriteAndCommit(benchmark::State& state) {
    BenchFile f;
    int64_t money = 0;
    for (auto _ : state) {
        f.store->SetString("Setting.UserMoney", std::to_string(++money));
        if (!f.store->Commit()) state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneWriteAndCommit);

void BM_TenWritesAndCommit(benchmark::State& state) {
    BenchFile f;
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        for (int i = 0; i < 10; ++i) f.store->SetString("Setting.Key" + std::to_string(i), std::to_string(n));
        if (!f.store->Commit()) state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_TenWritesAndCommit);

// A frame that changed nothing: the end-of-frame commit must cost next to nothing.
void BM_IdleCommit(benchmark::State& state) {
    BenchFile f;
    for (auto _ : state) benchmark::DoNotOptimize(f.store->Commit());
}
BENCHMARK(BM_IdleCommit);

}  // namespace
