/*
 * Checks which animation a customer plays standing and walking, by kind and load, and at what
 * playback speed. Stop, Move and RefreshAnimation are called directly on a hand-built figure,
 * without stepping frames.
 */
#include <gtest/gtest.h>

#include "CharacterWorld.h"

using namespace sk;
using namespace sk::game;

TEST(NpcAnimation, StandAndWalkStatesByLoadAndKind) {
    sk::test::CharacterWorld cw(sk::test::StoreLayout{});
    cw.World->CustomerSpeed = 2;
    cw.World->CustomerAnimationSpeed = 1.5f;
    Scene& s = *cw.w.engine.GetScene("test");
    GameObject* figure = s.CreateGameObject("Figure");
    Animator* animator = s.CreateGameObject("Armature", s.CreateGameObject("Model", figure))->AddComponent<Animator>();
    auto* c = figure->AddComponent<Customer>();
    // Called by hand once the child objects exist, because the animator is found among them.
    c->OnInit({});
    ASSERT_EQ(c->AnimationController.Get(), animator);  // two levels down

    struct Case {
        bool vip;
        int carried;
        const char* stand;
        const char* walk;
        float speed;  // playback speed after walking; VIPs leave it alone
    };
    // The walking speed of 3 is CustomerSpeed 2 times CustomerAnimationSpeed 1.5.
    const Case cases[] = {
        {false, 2, "Ani_NPCSRun1_1", "Ani_GukeRun1", 3.0f},
        {false, 0, "Ani_NPCSRun2_1", "Ani_GukeRun2", 3.0f},
        {true, 2, "Ani_VIPWalk_2", "Ani_VIPWalk_2", 1.0f},
        {true, 0, "Ani_VIPWalk_1", "Ani_VIPWalk_1", 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.vip ? "VIP " : "normal ") + std::to_string(k.carried));
        c->SetIsVip(k.vip);
        c->Capacity = k.carried;
        // Clears the 3 left by the case before, so that a VIP's 1 proves it untouched.
        animator->Speed = 1;
        c->Stop();
        EXPECT_EQ(animator->CurrentState(), k.stand);
        EXPECT_TRUE(c->NavAgent->IsStopped());
        c->Move();
        EXPECT_EQ(animator->CurrentState(), k.walk);
        EXPECT_FLOAT_EQ(animator->Speed, k.speed);
        c->Stop();
        // A refresh picks the walking animation even right after Stop.
        c->RefreshAnimation();
        EXPECT_EQ(animator->CurrentState(), k.walk);
    }
}
