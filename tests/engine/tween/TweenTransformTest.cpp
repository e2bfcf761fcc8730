// What the transform shortcuts write: jumps, turning to look, local and
// per-axis moves under a parent.
#include <cmath>

#include "TweenWorld.h"

using namespace sk;
using sk::test::ExpectVec;
using sk::test::TweenWorld;

namespace {

TEST_F(TweenWorld, OneJumpPeaksAtHalfTimeAndLandsOnTheEnd) {
    // A tip dropped by a customer: one jump of height 1 over 0.3 s.
    GameObject* tip = Make("Tip", {0, 0.5f, 0});
    const Vector3 center{3, 0.5f, -1};
    int landed = 0;
    DOJump(tip->transform(), center, 1.0f, 1, 0.3f).OnComplete([&] { ++landed; });
    float highest = -1;
    int highestFrame = 0;
    for (int f = 1; f <= 18; ++f) {
        Steps(1);
        float y = tip->transform().Position().y;
        if (y > highest) {
            highest = y;
            highestFrame = f;
        }
    }
    EXPECT_EQ(highestFrame, 9);  // 0.15 s
    EXPECT_NEAR(highest, 1.5f, 1e-4);
    EXPECT_EQ(tip->transform().Position(), center);
    EXPECT_EQ(landed, 1);
}

TEST_F(TweenWorld, SeveralJumpsTouchDownBetweenArcs) {
    GameObject* ball = Make("Ball");
    DOLocalJump(ball->transform(), {4, 0, 0}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    Steps(25, 0.01f);
    ExpectVec(ball->transform().LocalPosition(), {1, 2, 0});  // top of the first arc
    Steps(25, 0.01f);
    ExpectVec(ball->transform().LocalPosition(), {2, 0, 0});  // on the ground between arcs
    Steps(25, 0.01f);
    ExpectVec(ball->transform().LocalPosition(), {3, 2, 0});
    Steps(25, 0.01f);
    EXPECT_EQ(ball->transform().LocalPosition(), (Vector3{4, 0, 0}));
}

TEST_F(TweenWorld, LookAtTurnsAboutTheVerticalOnly) {
    // A customer at the checkstand turns to face it within half a second,
    // whatever the height of the point it looks at.
    GameObject* npc = Make("Customer", {1, 0, 1});
    DOLookAt(npc->transform(), {-4, 7, 1}, 0.5f);
    Steps(30);
    Transform& t = npc->transform();
    ExpectVec(t.Forward(), {-1, 0, 0});
    ExpectVec(t.Up(), {0, 1, 0});
    EXPECT_EQ(t.Position(), (Vector3{1, 0, 1}));
}

TEST_F(TweenWorld, LookAtTakesTheShorterTurn) {
    GameObject* npc = Make("Customer");
    npc->transform().SetRotation(Quaternion::Euler(0, 170, 0));
    DOLookAt(npc->transform(), {-1, 0, -10}, 1.0f).SetEase(Ease::Linear);
    // From 170 to about 185.7 degrees of yaw: the short way passes 180.
    Steps(30);
    Vector3 f = npc->transform().Forward();
    float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    EXPECT_NEAR(std::fabs(yaw), 180.0f - 2.1f, 0.2f);
    Steps(30);
    f = npc->transform().Forward();
    EXPECT_NEAR(f.x / f.z, 0.1f, 1e-3);
    EXPECT_LT(f.z, 0);
}

TEST_F(TweenWorld, LocalAndWorldMovesUnderARotatedParent) {
    GameObject* shelf = Make("Shelf", {10, 0, 0});
    shelf->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* label = scene.CreateGameObject("Label", shelf);
    label->transform().SetLocalPosition({0, 1, 2});
    GameObject* good = scene.CreateGameObject("Good", shelf);

    DOLocalMoveY(label->transform(), 151, 1);  // a label rising in its parent's space
    DOMoveX(good->transform(), 4, 1);          // world x only
    Steps(60);
    EXPECT_EQ(label->transform().LocalPosition(), (Vector3{0, 151, 2}));
    ExpectVec(good->transform().Position(), {4, 0, 0});
}

TEST_F(TweenWorld, ScaleAndRotationReachTheirEnds) {
    GameObject* box = Make("Box");
    const Quaternion to = Quaternion::Euler(30, 60, 0);
    DOScale(box->transform(), {1.5f, 2, 0.5f}, 0.2f);
    DOLocalRotateQuaternion(box->transform(), to, 0.2f);
    Steps(6);
    EXPECT_GT(box->transform().LocalScale().y, 1.0f);
    EXPECT_GT(Quaternion::Angle(box->transform().LocalRotation(), to), 1.0f);
    Steps(6);
    EXPECT_EQ(box->transform().LocalScale(), (Vector3{1.5f, 2, 0.5f}));
    EXPECT_LT(Quaternion::Angle(box->transform().LocalRotation(), to), 0.01f);
}

TEST_F(TweenWorld, FadeAndFieldOfViewRunOnGetterAndSetter) {
    float alpha = 1, fov = 40;
    DOFade([&] { return alpha; }, [&](float a) { alpha = a; }, 0, 1).SetEase(Ease::Linear);
    DOFieldOfView([&] { return fov; }, [&](float v) { fov = v; }, 45, 1).SetEase(Ease::Linear);
    Steps(30);
    EXPECT_NEAR(alpha, 0.5f, 1e-4);
    EXPECT_NEAR(fov, 42.5f, 1e-4);
    Steps(30);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(fov, 45.0f);
}

}  // namespace
