#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace sk;

namespace {

// Writes "<label> enter|stay|exit <other object>" for every report it hears.
struct Recorder : Component {
    std::vector<std::string>* log;
    std::string label;
    std::function<void(const char*, Collider&)> react;
    Recorder(std::vector<std::string>* l, std::string lab) : log(l), label(std::move(lab)) {}
    void Note(const char* what, Collider& other) {
        log->push_back(label + " " + what + " " + other.gameObject().name());
        if (react) react(what, other);
    }
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }
};

using Log = std::vector<std::string>;

struct TriggerTest : ::testing::Test {
    Engine e;
    PhysicsWorld physics;
    Scene& s = e.CreateScene("level");
    Log log;

    void SetUp() override { physics.AttachTo(e); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) e.Frame(e.clock().FixedDeltaTime());
    }
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
    // A 2 x 2 x 2 trigger box at `pos` with a recorder.
    BoxCollider* Zone(const std::string& name, Vector3 pos = {}) {
        GameObject* go = s.CreateGameObject(name);
        go->transform().SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->IsTrigger = true;
        box->Size = {2, 2, 2};
        go->AddComponent<Recorder>(&log, name);
        return box;
    }
    // A solid sphere of radius 0.5 at `pos` with a recorder.
    SphereCollider* Walker(const std::string& name, Vector3 pos) {
        GameObject* go = s.CreateGameObject(name);
        go->transform().SetPosition(pos);
        auto* sphere = go->AddComponent<SphereCollider>();
        go->AddComponent<Recorder>(&log, name);
        return sphere;
    }
};

}  // namespace

TEST_F(TriggerTest, EnterOnFirstStepStayOnLaterStepsExitWhenApart) {
    Zone("Zone");
    SphereCollider* p = Walker("Player", {10, 0, 0});
    Step();
    EXPECT_TRUE(Take().empty());

    p->transform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"Zone enter Player", "Player enter Zone"}));
    Step(2);
    EXPECT_EQ(Take(), (Log{"Zone stay Player", "Player stay Zone", "Zone stay Player", "Player stay Zone"}));

    p->transform().SetPosition({10, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"Zone exit Player", "Player exit Zone"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ReportsFollowFixedStepsNotFrames) {
    Zone("Zone");
    Walker("Player", {0, 0, 0});
    e.Frame(0.01f);  // half a step: no physics yet
    EXPECT_TRUE(Take().empty());
    e.Frame(0.05f);  // three steps in one frame: enter, then two stays
    EXPECT_EQ(Take(), (Log{"Zone enter Player", "Player enter Zone", "Zone stay Player", "Player stay Zone",
                           "Zone stay Player", "Player stay Zone"}));
}

TEST_F(TriggerTest, DisabledComponentsStillHearReports) {
    BoxCollider* zone = Zone("Storage");
    zone->GetComponent<Recorder>()->SetEnabled(false);  // a switched-off storage
    Walker("Player", {0, 0, 0});
    Step(2);
    EXPECT_EQ(Take(), (Log{"Storage enter Player", "Player enter Storage", "Storage stay Player", "Player stay Storage"}));
}

TEST_F(TriggerTest, OnlyTriggerAgainstSolidOfAnotherObjectReports) {
    // Trigger vs trigger, solid vs solid, and a trigger vs a solid on its own object: all silent.
    Zone("ZoneA");
    Zone("ZoneB", {0.5f, 0, 0});
    Walker("Solid1", {20, 0, 0});
    Walker("Solid2", {20.5f, 0, 0});
    BoxCollider* self = Zone("Self", {40, 0, 0});
    self->gameObject().AddComponent<BoxCollider>();  // solid box on the trigger's own object
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics.ContactCount(), 0u);
}

TEST_F(TriggerTest, EachShapeKindIsSeenByTriggers) {
    Zone("Zone");  // x, y, z in -1..1
    GameObject* cap = s.CreateGameObject("Capsule");
    cap->transform().SetPosition({0, 1.8f, 0});  // lower cap tip at 0.8
    auto* c = cap->AddComponent<CapsuleCollider>();
    c->Radius = 0.3f;
    c->Height = 2.0f;
    GameObject* ctrl = s.CreateGameObject("Controller");
    ctrl->transform().SetPosition({-1.2f, 0, 0});
    ctrl->AddComponent<CharacterController>()->Radius = 0.3f;
    GameObject* box = s.CreateGameObject("Box");
    box->transform().SetPosition({1.6f, 0, 0});
    box->transform().SetEulerAngles({0, 45, 0});  // a corner pokes in to x = 0.89
    box->AddComponent<BoxCollider>();
    Step();
    EXPECT_EQ(Take(), (Log{"Zone enter Capsule", "Zone enter Controller", "Zone enter Box"}));

    box->transform().SetEulerAngles({0, 0, 0});  // square again, the box starts at x = 1.1
    Step();
    EXPECT_EQ(Take(), (Log{"Zone exit Box", "Zone stay Capsule", "Zone stay Controller"}));
}

