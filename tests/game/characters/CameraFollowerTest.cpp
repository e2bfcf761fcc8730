#include <gtest/gtest.h>

#include "game/characters/CameraFollower.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;

namespace {

constexpr float kFrame = 1.0f / 64;

struct CameraTest : ::testing::Test {
    test::TestWorld w;
    Scene& s = w.engine.CreateScene("level");
    GameObject* player = s.CreateGameObject("Player");
    GameObject* cam = s.CreateGameObject("Main Camera");
    Camera* camera = nullptr;
    CameraFollower* follower = nullptr;
    const Vector3 offset{0, 14, -12};

    void SetUp() override {
        cam->transform().SetPosition(offset);
        camera = cam->AddComponent<Camera>();
        camera->FieldOfView = 30;
        // The target is set before the follower wakes, as the scene file does.
        follower = cam->AddComponent<CameraFollower>();
        follower->Target = player;
        follower->Awake();
    }
    Vector3 CamPos() const { return cam->transform().Position(); }
};

}  // namespace

TEST_F(CameraTest, ClosesHalfTheRemainingWayEachFrame) {
    EXPECT_EQ(follower->Distance, offset);
    player->transform().SetPosition({8, 0, 0});
    w.Step(1, kFrame);
    EXPECT_NEAR(CamPos().x, 4.0f, 1e-4f);
    w.Step(1, 0.5f);  // per frame, not per second
    EXPECT_NEAR(CamPos().x, 6.0f, 1e-4f);
    follower->T = 3;  // clamped to 1
    w.Step(1, kFrame);
    EXPECT_NEAR(CamPos().x, 8.0f, 1e-4f);
    EXPECT_NEAR(CamPos().y, 14.0f, 1e-4f);
}

TEST_F(CameraTest, TheFieldOfViewOnlyEverWidens) {
    struct Case {
        float start;
        std::vector<float> calls;
        float targetView;
        float finalView;
    };
    const Case cases[] = {
        {30, {40, 35}, 40, 40},  // the smaller second request is ignored
        {45, {40}, 40, 45},      // recorded, but the view is already wider
        {30, {50, 60}, 60, 60},  // a wider request takes over
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        camera->FieldOfView = k.start;
        CameraFollower* f = cam->AddComponent<CameraFollower>();
        for (float v : k.calls) f->ChangeView(v);
        EXPECT_EQ(f->TargetView(), k.targetView);
        w.Step(32, kFrame);
        if (k.finalView > k.start) {
            EXPECT_GT(camera->FieldOfView, k.start);
            EXPECT_LT(camera->FieldOfView, k.finalView);
        }
        w.Step(33, kFrame);
        EXPECT_FLOAT_EQ(camera->FieldOfView, k.finalView);
        Destroy(f);
        w.Step(1, kFrame);
    }
}

TEST_F(CameraTest, AGuideFlightHoldsTheViewForThreeSecondsThenFollowsAgain) {
    GameObject* spot = s.CreateGameObject("Spot");
    spot->transform().SetPosition({20, 0, 20});
    follower->SetGuideTarget(&spot->transform());
    EXPECT_TRUE(follower->Guiding());
    player->transform().SetPosition({-5, 0, 0});  // the player walks off meanwhile
    w.Step(96, kFrame);  // 1.5 s: arrived
    Vector3 atSpot = spot->transform().Position() + offset;
    EXPECT_NEAR(Vector3::Distance(CamPos(), atSpot), 0.0f, 1e-3f);
    w.Step(95, kFrame);  // held there
    EXPECT_TRUE(follower->Guiding());
    EXPECT_NEAR(Vector3::Distance(CamPos(), atSpot), 0.0f, 1e-3f);
    w.Step(1, kFrame);  // 3 s
    EXPECT_FALSE(follower->Guiding());
    w.Step(40, kFrame);
    EXPECT_NEAR(Vector3::Distance(CamPos(), player->transform().Position() + offset), 0.0f, 1e-3f);
}

TEST_F(CameraTest, WithoutATargetTheCameraStays) {
    follower->Target.Reset();
    player->transform().SetPosition({8, 0, 0});
    w.Step(10, kFrame);
    EXPECT_EQ(CamPos(), offset);
}
