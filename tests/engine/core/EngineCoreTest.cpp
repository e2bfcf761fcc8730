/*
 * Drives the engine frame by frame and checks component hooks, transforms, active state and
 * routines. Objects live in scenes owned by a local Engine, and its Frame call moves deferred work
 * along: first Start, Update, routine time and the removal of destroyed objects. The two tests on
 * kept state apply a list of changes in turn and compare the engine's answer after each with one
 * worked out by walking the parent chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace sk;

namespace {
// Writes the name of each hook into a list that belongs to the test, so that the order of calls
// can be compared as plain text.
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
// Overrides no hook: it gives the empty case for the mask and a plain host for routines.
struct Quiet : Component {};
}  // namespace

TEST(EngineCore, LifecycleOrderAndDeferredDestroy) {
    Engine e;
    Scene& s = e.CreateScene("s");
    std::vector<std::string> log;
    GameObject* go = s.CreateGameObject("A");
    Ref<Probe> ref = go->AddComponent<Probe>(&log);
    // Adding a component to an active object runs these two hooks before AddComponent returns;
    // Start waits for the next frame and comes before the first Update.
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    e.Frame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    go->SetActive(false);
    e.Frame(0.016f);
    // OnDisable is still the last entry after a whole frame, so an inactive object got no Update.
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
    // Probe overrides six hooks, yet its mask holds the Update bit alone: the other five are not
    // part of it.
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
    // A turn of 90 degrees about y carries the local offset (0, 0, 1) to (1, 0, 0); adding A's
    // position (1, 0, 0) gives (2, 0, 0).
    EXPECT_NEAR(p.x, 2, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // The true asks for the world pose to be kept while the parent goes, so x stays 2. B is then a
    // root and is found by its bare name.
    b->transform().SetParent(nullptr, true);
    EXPECT_NEAR(b->transform().Position().x, 2, 1e-4);
    EXPECT_EQ(a->transform().ChildCount(), 0);
    EXPECT_EQ(s.FindByPath("B"), b);
}

// World poses are kept between questions: after every kind of change up a
// three-deep chain, asked again, they equal what the locals give worked out afresh.
TEST(EngineCore, KeptWorldPosesFollowEveryChangeUpTheChain) {
    Engine e;
    Scene& s = e.CreateScene("s");
    GameObject* top = s.CreateGameObject("Top");
    GameObject* mid = s.CreateGameObject("Mid", top);
    GameObject* leaf = s.CreateGameObject("Leaf", mid);
    GameObject* other = s.CreateGameObject("Other");
    // This second parent has a position and a scale of its own, so moving mid under it must change
    // the world poses of mid and leaf.
    other->transform().SetPosition({-3, 1, 2});
    other->transform().SetLocalScale({2, 2, 2});
    // The offset from mid makes turns and scales further up show in the leaf's world position, not
    // just in its rotation.
    leaf->transform().SetLocalPosition({0, 0, 1});
    leaf->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    // The pose from the locals, parent by parent, without anything kept.
    auto expected = [](const Transform& t, Vector3& pos, Quaternion& rot, Vector3& scale) {
        std::vector<const Transform*> chain;
        // Inserting at the front turns the walk from child to root around, so chain[0] is the
        // root, whose local pose is also its world pose.
        for (const Transform* p = &t; p; p = p->Parent()) chain.insert(chain.begin(), p);
        pos = chain[0]->LocalPosition();
        rot = chain[0]->LocalRotation();
        scale = chain[0]->LocalScale();
        for (size_t i = 1; i < chain.size(); ++i) {
            // The position comes first because it needs the parent's rotation and scale; the next
            // two lines replace those with the child's own world values.
            pos = pos + rot * Vector3::Scale(scale, chain[i]->LocalPosition());
            rot = (rot * chain[i]->LocalRotation()).Normalized();
            scale = Vector3::Scale(scale, chain[i]->LocalScale());
        }
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up rather than starting afresh, so their order is part of the test: mid must
    // hang under other before the scaling of other can reach the leaf.
    const std::vector<Change> changes = {
        {"top moves", [&] { top->transform().SetPosition({1, 2, 3}); }},
        {"top turns", [&] { top->transform().SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"top grows", [&] { top->transform().SetLocalScale({2, 1, 3}); }},
        {"mid moves", [&] { mid->transform().SetLocalPosition({0, 1, 0}); }},
        {"mid turns", [&] { mid->transform().SetLocalEulerAngles({10, 0, 20}); }},
        {"leaf moves in the world", [&] { leaf->transform().SetPosition({5, 0, 5}); }},
        {"leaf turns in the world", [&] { leaf->transform().SetRotation(Quaternion::Euler(0, -45, 0)); }},
        {"mid moves under another", [&] { mid->transform().SetParent(&other->transform(), false); }},
        {"the other grows", [&] { other->transform().SetLocalScale({1, 3, 1}); }},
        {"mid back under top, pose kept", [&] { mid->transform().SetParent(&top->transform(), true); }},
        {"mid to the roots", [&] { mid->transform().SetParent(nullptr, false); }},
    };
    for (const Change& c : changes) {
        (void)leaf->transform().Position();  // kept from before the change
        c.apply();
        for (GameObject* go : {top, mid, leaf}) {
            Vector3 pos, scale;
            Quaternion rot;
            expected(go->transform(), pos, rot, scale);
            EXPECT_LT(Vector3::Distance(go->transform().Position(), pos), 1e-4f) << c.what << ": " << go->name();
            EXPECT_LT(Vector3::Distance(go->transform().LossyScale(), scale), 1e-4f) << c.what << ": " << go->name();
            // A quaternion and its negative describe the same turn, so the absolute dot product is
            // compared with 1.
            EXPECT_GT(std::fabs(Quaternion::Dot(go->transform().Rotation(), rot)), 1 - 1e-5f) << c.what << ": " << go->name();
        }
    }
}

TEST(EngineCore, ActiveInHierarchyFollowsEverySwitchAndMoveUpTheChain) {
    Engine e;
    Scene& s = e.CreateScene("s");
    Scene& kept = e.CreateScene("kept");
    GameObject* top = s.CreateGameObject("Top");
    GameObject* mid = s.CreateGameObject("Mid", top);
    GameObject* leaf = s.CreateGameObject("Leaf", mid);
    GameObject* other = s.CreateGameObject("Other");
    // Active only when it and every parent are, asked of the chain itself.
    auto expected = [](const GameObject* go) {
        for (const GameObject* g = go; g; g = g->transform().Parent() ? &g->transform().Parent()->gameObject() : nullptr)
            if (!g->ActiveSelf()) return false;
        return true;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each step starts from the state the previous one left. The last one depends on this: mid was
    // made a root just before, so it can be detached from one scene and attached to the other, and
    // it must stay active although its former parent goes off.
    const std::vector<Change> changes = {
        {"top off", [&] { top->SetActive(false); }},
        {"leaf off under an inactive top", [&] { leaf->SetActive(false); }},
        {"top on, leaf still off", [&] { top->SetActive(true); }},
        {"leaf on", [&] { leaf->SetActive(true); }},
        {"other off", [&] { other->SetActive(false); }},
        {"mid moves under the inactive other", [&] { mid->transform().SetParent(&other->transform(), false); }},
        {"a child made under an inactive parent", [&] { s.CreateGameObject("New", leaf); }},
        {"other on", [&] { other->SetActive(true); }},
        {"mid off, then back under top", [&] { mid->SetActive(false); mid->transform().SetParent(&top->transform(), true); }},
        {"mid to the roots and on", [&] { mid->transform().SetParent(nullptr, false); mid->SetActive(true); }},
        {"top off, mid kept in another scene", [&] { top->SetActive(false); kept.AttachRoot(s.DetachRoot(mid)); }},
    };
    for (const Change& c : changes) {
        c.apply();
        std::vector<GameObject*> all{top, mid, leaf, other};
        // From the step that creates New onwards the leaf has a child, which is then checked along
        // with the four named objects.
        for (auto& ch : leaf->Children()) all.push_back(ch.get());
        for (GameObject* go : all) EXPECT_EQ(go->ActiveInHierarchy(), expected(go)) << c.what << ": " << go->name();
    }
}

TEST(EngineCore, RoutineEndsWithDeactivation) {
    Engine e;
    Scene& s = e.CreateScene("s");
    GameObject* go = s.CreateGameObject("A");
    auto* q = go->AddComponent<Quiet>();
    int fired = 0;
    q->StartRoutine(Routine().Wait(1.0f).Then([&] { ++fired; }));
    // Thirty frames of 0.02 seconds use up 0.6 of the one-second wait, so the routine is still
    // pending when the object goes inactive.
    for (int i = 0; i < 30; ++i) e.Frame(0.02f);
    go->SetActive(false);
    go->SetActive(true);
    // Two more seconds would be ample for the remaining 0.4, so a count of zero shows that
    // switching the object on again does not resume the routine.
    for (int i = 0; i < 100; ++i) e.Frame(0.02f);
    EXPECT_EQ(fired, 0);
    q->StartRoutine(Routine().Wait(1.0f).Then([&] { ++fired; }));
    // 49 frames make 0.98 seconds, just short of the wait; the fiftieth reaches 1.0 and the step
    // runs. The component can therefore host a new routine after losing the old one.
    for (int i = 0; i < 49; ++i) e.Frame(0.02f);
    EXPECT_EQ(fired, 0);
    e.Frame(0.02f);
    EXPECT_EQ(fired, 1);
}