TEST_F(TriggerTest, ResizedTriggerBoxTakesEffectNextStep) {
    // An unlock zone flat on the floor is raised to height 5 at run time.
    BoxCollider* zone = Zone("Unlock");
    zone->Size = {2, 0.2f, 2};
    Walker("Player", {0, 2, 0});
    Step();
    EXPECT_TRUE(Take().empty());
    zone->Size = {2, 5, 2};
    Step();
    EXPECT_EQ(Take(), (Log{"Unlock enter Player", "Player enter Unlock"}));
    zone->Center = {0, -3, 0};  // moved down out of reach
    Step();
    EXPECT_EQ(Take(), (Log{"Unlock exit Player", "Player exit Unlock"}));
}

TEST_F(TriggerTest, LeavingTheGameWhileInsideGivesOneExitAndNoLaterStay) {
    enum class How { DisableCollider, DeactivateObject, DeactivateParent, DestroyObject, DestroyCollider, DestroyParent,
                     MoveUnderADoomedObject };
    for (How how : {How::DisableCollider, How::DeactivateObject, How::DeactivateParent, How::DestroyObject,
                    How::DestroyCollider, How::DestroyParent, How::MoveUnderADoomedObject}) {
        SCOPED_TRACE(static_cast<int>(how));
        Zone("Zone");
        GameObject* parent = s.CreateGameObject("Group");
        GameObject* go = s.CreateGameObject("Player", parent);
        auto* sphere = go->AddComponent<SphereCollider>();
        go->AddComponent<Recorder>(&log, "Player");
        Step(2);
        Take();

        switch (how) {
            case How::DisableCollider: sphere->SetEnabled(false); break;
            case How::DeactivateObject: go->SetActive(false); break;
            case How::DeactivateParent: parent->SetActive(false); break;
            case How::DestroyObject: go->Destroy(); break;
            case How::DestroyCollider: Destroy(sphere); break;
            case How::DestroyParent: parent->Destroy(); break;
            case How::MoveUnderADoomedObject: {
                GameObject* doomed = s.CreateGameObject("Doomed");
                doomed->Destroy();
                go->transform().SetParent(&doomed->transform(), true);
                break;
            }
        }
        Step(3);
        Log got = Take();
        EXPECT_EQ(std::count(got.begin(), got.end(), "Zone exit Player"), 1);
        EXPECT_EQ(std::count(got.begin(), got.end(), "Player exit Zone"), 1);
        EXPECT_EQ(std::count(got.begin(), got.end(), "Zone stay Player"), 0);
        EXPECT_EQ(physics.ContactCount(), 0u);

        for (auto& root : s.RootObjects()) root->Destroy();
        Step();
        Take();
    }
}

TEST_F(TriggerTest, ReenabledColliderEntersAgainAfterItsExit) {
    Zone("Zone");
    SphereCollider* p = Walker("Player", {0, 0, 0});
    Step();
    Take();
    p->SetEnabled(false);
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Log{"Zone exit Player", "Player exit Zone", "Zone enter Player", "Player enter Zone"}));
}

TEST_F(TriggerTest, HooksMayDestroyDeactivateAndResizeDuringDelivery) {
    // One zone holds three walkers; its stay hook deactivates the first,
    // destroys the second and shrinks itself, all in the same delivery.
    BoxCollider* zone = Zone("Zone");
    zone->Size = {6, 2, 2};
    SphereCollider* a = Walker("A", {-2, 0, 0});
    SphereCollider* b = Walker("B", {0, 0, 0});
    Walker("C", {2, 0, 0});
    Step();
    Take();
    auto* rec = zone->GetComponent<Recorder>();
    rec->react = [&](const char* what, Collider& other) {
        if (std::string(what) != "stay" || &other != a) return;
        a->gameObject().SetActive(false);
        b->gameObject().Destroy();
        zone->Size = {0.1f, 0.1f, 0.1f};
    };
    Step();
    // A's stay had started and runs to its end. B's destroy is requested, so
    // it hears no stay; it leaves at the end of the frame with its exit.
    EXPECT_EQ(Take(), (Log{"Zone stay A", "A stay Zone", "Zone stay C", "C stay Zone", "Zone exit B", "B exit Zone"}));
    rec->react = nullptr;
    Step();
    // A's exit waited for this step; the zone shrank away from C.
    EXPECT_EQ(Take(), (Log{"Zone exit A", "A exit Zone", "Zone exit C", "C exit Zone"}));
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ExitIsNotRepeatedWhenTheObjectIsDeactivatedThenDestroyed) {
    Zone("Zone");
    SphereCollider* p = Walker("Player", {0, 0, 0});
    Step();
    Take();
    p->gameObject().SetActive(false);
    p->gameObject().Destroy();
    Step(3);
    Log got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "Zone exit Player"), 1);
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

