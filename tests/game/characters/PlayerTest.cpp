/*
 * Steers a player with the joystick through fixed frames and checks its movement, its animations
 * and the timed balance car ride. The fixture builds the player and its scene anew for each test,
 * but the joystick is one shared object, so it is reset on both sides. Rides are started through
 * ChangeMoveState and end by themselves as frames are stepped.
 */
#include <gtest/gtest.h>

#include "game/characters/Player.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/ui/Joystick.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"
#include "game/world/ShoppingGame.h"

using namespace sk;
using namespace sk::game;

namespace {

// A power of two is exact in floating point, so 64 frames add up to exactly one second.
constexpr float kFrame = 1.0f / 64;

struct PlayerTest : ::testing::Test {
    test::TestWorld w;
    PhysicsWorld physics;
    Player* player = nullptr;
    GameObject* car = nullptr;
    Animator* animator = nullptr;
    DefaultCharacter* carrying = nullptr;

    void SetUp() override {
        physics.AttachTo(w.engine);
        // Drops any stick position an earlier test left in the shared joystick.
        Joystick::Get().Reset();
        Joystick::Get().AttachTo(w.engine);
        Scene& s = w.engine.CreateScene("level");
        s.CreateGameObject("Game")->AddComponent<ShoppingGame>()->PlayerMoveAnimationSpeed = 0.5f;
        GameObject* go = s.CreateGameObject("Player");
        auto* body = go->AddComponent<CharacterController>();
        body->Center = {0, 1, 0};
        body->Radius = 0.4f;
        carrying = go->AddComponent<DefaultCharacter>();
        animator = go->AddComponent<Animator>();
        car = s.CreateGameObject("BalanceCar_1", s.CreateGameObject("Model", go));
        // The car starts hidden, so seeing it active later can only come from the ride.
        car->SetActive(false);
        player = go->AddComponent<Player>();
        player->MoveSpeed = 6;
    }
    void TearDown() override { Joystick::Get().Reset(); }

    Vector3 Pos() const { return player->transform().Position(); }
    // The stick stays held after the last step; only Release or a reset lets it go.
    void Hold(Vector2 stick, int frames) {
        Joystick::Get().Hold(stick);
        w.Step(frames, kFrame);
    }
    void Release(int frames = 1) {
        Joystick::Get().Release();
        w.Step(frames, kFrame);
    }
};

}  // namespace

TEST_F(PlayerTest, HalfDeflectionAtSpeedSixCoversThreeUnitsASecondAndFacesAwayFromTheWay) {
    w.Step(2, kFrame);  // settle on the ground
    Vector3 start = Pos();
    Hold({0, 0.5f}, 64);  // pad straight up, half way out, for one second
    EXPECT_NEAR(Pos().z - start.z, 3.0f, 0.01f);
    EXPECT_NEAR(Pos().x - start.x, 0.0f, 1e-4f);
    EXPECT_NEAR(Pos().y, start.y, 1e-4f);
    EXPECT_TRUE(player->Moving);
    // Turned a fifth of the way per report: now looking along world -z.
    EXPECT_LT(player->transform().Forward().z, -0.999f);
    // Playback follows the actual speed: the scene's factor 0.5 times 3 units a second gives 1.5.
    EXPECT_FLOAT_EQ(animator->Speed, 0.5f * 3.0f);
    Release();
    EXPECT_FALSE(player->Moving);
}

TEST_F(PlayerTest, RunAndStandAnimationsFollowTheLoad) {
    struct Case {
        int carried;
        const char* run;
        const char* stand;
    };
    // The heaviest set of animations begins at 12 goods; 11 still uses the middle one.
    for (Case k : {Case{0, "Ani_GukeRun2", "Ani_NPCSRun2_1"}, Case{11, "Ani_GukeRun1", "Ani_NPCSRun1_1"},
                   Case{12, "Ani_GukeRun3", "Ani_NPCSRun3_1"}}) {
        SCOPED_TRACE(k.carried);
        carrying->Capacity = k.carried;
        Hold({1, 0}, 2);
        EXPECT_EQ(animator->CurrentState(), k.run);
        Release(2);
        EXPECT_EQ(animator->CurrentState(), k.stand);
    }
}

