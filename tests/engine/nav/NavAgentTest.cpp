#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/NavLevel.h"
#include "engine/core/Log.h"

using namespace sk;
using namespace navtest;

namespace {

struct AgentTest : ::testing::Test {
    Engine e;
    Scene& s = e.CreateScene("level");
    NavWorld nav;

    void SetUp() override {
        BuildLevel(s);
        nav.AttachTo(e);
        nav.BakeFilter = navtest::Filter();
        std::string error;
        ASSERT_TRUE(nav.Bake(NavBuildInput::FromScene(s, navtest::Filter()), &error)) << error;
    }
    NavAgent* Spawn(Vector3 at, const std::string& name = "Npc") {
        GameObject* go = s.CreateGameObject(name);
        go->transform().SetPosition(at);
        return go->AddComponent<NavAgent>();
    }
    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // Steps until the agent has arrived (or the frames run out); returns the frames taken.
    int WalkUntilArrived(NavAgent* a, int maxFrames = 900) {
        for (int i = 1; i <= maxFrames; ++i) {
            e.Frame(kFrame);
            if (a->HasArrived() && a->Velocity().Magnitude() < 0.05f) return i;
        }
        return -1;
    }
};

}  // namespace

TEST_F(AgentTest, WalksAroundTheWallNeverThroughItAndStopsAtItsStoppingDistance) {
    for (float stopping : {0.0f, 1.0f, 2.5f}) {
        NavAgent* a = Spawn({-5, 0, 0});
        a->StoppingDistance = stopping;
        const Vector3 goal{5, 0, 0};
        ASSERT_TRUE(a->SetDestination(goal));
        bool wentAround = false;
        int frames = 0;
        for (; frames < 900; ++frames) {
            e.Frame(kFrame);
            Vector3 p = a->transform().Position();
            ASSERT_FALSE(InsideXZ(kWallFootprint, p, 0.2f)) << "frame " << frames << " at " << p.x << ", " << p.z;
            if (std::fabs(p.z) > 6) wentAround = true;
            if (a->HasArrived() && a->Velocity().Magnitude() < 0.05f) break;
        }
        ASSERT_LT(frames, 900) << "never arrived, stopping distance " << stopping;
        EXPECT_TRUE(wentAround);
        float left = Flat(a->transform().Position(), goal);
        // Strictly inside the stopping distance: the game checks "closer than" it.
        EXPECT_LT(left, std::max(stopping, 0.1f)) << stopping;
        EXPECT_GE(left, stopping - 0.3f) << stopping;
        EXPECT_EQ(a->transform().Position(), a->NextPosition());
        // Around the wall is about 15.6 m; at 3.5 m/s that takes some 4.5 s.
        EXPECT_GT(frames * kFrame, 3.5f);
        a->gameObject().Destroy();
        e.Frame(kFrame);
    }
}

TEST_F(AgentTest, ArrivalIsJudgedOnTheFloorAndAllowsForTheStoppingDistance) {
    // A goal a metre away with a stopping distance of one: the crowd brakes
    // the agent to rest at about that distance, never nearer.
    NavAgent* a = Spawn({-8, 0, 4});
    a->StoppingDistance = 1;
    const Vector3 goal{-3, 0.6f, 4};  // a marker above the floor, as fixtures have
    ASSERT_TRUE(a->SetDestination(goal));
    ASSERT_GT(WalkUntilArrived(a), 0);
    float flat = Flat(a->transform().Position(), goal);
    EXPECT_LE(flat, 1.0f + NavAgent::kArrivalSlack);
    EXPECT_GT(flat, 0.8f);
    EXPECT_GT(Vector3::Distance(a->transform().Position(), goal), 1.0f);  // in space it is farther
    EXPECT_TRUE(a->IsNear(goal, 1.0f));
    EXPECT_TRUE(a->IsNear(goal, 0.2f));  // nobody can ask it to come nearer than the crowd lets it
    EXPECT_FALSE(a->IsNear({3, 0, 4}, 2.0f));
    a->StoppingDistance = 0;
    EXPECT_FALSE(a->IsNear(goal, 0.5f));
    EXPECT_TRUE(a->IsNear(goal, 1.1f));
}

