#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace sk;

namespace {
struct Probe : Component {
    std::vector<std::string>* log;
    explicit Probe(std::vector<std::string>* l) : log(l) {}
    void Awake() override { log->push_back("Awake"); }
    void OnEnable() override { log->push_back("OnEnable"); }
    void Start() override { log->push_back("Start"); }
    void Update() override { log->push_back("Update"); }
    void OnDisable() override { log->push_back("OnDisable"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
};
struct Quiet : Component {};
}  // namespace

TEST(EngineCore, LifecycleOrderAndDeferredDestroy) {
    Engine e;
    Scene& s = e.CreateScene("s");
    std::vector<std::string> log;
    GameObject* go = s.CreateGameObject("A");
    Ref<Probe> ref = go->AddComponent<Probe>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    e.Frame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    go->SetActive(false);
    e.Frame(0.016f);
    EXPECT_EQ(log.back(), "OnDisable");
    go->SetActive(true);
    go->Destroy();
    EXPECT_TRUE(ref);  // still there until the end of the frame
    e.Frame(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.back(), "OnDestroy");
}

TEST(EngineCore, HookMaskOnlyForOverriders) {
    EXPECT_EQ(HookMaskOf<Quiet>(), 0u);
    EXPECT_EQ(HookMaskOf<Probe>(), kHookUpdate);
}

TEST(EngineCore, WorldTransformsAndReparent) {
    Engine e;
    Scene& s = e.CreateScene("s");
    GameObject* a = s.CreateGameObject("A");
    GameObject* b = s.CreateGameObject("B", a);
    a->transform().SetPosition({1, 0, 0});
    a->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    b->transform().SetLocalPosition({0, 0, 1});
    Vector3 p = b->transform().Position();
    EXPECT_NEAR(p.x, 2, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    b->transform().SetParent(nullptr, true);
    EXPECT_NEAR(b->transform().Position().x, 2, 1e-4);
    EXPECT_EQ(a->transform().ChildCount(), 0);
    EXPECT_EQ(s.FindByPath("B"), b);
}

TEST(EngineCore, RoutineEndsWithDeactivation) {
    Engine e;
    Scene& s = e.CreateScene("s");
    GameObject* go = s.CreateGameObject("A");
    auto* q = go->AddComponent<Quiet>();
    int fired = 0;
    q->StartRoutine(Routine().Wait(1.0f).Then([&] { ++fired; }));
    for (int i = 0; i < 30; ++i) e.Frame(0.02f);
    go->SetActive(false);
    go->SetActive(true);
    for (int i = 0; i < 100; ++i) e.Frame(0.02f);
    EXPECT_EQ(fired, 0);
    q->StartRoutine(Routine().Wait(1.0f).Then([&] { ++fired; }));
    for (int i = 0; i < 49; ++i) e.Frame(0.02f);
    EXPECT_EQ(fired, 0);
    e.Frame(0.02f);
    EXPECT_EQ(fired, 1);
}