TEST_F(PlayerTest, OffTheGroundItSinksOnlyWhileMoving) {
    physics.SetGroundPlane(false);
    player->transform().SetPosition({0, 5, 0});
    w.Step(1, kFrame);
    struct Case {
        bool held;
        float drop;
    };
    // Sinking runs at a tenth of the walking speed: 0.1 * 6 * 0.5 is 0.3 units over the 64 frames.
    for (Case k : {Case{true, 0.1f * 6 * 0.5f}, Case{false, 0.0f}}) {
        SCOPED_TRACE(k.held);
        // Release steps a frame of its own before the height is read, so the end of the movement
        // is not counted as a drop.
        if (!k.held) Release();
        float y = Pos().y;
        if (k.held) Hold({0.5f, 0}, 64);  // half deflection
        else w.Step(64, kFrame);
        EXPECT_NEAR(y - Pos().y, k.drop, 1e-3f);
    }
}

TEST_F(PlayerTest, AThirtySecondBalanceCarRideAtSpeedNine) {
    w.Step(1, 0.25f);
    float y = Pos().y;
    player->ChangeMoveState<PlayerBalanceCarMoveState>({int32_t{30}, 9.0f});
    w.Step(8, 0.25f);  // two seconds
    EXPECT_FLOAT_EQ(player->MoveSpeed, 9);
    EXPECT_TRUE(car->ActiveSelf());
    EXPECT_FLOAT_EQ(player->BodyController->Center.y, 0.5f);
    // The body's centre drops from 1 to 0.5, so the figure rides half a unit higher above the
    // ground.
    EXPECT_NEAR(Pos().y - y, 0.5f, 1e-4f);
    EXPECT_EQ(animator->CurrentState(), "Ani_Zhujuepose_1");

    // 8 + 112 frames of 0.25 s make 30 s. The ride ends only once its time is exceeded, so one
    // more frame is needed.
    w.Step(112, 0.25f);  // exactly 30 s: still riding
    EXPECT_FLOAT_EQ(player->MoveSpeed, 9);
    w.Step(1, 0.25f);  // just over
    EXPECT_FLOAT_EQ(player->MoveSpeed, 6);
    EXPECT_FALSE(car->ActiveSelf());
    EXPECT_FLOAT_EQ(player->BodyController->Center.y, 1.3f);
    EXPECT_EQ(animator->CurrentState(), "Ani_NPCSRun2_1");
}

// Renewing restarts the elapsed time and adds to the length: 30 + 30 gives 60 s from the renewal,
// and the 20 s already ridden do not count.
TEST_F(PlayerTest, ARideRenewedAfterTwentySecondsEndsSixtySecondsLater) {
    player->ChangeMoveState<PlayerBalanceCarMoveState>({int32_t{30}, 9.0f});
    w.Step(80, 0.25f);  // 20 s
    player->ChangeMoveState<PlayerBalanceCarMoveState>({int32_t{30}, 9.0f});
    w.Step(240, 0.25f);  // 60 s after the renewal
    EXPECT_FLOAT_EQ(player->MoveSpeed, 9);
    w.Step(1, 0.25f);
    EXPECT_FLOAT_EQ(player->MoveSpeed, 6);
    // The length goes back to 0 at the end, or the next ride would be added on top of this one.
    EXPECT_FLOAT_EQ(player->GetMoveState<PlayerBalanceCarMoveState>()->TimeLength(), 0);
}

TEST_F(PlayerTest, MoveSpeedKeepsItsSceneValueUntilTheFirstRideEnds) {
    // Differs from the 6 a ride leaves behind, so a walk at that fixed speed would show up here.
    player->MoveSpeed = 4;
    Hold({1, 0}, 64);
    EXPECT_NEAR(player->transform().Position().x, 4.0f, 0.05f);
    // The first entry in MoveStates is the one a player starts in.
    EXPECT_EQ(player->CurrentMoveState, player->MoveStates.front().get());
}