TEST_F(AgentTest, AnAgentHeldUpByOthersOnItsWayStallsAndSeesThemAhead) {
    const Vector3 goal{-5, 0, -8};
    // Two figures standing at the goal, shoulder to shoulder across the way.
    std::vector<NavAgent*> standing;
    for (float x : {-5.4f, -4.6f}) {
        NavAgent* s = Spawn({x, 0, -8}, "Standing");
        s->Radius = 0.4f;
        standing.push_back(s);
    }
    NavAgent* a = Spawn({-5, 0, -3});
    a->Radius = 0.3f;
    a->StoppingDistance = 0.2f;
    ASSERT_TRUE(a->SetDestination(goal));
    e.Frame(kFrame);
    for (NavAgent* s : standing) s->SetIsStopped(true);
    EXPECT_FLOAT_EQ(a->StalledTime(), 0);
    for (int i = 0; i < 150; ++i) e.Frame(kFrame);
    // It walked up to them and can get no nearer.
    EXPECT_FALSE(a->IsNear(goal, 0.5f));
    EXPECT_GT(a->StalledTime(), 1.0f);
    EXPECT_TRUE(a->IsBlockedToward(goal));
    // Seen from the goal's side, nobody is in its way.
    EXPECT_FALSE(a->IsBlockedToward({-5, 0, 8}));
    // A new destination starts the count again; a stopped agent is not stalled.
    ASSERT_TRUE(a->SetDestination({5, 0, -3}));
    EXPECT_FLOAT_EQ(a->StalledTime(), 0);
    a->SetIsStopped(true);
    e.Frame(kFrame);
    EXPECT_FLOAT_EQ(a->StalledTime(), 0);
}

TEST_F(AgentTest, SpeedAndAccelerationSetHowFastItGoes) {
    NavAgent* a = Spawn({-8, 0, 8});
    a->Speed = 2;
    a->Acceleration = 4;
    a->SetDestination({8, 0, 8});
    e.Frame(kFrame);
    e.Frame(kFrame);
    // Half a second after the start it is still speeding up at 4 m/s².
    for (int i = 0; i < 13; ++i) e.Frame(kFrame);
    EXPECT_NEAR(a->Velocity().Magnitude(), 2.0f, 0.15f);
    for (int i = 0; i < 60; ++i) e.Frame(kFrame);
    EXPECT_NEAR(a->Velocity().Magnitude(), 2.0f, 0.02f);
    EXPECT_NEAR(a->Velocity().x, 2.0f, 0.05f);
    EXPECT_NEAR(a->RemainingDistance(), Flat(a->transform().Position(), {8, 0, 8}), 0.05f);
    EXPECT_TRUE(a->HasPath());
    EXPECT_FALSE(a->PathPending());
}

TEST_F(AgentTest, ADestinationOffTheMeshSnapsToTheNearestWalkablePoint) {
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 expect;
    };
    const float r = nav.BakeSettings.AgentRadius;
    const Case cases[] = {
        {"beyond the floor", {5, 0, 40}, {5, 0, 10 - r}},
        {"inside the wall", {0.3f, 1, 3}, {0.5f + r, 0, 3}},
        {"high above the floor", {6, 8, -4}, {6, 0, -4}},
    };
    for (const Case& c : cases) {
        NavAgent* a = Spawn({6, 0, 0});
        ASSERT_TRUE(a->SetDestination(c.target)) << c.what;
        EXPECT_NEAR(a->Destination().x, c.expect.x, 0.15f) << c.what;
        EXPECT_NEAR(a->Destination().z, c.expect.z, 0.15f) << c.what;
        EXPECT_NEAR(a->Destination().y, 0, 0.1f) << c.what;
        ASSERT_GT(WalkUntilArrived(a), 0) << c.what;
        EXPECT_LT(Flat(a->transform().Position(), c.expect), 0.2f) << c.what;
        a->gameObject().Destroy();
        e.Frame(kFrame);
    }
}

TEST_F(AgentTest, TheStoppedFlagHaltsAtOnceAndClearingItWalksOn) {
    NavAgent* a = Spawn({-8, 0, 8});
    a->SetDestination({8, 0, 8});
    for (int i = 0; i < 30; ++i) e.Frame(kFrame);
    ASSERT_GT(a->Velocity().Magnitude(), 1.0f);

    a->SetIsStopped(true);
    EXPECT_TRUE(a->IsStopped());
    Vector3 held = a->transform().Position();
    for (int i = 0; i < 60; ++i) {
        e.Frame(kFrame);
        ASSERT_LT(Flat(a->transform().Position(), held), 0.01f) << "frame " << i;
    }
    EXPECT_TRUE(a->HasPath());  // the way is kept while stopped
    EXPECT_FALSE(a->HasArrived());

    a->SetIsStopped(false);
    ASSERT_GT(WalkUntilArrived(a), 0);
    EXPECT_LT(Flat(a->transform().Position(), {8, 0, 8}), 0.1f);
}

