// Whole frames of a busy store (every fixture of level 1 bought, customers,
// cashier and assistants at work), run the way the headless runner runs
// them: the time of one frame, how much faster than real time that is, and
// how many heap allocations a steady frame makes. The allocations are
// counted by replacing the global operator new of this benchmark.
#include <benchmark/benchmark.h>

#include <thread>

#include <chrono>

#include <algorithm>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "app/GameApp.h"
#include "app/Script.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

namespace {

std::atomic<bool> g_Counting{false};
std::atomic<int64_t> g_Allocations{0};
std::atomic<int64_t> g_Bytes{0};
// SHOPKEEPER_ALLOC_TRACE=N prints where the first N counted allocations come from.
int g_TraceLeft = 0;
bool g_InTrace = false;

void Trace(std::size_t size) {
    if (g_TraceLeft <= 0 || g_InTrace) return;
    g_InTrace = true;
    --g_TraceLeft;
    void* frames[24];
    int n = backtrace(frames, 24);
    char head[64];
    int len = std::snprintf(head, sizeof head, "-- allocation of %zu bytes\n", size);
    (void)!write(2, head, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, n, 2);
    g_InTrace = false;
}

void* Allocate(std::size_t size) {
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
        g_Bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
        Trace(size);
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
        g_Bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    }
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace sk;
using namespace sk::game;

constexpr float kFrame = 1.0f / 60.0f;
// A minute of play: the store has filled and everyone is at work.
constexpr int kWarmUpFrames = 3600;

// Level 1 with every fixture bought, booted from a fresh save of its own.
struct BusyStore {
    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;

    BusyStore() {
        Log::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("shopkeeper-bench-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "busy.json")
            << R"({"settings": {"Setting.UserMoney": "100000",
                   "Setting.UnlockedFunctions1": [1, 2, 3, 4, 5, 6, 20, 21, 22, 23]}, "steps": []})";
        Script script;
        std::string error;
        if (!script.Load((dir / "busy.json").string(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
        AppOptions options;
        options.contentDir = SHOPKEEPER_CONTENT_DIR;
        options.savePath = (dir / "busy.db").string();
        app = std::make_unique<GameApp>(options);
        if (!app->Boot(&error)) std::fprintf(stderr, "boot: %s\n", error.c_str());
        script.ApplySettings(app->settings());  // as the headless runner does: before the level loads
        for (int i = 0; i < kWarmUpFrames; ++i) app->Frame(kFrame);
    }
    ~BusyStore() {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_BusyStoreFrame(benchmark::State& state) {
    BusyStore store;
    for (auto _ : state) store.app->Frame(kFrame);
    // Game seconds per wall second.
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(kFrame), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BusyStoreFrame)->Unit(benchmark::kMicrosecond);

// Heap allocations over 1,000 steady frames of the busy store.
void BM_BusyStoreAllocations(benchmark::State& state) {
    BusyStore store;
    constexpr int kFrames = 1000;
    int64_t allocations = 0, bytes = 0;
    if (const char* trace = std::getenv("SHOPKEEPER_ALLOC_TRACE")) g_TraceLeft = std::atoi(trace);
    for (auto _ : state) {
        g_Allocations = 0;
        g_Bytes = 0;
        g_Counting = true;
        for (int i = 0; i < kFrames; ++i) store.app->Frame(kFrame);
        g_Counting = false;
        allocations += g_Allocations;
        bytes += g_Bytes;
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes/frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_BusyStoreAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest frame (game-thread time) of the first thirty seconds of a run:
// the level loading behind the loading screen, the first customers (of the
// busy store, who come early).
// Frames are paced a little apart as in the window, so a worker has time to
// bake. Argument 0 bakes the navigation mesh in the frame, 1 in the
// background, as the windowed game did; 2 reads it from the mesh cache
// (filled by one run before the timed ones), as the game does now.
void BM_LevelLoadWorstFrame(benchmark::State& state) {
    double worst = 0, worstCrowd = 0;
    const auto cacheDir =
        std::filesystem::temp_directory_path() / ("shopkeeper-bench-navcache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cacheDir);
    auto run = [&](int frames, bool measure) {
        Log::SetConsoleEnabled(false);
        auto dir = std::filesystem::temp_directory_path() / ("shopkeeper-bench-load-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        AppOptions options;
        options.contentDir = SHOPKEEPER_CONTENT_DIR;
        options.savePath = (dir / "load.db").string();
        if (state.range(0) == 2) options.navCacheDirs = {cacheDir.string()};
        GameApp app(options);
        std::string error;
        if (!app.Boot(&error)) std::fprintf(stderr, "boot: %s\n", error.c_str());
        // The busy store, so that customers come (and the level's mesh is baked) early.
        std::ofstream(dir / "busy.json")
            << R"({"settings": {"Setting.UnlockedFunctions1": [1, 2, 3, 4, 5, 6, 20, 21, 22, 23]}, "steps": []})";
        Script script;
        if (script.Load((dir / "busy.json").string(), &error)) script.ApplySettings(app.settings());
        if (NavWorld* nav = NavWorld::TryGet()) nav->BakeInBackground = state.range(0) == 1;
        app.engine().SetProfiling(true);
        if (measure) state.ResumeTiming();
        for (int i = 0; i < frames; ++i) {
            app.Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (measure) state.PauseTiming();
        for (const auto& e : app.engine().Profile()) {
            if (!measure) break;
            if (!e.IsSystem && e.Name == "frame") worst = std::max(worst, e.WorstMs);
            if (e.IsSystem && e.Name == "crowd") worstCrowd = std::max(worstCrowd, e.WorstMs);
        }
        app.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    };
    if (state.range(0) == 2) run(300, false);
    for (auto _ : state) {
        state.PauseTiming();
        run(1800, true);
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(cacheDir, ec);
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_crowd_ms"] = worstCrowd;
}
BENCHMARK(BM_LevelLoadWorstFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