namespace {
// Hides and destroys the player from its Update, within one frame.
struct Remover : Component {
    GameObject* target = nullptr;
    void Update() override {
        if (!target) return;
        target->SetActive(false);
        target->Destroy();
        target = nullptr;
    }
};
}  // namespace

TEST_F(TriggerTest, HiddenAndDestroyedInOneFrameTheOtherSideStillHearsTheExit) {
    Zone("Zone");
    SphereCollider* p = Walker("Player", {0, 0, 0});
    Step();
    Take();
    s.CreateGameObject("Remover")->AddComponent<Remover>()->target = &p->gameObject();
    Step(3);
    // The player is torn down before the next step: the zone hears the exit
    // as it goes; the player's own object hears nothing in its teardown.
    EXPECT_EQ(Take(), (Log{"Zone stay Player", "Player stay Zone", "Zone exit Player"}));
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

TEST(PhysicsWorldAttach, CollidersMadeBeforeTheWorldJoinIt) {
    Engine e;
    Scene& sc = e.CreateScene("early");
    Log log;
    GameObject* zone = sc.CreateGameObject("Zone");
    zone->AddComponent<BoxCollider>()->IsTrigger = true;
    zone->AddComponent<Recorder>(&log, "Zone");
    sc.CreateGameObject("Player")->AddComponent<SphereCollider>();
    PhysicsWorld late;
    late.AttachTo(e);
    EXPECT_EQ(&PhysicsWorld::Get(), &late);
    EXPECT_EQ(late.ColliderCount(), 2u);
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"Zone enter Player"}));
}

TEST_F(TriggerTest, UnloadingASceneEndsPairsWithoutReportsToTheDyingScene) {
    Scene& persistent = e.PersistentScene();
    GameObject* keeper = persistent.CreateGameObject("Keeper");
    keeper->AddComponent<SphereCollider>();
    keeper->AddComponent<Recorder>(&log, "Keeper");
    Zone("Zone");  // in the level scene
    Step();
    EXPECT_EQ(Take(), (Log{"Zone enter Keeper", "Keeper enter Zone"}));
    e.UnloadScene(s);
    Step();
    Log got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "Keeper exit Zone"), 1);
    EXPECT_EQ(physics.ContactCount(), 0u);
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

TEST(PhysicsWorldAttach, WorldAndEngineMayEndInEitherOrder) {
    Log log;
    {
        PhysicsWorld outer;  // outlives the engine
        {
            Engine e;
            outer.AttachTo(e);
            Scene& sc = e.CreateScene("s");
            GameObject* zone = sc.CreateGameObject("Zone");
            zone->AddComponent<BoxCollider>()->IsTrigger = true;
            zone->AddComponent<Recorder>(&log, "Zone");
            sc.CreateGameObject("Player")->AddComponent<SphereCollider>();
            e.Frame(0.02f);
        }
        EXPECT_EQ(outer.ColliderCount(), 0u);
        EXPECT_EQ(outer.ContactCount(), 0u);
    }
    {
        Engine e;
        Scene& sc = e.CreateScene("s");
        GameObject* zone = sc.CreateGameObject("Zone");
        {
            PhysicsWorld inner;  // ends first; the colliders stay behind
            inner.AttachTo(e);
            zone->AddComponent<BoxCollider>()->IsTrigger = true;
            zone->AddComponent<Recorder>(&log, "Zone");
            sc.CreateGameObject("Player")->AddComponent<SphereCollider>();
            e.Frame(0.02f);
        }
        EXPECT_EQ(PhysicsWorld::TryGet(), nullptr);
        e.Frame(0.02f);  // no world steps any more
        zone->Destroy();
        e.Frame(0.02f);
    }
    EXPECT_EQ(log, (Log{"Zone enter Player", "Zone enter Player"}));
}