TEST_F(AgentTest, ADisabledAgentLeavesTheCrowdAndRejoinsWhereItsObjectWasPut) {
    NavAgent* a = Spawn({-8, 0, -8});
    NavAgent* other = Spawn({8, 0, -8}, "Other");
    e.Frame(kFrame);
    EXPECT_EQ(nav.CrowdAgentCount(), 2);

    // Hidden, as a pooled figure is: it takes no part and its object stays put.
    a->gameObject().SetActive(false);
    EXPECT_EQ(nav.RegisteredAgentCount(), 1);
    EXPECT_FALSE(a->IsOnNavMesh());
    a->gameObject().transform().SetPosition({-8, 0, 8});
    for (int i = 0; i < 5; ++i) e.Frame(kFrame);
    EXPECT_EQ(nav.CrowdAgentCount(), 1);
    EXPECT_EQ(a->transform().Position(), Vector3(-8, 0, 8));

    // Shown again: activated, then placed, then sent off within one frame.
    a->gameObject().SetActive(true);
    a->transform().SetPosition({-6, 0, 6});
    a->SetDestination({-6, 0, 2});
    e.Frame(kFrame);
    EXPECT_EQ(nav.CrowdAgentCount(), 2);
    EXPECT_LT(Flat(a->transform().Position(), {-6, 0, 6}), 0.05f);
    ASSERT_GT(WalkUntilArrived(a), 0);
    EXPECT_LT(Flat(a->transform().Position(), {-6, 0, 2}), 0.1f);
    // The other agent never moved.
    EXPECT_LT(Flat(other->transform().Position(), {8, 0, -8}), 0.01f);

    // Destroyed: gone from the crowd at the end of its frame.
    a->gameObject().Destroy();
    e.Frame(kFrame);
    EXPECT_EQ(nav.RegisteredAgentCount(), 1);
    EXPECT_EQ(nav.CrowdAgentCount(), 1);
}

TEST_F(AgentTest, MovingTheObjectByHandOrWarpingTakesTheAgentAlong) {
    NavAgent* a = Spawn({-8, 0, -8});
    a->SetDestination({-8, 0, 8});
    for (int i = 0; i < 20; ++i) e.Frame(kFrame);

    a->transform().SetPosition({6, 0, -8});  // a hand move between frames
    e.Frame(kFrame);
    EXPECT_LT(Flat(a->transform().Position(), {6, 0, -8}), 0.2f);
    EXPECT_NEAR(a->Destination().x, -8, 0.01f);  // still heading for the same place

    ASSERT_TRUE(a->Warp({3, 0, 3}));
    EXPECT_LT(Flat(a->transform().Position(), {3, 0, 3}), 0.01f);
    EXPECT_LT(Flat(a->NextPosition(), {3, 0, 3}), 0.01f);
    ASSERT_GT(WalkUntilArrived(a), 0);
    EXPECT_LT(Flat(a->transform().Position(), {-8, 0, 8}), 0.1f);
    EXPECT_FALSE(a->Warp({300, 0, 300}));

    // Carried off the mesh, it stays where it was put, out of the crowd,
    // and walks again once it is back.
    LogCapture log;
    a->transform().SetPosition({300, 0, 300});
    for (int i = 0; i < 3; ++i) e.Frame(kFrame);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_EQ(a->transform().Position(), Vector3(300, 0, 300));
    EXPECT_EQ(log.Warnings().size(), 1u);
    a->transform().SetPosition({-8, 0, 4});
    ASSERT_GT(WalkUntilArrived(a), 0);
    EXPECT_LT(Flat(a->transform().Position(), {-8, 0, 8}), 0.1f);
}

