/*
 * Steps an Engine frame by frame to check how an animator keeps, restarts and blends states, and
 * how a joystick reports holding and letting go. The animator belongs to a scene of the test's own
 * engine, while the joystick is a shared instance that is reset before use and attached to that
 * engine.
 */
#include <gtest/gtest.h>

#include "engine/scene3d/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Joystick.h"

using namespace sk;

TEST(Animator, PlayingTheRunningStateDoesNotRestartIt) {
    Engine e;
    auto* a = e.CreateScene("s").CreateGameObject("Figure")->AddComponent<Animator>();
    a->Play("Ani_NPCStand1");
    for (int i = 0; i < 30; ++i) e.Frame(0.02f);
    EXPECT_NEAR(a->StateTime(), 0.6f, 1e-4);
    a->Play("Ani_NPCStand1");  // already playing: keeps its time
    EXPECT_NEAR(a->StateTime(), 0.6f, 1e-4);
    EXPECT_EQ(a->PlayCount(), 1);
    a->Play("Ani_NPCStand1", 0, 0.0f);  // an explicit normalised time restarts it
    EXPECT_NEAR(a->StateTime(), 0.0f, 1e-6);
    a->Speed = 2;
    a->CrossFade("Ani_NPCRun1", 0.2f);
    EXPECT_EQ(a->CurrentState(), "Ani_NPCRun1");
    EXPECT_EQ(a->PreviousState(), "Ani_NPCStand1");
    e.Frame(0.1f);
    EXPECT_NEAR(a->FadeWeight(), 0.5f, 1e-4);
    // 0.1 s at speed 2 gives 0.2 s of state time, while the fade is at 0.1 / 0.2 = 0.5: Speed does
    // not shorten it.
    EXPECT_NEAR(a->StateTime(), 0.2f, 1e-4);  // twice the speed
    e.Frame(0.1f);
    EXPECT_FLOAT_EQ(a->FadeWeight(), 1.0f);
    a->CrossFade("Ani_NPCRun1", 0.2f);
    EXPECT_EQ(a->PlayCount(), 2);
}

TEST(Joystick, ReportsEveryFrameWhileHeldThenOneRelease) {
    Engine e;
    Joystick& j = Joystick::Get();
    j.Reset();
    j.AttachTo(e);
    int moves = 0, releases = 0;
    Vector2 dir;
    float deflection = 0;
    j.AddListener([&](const Vector2& d, float f) { ++moves; dir = d; deflection = f; }, [&] { ++releases; });
    // The vector is 0.5 long, so listeners get the unit direction (0.6, 0.8) and 0.5 separately.
    j.Hold({0.3f, 0.4f});
    for (int i = 0; i < 3; ++i) e.Frame(0.016f);
    EXPECT_EQ(moves, 3);
    EXPECT_NEAR(dir.x, 0.6f, 1e-5);
    EXPECT_NEAR(dir.y, 0.8f, 1e-5);
    EXPECT_NEAR(deflection, 0.5f, 1e-5);
    j.Hold({3, 4});  // past the pad's reach: capped at 1
    e.Frame(0.016f);
    EXPECT_FLOAT_EQ(deflection, 1.0f);
    j.Release();
    j.Release();
    for (int i = 0; i < 3; ++i) e.Frame(0.016f);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(moves, 4);
    // The listeners hold references to this test's locals, so they must not be called once it
    // returns.
    j.Reset();
}
