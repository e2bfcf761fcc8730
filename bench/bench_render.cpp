// Frame time of drawing a store-sized scene: floor, walls, six shelves of six
// goods, a checkstand with a progress ring, the street outside with its
// lamps and trees, a hundred walking figures
// with blob shadows, a few labels and a particle effect, plus a HUD line.
// Needs a display: run it under xvfb-run -a -s "-screen 0 1280x720x24".
// resident_MB and peak_MB are the whole process's memory, given back after
// bursts as the game's window does.
// SHOPKEEPER_BENCH_SHOT=<file.png> saves one frame for a look.
#include <fmt/format.h>
#include <benchmark/benchmark.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/TextMesh.h"
#include "render/ArtStyle.h"
#include "render/DriverMemory.h"
#include "render/Renderer.h"
#include "render/Window.h"

using namespace sk;
using namespace sk::render;

namespace {

struct Store {
    Engine engine;
    Scene& scene = engine.CreateScene("store");
    Camera* camera = nullptr;

    MeshRenderer* Shape(const std::string& name, PrimitiveShape shape, Vector3 pos, Vector3 scale,
                        const std::shared_ptr<Material>& m, GameObject* parent = nullptr, bool shadows = true) {
        GameObject* go = scene.CreateGameObject(name, parent);
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalScale(scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->Mesh = shape;
        r->SharedMaterial = m;
        r->CastShadows = shadows;
        return r;
    }

    Store() {
        auto floor = Materials::Define("Floor", Color::Hex(0xd9cfbf));
        auto wall = Materials::Define("Wall", Color::Hex(0xf0e6d2));
        auto shelf = Materials::Define("Shelf", Color::Hex(0x8a5a3c));
        auto goods = Materials::Define("Goods", Color::Hex(0xe8b030));
        auto desk = Materials::Define("Desk", Color::Hex(0x4070a0));
        auto ring = Materials::Define("Ring", Color::Hex(0x40e040));
        auto customer = Materials::Define("Customer", Color::Hex(0x50a0e0));
        auto player = Materials::Define("Player", Color::Hex(0xe05040));

        Shape("Floor", PrimitiveShape::Plane, {0, 0, 0}, {2.4f, 1, 2.4f}, floor, nullptr, false);
        Shape("WallN", PrimitiveShape::Box, {0, 1.5f, 12}, {24, 3, 0.4f}, wall, nullptr, false);
        Shape("WallW", PrimitiveShape::Box, {-12, 1.5f, 0}, {0.4f, 3, 24}, wall, nullptr, false);
        Shape("WallE", PrimitiveShape::Box, {12, 1.5f, 0}, {0.4f, 3, 24}, wall, nullptr, false);
        // The street round the store, as a level lays it out: pavement,
        // road and grass past the walls, lamps and two rows of trees.
        auto grass = Materials::Define("Grass", Color::Hex(0x8cc56f));
        auto pave = Materials::Define("Pavement", Color::Hex(0xdcd6c8));
        auto road = Materials::Define("Road", Color::Hex(0x5e626b));
        auto leaves = Materials::Define("Leaves", Color::Hex(0x5fa84a));
        Shape("Pavement_S", PrimitiveShape::Box, {0, -0.05f, -14.5f}, {33, 0.06f, 5}, pave, nullptr, false);
        Shape("Pavement_E", PrimitiveShape::Box, {14.5f, -0.05f, 0}, {5, 0.06f, 24}, pave, nullptr, false);
        Shape("Pavement_W", PrimitiveShape::Box, {-14.5f, -0.05f, 0}, {5, 0.06f, 24}, pave, nullptr, false);
        Shape("Road", PrimitiveShape::Box, {0, -0.06f, -21}, {300, 0.06f, 8}, road, nullptr, false);
        Shape("Grass_E", PrimitiveShape::Box, {91, -0.07f, 0}, {150, 0.06f, 50}, grass, nullptr, false);
        Shape("Grass_W", PrimitiveShape::Box, {-91, -0.07f, 0}, {150, 0.06f, 50}, grass, nullptr, false);
        Shape("Grass_N", PrimitiveShape::Box, {0, -0.07f, 87}, {300, 0.06f, 150}, grass, nullptr, false);
        for (int i = 0; i < 8; ++i)
            Shape("Lamp_" + std::to_string(i + 1), PrimitiveShape::Box, {-14.0f + 4 * i, 2, -16.5f}, {0.35f, 4, 0.35f},
                  desk, nullptr, false);
        for (int i = 0; i < 40; ++i) {
            float x = i < 20 ? (i % 2 ? 20.0f : -20.0f) + (i % 4 < 2 ? 0 : (i % 2 ? 6 : -6)) : -24 + 3.2f * (i - 20);
            float z = i < 20 ? -12 + 6.5f * (i / 4) : (i % 2 ? 16.0f : 22.0f);
            Shape("Tree_" + std::to_string(i + 1), PrimitiveShape::Box, {x, 2.4f, z}, {3.4f, 4.8f, 3.4f}, leaves, nullptr,
                  false);
        }
        for (int s = 0; s < 6; ++s) {
            GameObject* root = scene.CreateGameObject("Shelf_" + std::to_string(s + 1));
            root->transform().SetPosition({-7.5f + 3 * s, 0, 7});
            Shape("Body", PrimitiveShape::Box, {0, 0.6f, 0}, {2.2f, 1.2f, 1}, shelf, root);
            for (int g = 0; g < 6; ++g)
                Shape("Item_" + std::to_string(g + 1), PrimitiveShape::Box, {-0.8f + 0.32f * g, 1.4f, 0},
                      {0.26f, 0.4f, 0.4f}, goods, root, false);
        }
        Shape("Checkstand", PrimitiveShape::Box, {6, 0.55f, -4}, {3, 1.1f, 1.2f}, desk);
        Shape("StorageRing", PrimitiveShape::Ring, {-6, 0.03f, -4}, {2.5f, 1, 2.5f}, ring, nullptr, false)
            ->SetFloat("_Angle", 250);
        // Walking figures in a loose grid, like a busy store; the renderer
        // dresses each body capsule as a figure by its entity's name.
        for (int i = 0; i < 100; ++i) {
            float x = -10 + (i % 10) * 2.2f + (i / 10 % 2) * 0.6f, z = -9 + (i / 10) * 1.7f;
            GameObject* root = scene.CreateGameObject(i == 0 ? "Player" : (i % 9 == 0 ? "VipCustomer" : "Customer"));
            root->transform().SetPosition({x, 0, z});
            root->AddComponent<Animator>()->Play(i % 3 ? "Ani_GukeRun2" : "Ani_GukeRun1");
            Shape("Body", PrimitiveShape::Capsule, {0, 0.9f, 0}, {0.6f, 0.9f, 0.6f}, i == 0 ? player : customer, root);
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* label = scene.CreateGameObject("Label_" + std::to_string(i));
            label->transform().SetPosition({-6.0f + 6 * i, 2.6f, 0});
            auto* t = label->AddComponent<TextMesh>();
            t->Text = i == 1 ? std::string("VIP") : fmt::format("${}", 150 * (i + 1));
            t->Color = Color::Hex(0xffe040);
            t->CharacterSize = 0.7f;
        }
        auto* fx = scene.CreateGameObject("UnlockFx")->AddComponent<ParticleSystem>();
        fx->gameObject().transform().SetPosition({0, 0.2f, -2});
        fx->EmissionRate = 60;
        fx->StartLifetime = 1.5f;

        GameObject* cam = scene.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 16, -18});
        cam->transform().LookAt({0, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->FieldOfView = 45;
        for (int i = 0; i < 60; ++i) engine.Frame(1 / 60.0f);
    }
};

struct Session {
    Window window;
    Renderer renderer;
    std::string error;
    bool ok = false;
    MemoryKeeper memory;  // as the game's window keeps it
    Session() {
        ok = window.Open(1280, 720, "bench_render", &error);
        memory.Now();
        ok = ok && renderer.Init(&error);
        memory.Now();
        ArtStyle style;
        if (ok && style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) renderer.SetStyle(style);
    }
};

Session* TheSession() {
    static Session* s = new Session();  // lives to the end: GL teardown at exit is not measured
    return s;
}

void DrawFrame(Session& s, Store& store) {
    store.engine.Frame(1 / 60.0f);  // the figures walk on
    s.window.PollEvents();
    s.window.UpdateCameraScreens();
    s.renderer.DrawWorld(store.engine, *store.camera);
    Overlay& ov = s.renderer.overlay();
    ov.Begin(s.window.DrawableWidth(), s.window.DrawableHeight());
    ov.FillRect({20, 650, 220, 50}, Color{0, 0, 0, 0.5f});
    ov.DrawText("$ 12,345", {40, 660}, 32, Color::White());
    ov.End();
}

void BM_DrawStore(benchmark::State& state, bool swap) {
    Session& s = *TheSession();
    if (!s.ok) {
        state.SkipWithError(("no window: " + s.error + " (run under xvfb-run -a)").c_str());
        return;
    }
    Store store;
    if (const char* shot = std::getenv("SHOPKEEPER_BENCH_SHOT")) {
        DrawFrame(s, store);
        s.window.SaveScreenshot(shot);
        s.window.SwapBuffers();
    }
    s.memory.LevelLoaded();
    for (auto _ : state) {
        DrawFrame(s, store);
        if (swap)
            s.window.SwapBuffers();
        else
            glFinish();  // wait for the rasteriser so the time is the frame's, not the queue's
        s.memory.AfterFrame();
    }
    const RenderStats& st = s.renderer.LastStats();
    state.counters["meshes"] = st.Meshes;
    state.counters["shadows"] = st.Shadows;
    state.counters["draw_calls"] = st.DrawCalls;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The whole process: the rasteriser and its compiler included.
    state.counters["resident_MB"] = static_cast<double>(ProcessResident()) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(ProcessPeakResident()) / (1 << 20);
}

}  // namespace

BENCHMARK_CAPTURE(BM_DrawStore, draw_and_finish, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawStore, draw_and_swap, true)->Unit(benchmark::kMillisecond)->UseRealTime();

#else
static void BM_DrawStore(benchmark::State& state) {
    state.SkipWithError("built without the window renderer");
    for (auto _ : state) {
    }
}
BENCHMARK(BM_DrawStore);
#endif