TEST_F(AgentTest, TheFigureTurnsTowardWhereItWalksNoFasterThanItsAngularSpeed) {
    NavAgent* turning = Spawn({-8, 0, -8});
    NavAgent* fixed = Spawn({8, 0, 8});
    fixed->UpdateRotation = false;
    turning->AngularSpeed = 90;
    // Both face +z; one walks toward +x, the other toward -x.
    turning->SetDestination({8, 0, -8});
    fixed->SetDestination({-8, 0, 8});
    float last = 0;
    for (int i = 0; i < 45; ++i) {
        e.Frame(kFrame);
        float yaw = turning->transform().EulerAngles().y;
        ASSERT_LE(std::fabs(yaw - last), 90 * kFrame + 0.01f) << "frame " << i;
        last = yaw;
    }
    // A quarter turn at 90 degrees a second is done after one second.
    EXPECT_NEAR(turning->transform().EulerAngles().y, 90, 3);
    EXPECT_EQ(fixed->transform().Rotation(), Quaternion::Identity());
    // Straight along the open side the next corner is the destination itself.
    EXPECT_LT(Flat(turning->SteeringTarget(), {8, 0, -8}), 0.05f);
}

TEST_F(AgentTest, AHundredAgentsCrossingPathsKeepApart) {
    // Two blocks of fifty in the open west half, each sent to where the other stands.
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        bool south = i < 50;
        int k = i % 50;
        Vector3 at{-8.6f + (k % 10) * 0.8f, 0, (south ? -9.0f : 5.8f) + (k / 10) * 0.8f};
        NavAgent* a = Spawn(at, "Npc" + std::to_string(i));
        a->Radius = 0.3f;
        a->SetDestination({at.x, 0, at.z + (south ? 14.8f : -14.8f)});
        agents.push_back(a);
    }
    float worst = 1e9f;
    for (int f = 0; f < 450; ++f) {
        e.Frame(kFrame);
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j)
                worst = std::min(worst, Flat(agents[i]->transform().Position(), agents[j]->transform().Position()));
    }
    // Two radii are 0.6 m. A crowd pushing through another may squeeze a
    // pair for a moment, never pile agents onto one spot.
    EXPECT_GT(worst, 0.25f);
    int arrived = 0;
    for (NavAgent* a : agents) arrived += Flat(a->transform().Position(), a->Destination()) < 1.0f;
    EXPECT_GE(arrived, 90);
    EXPECT_EQ(nav.CrowdAgentCount(), 100);
}

TEST(NavWorldTest, AnAttachedWorldBakesTheLoadedLevelWhenItsFirstAgentNeedsIt) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    // The agent exists before the world: it is adopted when the world attaches.
    GameObject* go = s.CreateGameObject("Npc");
    go->transform().SetPosition({-5, 0, 8});
    NavAgent* a = go->AddComponent<NavAgent>();
    ASSERT_TRUE(a->SetDestination({5, 0, 8}));
    NavWorld nav;
    nav.AttachTo(e);
    nav.BakeFilter = navtest::Filter();
    EXPECT_EQ(&NavWorld::Get(), &nav);
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_TRUE(a->PathPending());
    e.Frame(kFrame);
    ASSERT_TRUE(nav.HasMesh());
    for (int i = 0; i < 150 && !a->HasArrived(); ++i) e.Frame(kFrame);
    EXPECT_LT(std::hypot(a->transform().Position().x - 5, a->transform().Position().z - 8), 0.1f);

    // A second level scene: the next step bakes again and the wall of the new scene counts.
    const NavMesh* first = nav.Mesh();
    Scene& annex = e.CreateScene("annex");
    AddBox(annex, "Pillar", {5, 1, 0}, {2, 2, 2});
    e.Frame(kFrame);
    EXPECT_NE(nav.Mesh(), first);
    Vector3 p;
    ASSERT_TRUE(nav.FindNearest({5, 0, 0}, p));
    EXPECT_GT(std::hypot(p.x - 5, p.z), 1.0f);
    EXPECT_LT(std::hypot(a->transform().Position().x - 5, a->transform().Position().z - 8), 0.1f);

    nav.Detach();
    EXPECT_EQ(NavWorld::TryGet(), nullptr);
}

TEST(NavWorldTest, ALevelWithoutFloorWarnsOnceAndAgentsStandStill) {
    Engine e;
    Scene& s = e.CreateScene("level");
    AddBox(s, "Wall", {0, 1, 0}, {1, 2, 1});
    NavWorld nav;
    nav.AttachTo(e);
    nav.BakeFilter = navtest::Filter();
    GameObject* go = s.CreateGameObject("Npc");
    go->transform().SetPosition({3, 0, 0});
    NavAgent* a = go->AddComponent<NavAgent>();
    a->SetDestination({-3, 0, 0});
    LogCapture log;
    for (int i = 0; i < 10; ++i) e.Frame(kFrame);
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_EQ(go->transform().Position(), Vector3(3, 0, 0));
}
