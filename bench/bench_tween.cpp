// Cost of one tween step with many live tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Half world moves of objects, half float getter/setter tweens; all loop
// back and forth forever so the count stays put while we measure.
void BM_TweenStep_MovesAndFloats(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    Scene& scene = engine.CreateScene("bench");
    TweenManager tweens;
    std::vector<float> values(count / 2, 0.0f);
    for (int i = 0; i < count / 2; ++i) {
        GameObject* go = scene.CreateGameObject("Box");
        go->transform().SetPosition({static_cast<float>(i), 0, 0});
        DOMove(go->transform(), {static_cast<float>(i), 3, 5}, 0.5f + 0.001f * (i % 500))
            .SetLoops(-1, LoopType::Yoyo);
        float* v = &values[i];
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.7f + 0.001f * (i % 300))
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        tweens.Update(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenStep_MovesAndFloats)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Package flights: sequences of four parallel parts on their own objects.
void BM_TweenStep_FlightSequences(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    Scene& scene = engine.CreateScene("bench");
    TweenManager tweens;
    std::vector<GameObject*> packs;
    for (int i = 0; i < count; ++i) packs.push_back(scene.CreateGameObject("Package"));
    auto launch = [&](GameObject* go) {
        Transform& t = go->transform();
        t.SetPosition({0, 0, 0});
        const float d = 1000.0f;  // long enough to stay in flight while measured
        Tweens::NewSequence()
            .Insert(0, DOMove(t, {4, 1, 2}, d).SetEase(Ease::Linear))
            .Insert(0, DOMoveY(t, 3, d / 2).SetEase(Ease::OutCubic))
            .Insert(d / 2, DOMoveY(t, 1, d / 2).SetEase(Ease::InCirc))
            .Insert(0, DORotateQuaternion(t, Quaternion::Euler(0, 90, 0), d).SetEase(Ease::Linear));
    };
    for (GameObject* go : packs) launch(go);
    for (auto _ : state) tweens.Update(kFrame);
    state.counters["sequences"] = static_cast<double>(tweens.ActiveCount());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenStep_FlightSequences)->Arg(2500)->Unit(benchmark::kMicrosecond);

// Churn: every frame 100 short tweens end and 100 new ones begin.
void BM_TweenStep_CreateAndFinish(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    TweenManager tweens;
    std::vector<float> values(10000, 0.0f);
    size_t next = 0;
    auto spawn = [&] {
        float* v = &values[next++ % values.size()];
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 100 * kFrame);
    };
    auto frame = [&] {
        for (int i = 0; i < 100; ++i) spawn();
        tweens.Update(kFrame);
    };
    for (int i = 0; i < 100; ++i) frame();  // reach the steady 10,000
    for (auto _ : state) frame();
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(BM_TweenStep_CreateAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace
