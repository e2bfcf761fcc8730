#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace sk;

namespace {

struct ControllerTest : ::testing::Test {
    Engine e;
    PhysicsWorld physics;
    Scene& s = e.CreateScene("level");
    CharacterController* player = nullptr;

    void SetUp() override {
        physics.AttachTo(e);
        GameObject* go = s.CreateGameObject("Player");
        player = go->AddComponent<CharacterController>();
        player->Center = {0, 1, 0};  // feet at the object's origin
        player->Radius = 0.5f;
        player->Height = 2;
    }
    BoxCollider* Box(Vector3 pos, Vector3 size, float yaw = 0) {
        GameObject* go = s.CreateGameObject("Box");
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles({0, yaw, 0});
        auto* b = go->AddComponent<BoxCollider>();
        b->Size = size;
        return b;
    }
    Vector3 Pos() const { return player->transform().Position(); }
    // Walks `frames` frames of 1/60 s at `velocity` units per second.
    void Walk(Vector3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            e.Frame(1.0f / 60);
            player->Move(velocity * (1.0f / 60));
        }
    }
};

}  // namespace

TEST_F(ControllerTest, SlidesAlongAWallInsteadOfPassingThrough) {
    Box({2, 1, 0}, {1, 2, 20});  // wall face at x = 1.5
    Walk({6, 0, 6}, 60);  // diagonally into the wall for a second
    EXPECT_NEAR(Pos().x, 1.0f, 0.01f);     // resting against the face
    EXPECT_NEAR(Pos().z, 6.0f, 0.05f);     // the blocked x part is removed, z is kept in full
    EXPECT_TRUE(HasFlag(player->LastCollisionFlags(), CollisionFlags::Sides));
    EXPECT_NEAR(player->Velocity().z, 6.0f, 0.05f);
    EXPECT_NEAR(player->Velocity().x, 0.0f, 0.05f);
}

TEST_F(ControllerTest, FastOrLongMovesCannotTunnelThroughThinWalls) {
    struct Case {
        float yaw;
        Vector3 motion;
    };
    const Case cases[] = {
        {0, {50, 0, 0}},     // one huge step
        {0, {0.9f, 0, 0}},   // almost the capsule's width in one step
        {30, {40, 0, 10}},   // a turned wall
        {-60, {30, 0, -30}}, // turned the other way, struck at a glancing angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        BoxCollider* wall = Box({1, 1, 0}, {0.05f, 2, 40}, c.yaw);
        player->transform().SetPosition({0, 0, 0});
        player->Move(c.motion);
        // The capsule stays on the side it started on.
        Vector3 local = wall->transform().InverseTransformPoint(Pos());
        EXPECT_LT(local.x, 0.0f);
        Destroy(&wall->gameObject());
        e.Frame(0.02f);
    }
}

TEST_F(ControllerTest, GroundedOnAFloorColliderWhileWalking) {
    physics.SetGroundPlane(false);
    Box({0, -0.5f, 0}, {40, 1, 40});  // floor top at y = 0
    player->transform().SetPosition({0, 0.5f, 0});
    Walk({0, -3, 0}, 30);  // drops onto the floor
    EXPECT_NEAR(Pos().y, 0.0f, 0.01f);
    EXPECT_TRUE(player->IsGrounded());
    // Walking level keeps it grounded every frame: the player's code only
    // sinks the figure while it is off the ground.
    for (int i = 0; i < 30; ++i) {
        e.Frame(1.0f / 60);
        player->Move({0.1f, 0, 0});
        ASSERT_TRUE(player->IsGrounded()) << "frame " << i;
    }
    // Off the edge there is nothing below.
    player->transform().SetPosition({30, 0, 0});
    player->Move({0.1f, 0, 0});
    EXPECT_FALSE(player->IsGrounded());
}

TEST_F(ControllerTest, GroundPlaneHoldsTheFigureWhereNoFloorWasPlaced) {
    struct Case {
        bool plane;
        float height;
        float expectY;
        bool grounded;
    };
    const Case cases[] = {{true, 0, 0, true}, {true, 2, 2, true}, {false, 0, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        physics.SetGroundPlane(c.plane, c.height);
        player->transform().SetPosition({0, 0.5f, 0});
        player->Move({0, -1.5f, 0});
        EXPECT_NEAR(Pos().y, c.expectY, 1e-4f);
        EXPECT_EQ(player->IsGrounded(), c.grounded);
        EXPECT_EQ(HasFlag(player->LastCollisionFlags(), CollisionFlags::Below), c.grounded);
    }
}

TEST_F(ControllerTest, StepsOntoLowLedgesButNotTallOnes) {
    struct Case {
        float ledge;
        bool climbs;
    };
    const Case cases[] = {{0.2f, true}, {0.29f, true}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ledge);
        BoxCollider* ledge = Box({3, c.ledge / 2, 0}, {2, c.ledge, 4});  // front face at x = 2
        player->transform().SetPosition({0, 0, 0});
        player->Move({0, -0.1f, 0});  // stand on the ground first
        ASSERT_TRUE(player->IsGrounded());
        Walk({4, 0, 0}, 30);  // two units towards and onto the ledge
        if (c.climbs) {
            EXPECT_NEAR(Pos().y, c.ledge, 0.01f);
            EXPECT_GT(Pos().x, 1.9f);
        } else {
            EXPECT_NEAR(Pos().y, 0.0f, 0.01f);
            EXPECT_NEAR(Pos().x, 1.5f, 0.01f);
        }
        Destroy(&ledge->gameObject());
        e.Frame(0.02f);
    }
}

TEST_F(ControllerTest, IgnoresTriggersAndItsOwnColliders) {
    BoxCollider* zone = Box({1.5f, 1, 0}, {2, 2, 2});
    zone->IsTrigger = true;
    player->gameObject().AddComponent<SphereCollider>();  // on the player itself
    GameObject* bag = s.CreateGameObject("Bag", &player->gameObject());
    bag->AddComponent<BoxCollider>()->Center = {0.6f, 1, 0};  // a child of the player
    player->Move({3, 0, 0});
    EXPECT_NEAR(Pos().x, 3.0f, 1e-4f);
    EXPECT_FALSE(HasFlag(player->LastCollisionFlags(), CollisionFlags::Sides));
}

TEST_F(ControllerTest, PushedOutOfAColliderItStartsIn) {
    Box({0.8f, 1, 0}, {1, 2, 1});  // overlaps the capsule by 0.2
    player->Move({0, 0, 0});
    EXPECT_NEAR(Pos().x, -0.2f, 1e-3f);
}

TEST_F(ControllerTest, DisabledControllerDoesNotMove) {
    LogCapture capture;
    player->SetEnabled(false);
    EXPECT_EQ(player->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Pos().x, 0.0f);
    EXPECT_EQ(capture.Warnings().size(), 1u);
}

TEST_F(ControllerTest, SolidSpheresAndOtherControllersBlock) {
    GameObject* ball = s.CreateGameObject("Ball");
    ball->transform().SetPosition({3, 1, 0});
    ball->AddComponent<SphereCollider>()->Radius = 1;
    player->Move({5, 0, 0});
    EXPECT_NEAR(Pos().x, 1.5f, 0.01f);  // 1 + 0.5 away from the ball's centre
    ball->SetActive(false);

    GameObject* npc = s.CreateGameObject("Npc");
    npc->transform().SetPosition({0, 0, 3});
    npc->AddComponent<CharacterController>()->Center = {0, 1, 0};
    player->transform().SetPosition({0, 0, 0});
    player->Move({0, 0, 5});
    EXPECT_NEAR(Pos().z, 2.0f, 0.01f);
}
