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

// The four picture corners of a camera looking down and ahead: 5 m to each
// side and 2.5 m to 10 m ahead for every 10 m it stands above the wall tops.
const Vector3 kCorners[4] = {{-0.5f, -1, 0.25f}, {0.5f, -1, 0.25f}, {-0.5f, -1, 1}, {0.5f, -1, 1}};

TEST(CameraFollowerRoom, KeepsThePictureInsideTheRoom) {
    const Vector3 roomMin{-16, 0, -13}, roomMax{16, 3, 13};
    struct Case {
        const char* what;
        Vector3 goal;
        Vector3 kept;
        Vector3 min, max;
    };
    // With the goal 13 m up (10 m over the walls) the camera may stand at x
    // -11..11 and z -15.5..3 in this room.
    const Case cases[] = {
        {"inside", {2, 13, -5}, {2, 13, -5}, roomMin, roomMax},
        {"east wall", {14, 13, -5}, {11, 13, -5}, roomMin, roomMax},
        {"west wall", {-14, 13, -5}, {-11, 13, -5}, roomMin, roomMax},
        {"north wall (ahead)", {0, 13, 6}, {0, 13, 3}, roomMin, roomMax},
        {"south wall (behind)", {0, 13, -20}, {0, 13, -15.5f}, roomMin, roomMax},
        {"north-east corner", {14, 13, 6}, {11, 13, 3}, roomMin, roomMax},
        {"south-west corner", {-30, 13, -30}, {-11, 13, -15.5f}, roomMin, roomMax},
        {"higher sees more", {14, 23, 6}, {6, 23, -7}, roomMin, roomMax},
        {"narrower than the view: centred across", {5, 13, -5}, {0, 13, -5}, {-3, 0, -13}, {3, 3, 13}},
        {"shallower than the view: centred along", {5, 13, 4}, {5, 13, -6.25f}, {-16, 0, -2}, {16, 3, 2}},
        {"off-centre narrow room", {5, 13, -5}, {10, 13, -5}, {8, 0, -13}, {12, 3, 13}},
        {"camera below the wall tops", {14, 2, 6}, {14, 2, 6}, roomMin, roomMax},
    };
    for (const Case& c : cases) {
        Vector3 kept = CameraFollower::KeepInRoom(c.goal, kCorners, c.min, c.max);
        EXPECT_NEAR(kept.x, c.kept.x, 1e-4f) << c.what;
        EXPECT_NEAR(kept.y, c.kept.y, 1e-4f) << c.what;
        EXPECT_NEAR(kept.z, c.kept.z, 1e-4f) << c.what;
    }
    // A corner at the horizon never reaches the floor: nothing to keep.
    const Vector3 level[4] = {{-0.5f, -1, 0.25f}, {0.5f, -1, 0.25f}, {-0.5f, 0, 1}, {0.5f, 0, 1}};
    Vector3 kept = CameraFollower::KeepInRoom({14, 13, 6}, level, roomMin, roomMax);
    EXPECT_NEAR(kept.x, 14, 1e-4f);
    EXPECT_NEAR(kept.z, 6, 1e-4f);
}

TEST_F(CameraTest, FollowsAndFliesOnlyAsFarAsTheRoomAllowsButKeepsThePlayerInThePicture) {
    cam->transform().SetRotation(Quaternion::Euler(52, 0, 0));
    follower->T = 1;
    player->transform().SetPosition({10, 0, -2});
    w.Step(1, kFrame);
    EXPECT_NEAR(CamPos().x, 10, 1e-4f) << "no room given: the offset everywhere";

    follower->RoomMin = {-16, 0, -13};
    follower->RoomMax = {16, 3, 13};
    w.Step(1, kFrame);
    const float stop = CamPos().x;
    EXPECT_LT(stop, 9);
    EXPECT_GT(stop, 5);
    // Every picture corner crosses the wall tops inside the room.
    for (float sx : {0.0f, 1280.0f})
        for (float sy : {0.0f, 720.0f}) {
            Ray r = camera->ScreenPointToRay({sx, sy, 0});
            Vector3 at = r.GetPoint((r.Origin.y - 3) / -r.Direction.y);
            EXPECT_LE(at.x, 16 + 1e-3f);
            EXPECT_GE(at.x, -16 - 1e-3f);
            EXPECT_LE(at.z, 13 + 1e-3f);
            EXPECT_GE(at.z, -13 - 1e-3f);
        }
    // One more metre east leaves the camera at the wall's stop.
    player->transform().SetPosition({11, 0, -2});
    w.Step(1, kFrame);
    EXPECT_NEAR(CamPos().x, stop, 1e-4f);
    // Right by the wall the player would leave the picture; the camera goes
    // on east as far as keeps him well inside it.
    player->transform().SetPosition({15.4f, 0, -2});
    w.Step(1, kFrame);
    EXPECT_GT(CamPos().x, stop);
    EXPECT_LT(CamPos().x, 15.4f);
    Vector3 v = camera->WorldToViewportPoint({15.4f, 1.3f, -2});
    EXPECT_TRUE(v.z > 0 && v.x > 0.1f && v.x < 0.9f && v.y > 0.1f && v.y < 0.9f) << v.x << ", " << v.y;

    // A guide flight to a place near the east wall ends at the wall's stop.
    player->transform().SetPosition({0, 0, -2});
    w.Step(1, kFrame);
    GameObject* place = s.CreateGameObject("Till");
    place->transform().SetPosition({11, 0, -2});
    follower->SetGuideTarget(&place->transform());
    w.Step(110, kFrame);  // flown, holding on the place
    EXPECT_TRUE(follower->Guiding());
    EXPECT_NEAR(CamPos().x, stop, 1e-3f);
}

// Walking, the camera looks ahead of the player; it eases in, eases back when
// he stops, turns without a jump, and the room still holds it at a wall.
TEST_F(CameraTest, LooksAheadOfAWalkingPlayerAndSettlesWhenHeStops) {
    cam->transform().SetRotation(Quaternion::Euler(52, 0, 0));
    constexpr float kSpeed = 6;  // the player's walking speed, metres a second
    const float wanted = std::min(kSpeed * follower->LeadSeconds, follower->LeadMax);
    ASSERT_GT(wanted, 1.0f) << "a lead that shows";
    auto walk = [&](Vector3 way, int frames, float* biggestStep = nullptr) {
        for (int i = 0; i < frames; ++i) {
            const Vector3 before = CamPos();
            player->transform().SetPosition(player->transform().Position() + way * (kSpeed * kFrame));
            w.Step(1, kFrame);
            if (biggestStep) *biggestStep = std::max(*biggestStep, Vector3::Distance(before, CamPos()));
        }
    };
    auto ahead = [&] { return CamPos() - follower->Distance - player->transform().Position(); };
    follower->T = 1;  // the camera right at its goal: the lead is what moves it
    player->transform().SetPosition({-6, 0, -2});
    w.Step(2, kFrame);
    EXPECT_NEAR(ahead().Magnitude(), 0, 1e-3f) << "standing: no lead";

    walk({1, 0, 0}, 192);  // 3 s east
    EXPECT_NEAR(ahead().x, wanted, 0.2f) << "east of the player";
    EXPECT_NEAR(ahead().z, 0, 1e-3f);

    // Turning round: the camera swings over to the other side, never faster
    // than the player walks and the lead eases together.
    float biggest = 0;
    walk({-1, 0, 0}, 192, &biggest);
    EXPECT_NEAR(ahead().x, -wanted, 0.2f) << "west of the player";
    EXPECT_LT(biggest, (kSpeed + 2 * wanted / follower->LeadEase) * kFrame) << "no jump on turning";

    // Stopping: it settles back on the player, smoothly.
    const float was = ahead().x;
    w.Step(4, kFrame);
    EXPECT_LT(ahead().x, 0);
    EXPECT_GT(ahead().x, was) << "eases back";
    w.Step(250, kFrame);
    EXPECT_NEAR(ahead().Magnitude(), 0, 0.02f) << "settled";

    // Put somewhere else (a restart): no lead toward where he was put.
    player->transform().SetPosition({5, 0, -2});
    w.Step(1, kFrame);
    EXPECT_NEAR(ahead().Magnitude(), 0, 0.02f);

    // Walking east into the room's wall, the room holds the camera where it
    // stops without a lead.
    follower->RoomMin = {-16, 0, -13};
    follower->RoomMax = {16, 3, 13};
    player->transform().SetPosition({11, 0, -2});
    w.Step(200, kFrame);
    const float stop = CamPos().x;
    player->transform().SetPosition({7, 0, -2});
    w.Step(200, kFrame);
    walk({1, 0, 0}, 43);  // back to x 11, walking
    EXPECT_GT(follower->CurrentLead().x, 1.0f);
    EXPECT_LE(CamPos().x, stop + 1e-3f);
}

TEST_F(CameraTest, TheOffsetAndTheLeadAreTheLevelsToGive) {
    CameraFollower* f = cam->AddComponent<CameraFollower>();
    f->Offset = {0, 9, -6};
    f->LeadMax = 0;
    f->Target = player;
    f->Awake();
    EXPECT_EQ(f->Distance, (Vector3{0, 9, -6})) << "the level's offset, not the scene's places";
    follower->SetEnabled(false);
    for (int i = 0; i < 64; ++i) {
        player->transform().SetPosition(player->transform().Position() + Vector3{6 * kFrame, 0, 0});
        w.Step(1, kFrame);
    }
    EXPECT_NEAR(f->CurrentLead().Magnitude(), 0, 1e-5f) << "no lead when the level gives none";
}

// A level may open on an overview: the camera holds its scene place until the
// player steps off, then glides (not jumps) in to its offset.
TEST_F(CameraTest, HoldsTheOpeningOverviewUntilThePlayerStepsOffThenGlidesIn) {
    follower->HoldStartView = true;
    const Vector3 overview = CamPos();
    follower->Distance = {0, 9, -6};  // nearer than the overview, as a level's Offset gives it
    w.Step(30, kFrame);
    EXPECT_TRUE(follower->HoldingStartView());
    EXPECT_EQ(CamPos(), overview) << "held while he stands";
    player->transform().SetPosition({0.2f, 0, 0});
    w.Step(5, kFrame);
    EXPECT_EQ(CamPos(), overview) << "a shuffle is not a step";
    player->transform().SetPosition({1, 0, 0});
    w.Step(1, kFrame);
    EXPECT_FALSE(follower->HoldingStartView());
    const Vector3 goal = player->transform().Position() + follower->Distance;
    const float first = Vector3::Distance(overview, CamPos()), whole = Vector3::Distance(overview, goal);
    EXPECT_GT(first, 0.0f) << "it moves";
    EXPECT_LT(first, whole * 0.1f) << "it glides rather than jumps half way";
    w.Step(128, kFrame);
    EXPECT_NEAR(Vector3::Distance(CamPos(), goal), 0, 0.05f) << "in at its offset after two seconds";

    // A guide flight ends the overview at once, too.
    CameraFollower* f = cam->AddComponent<CameraFollower>();
    f->HoldStartView = true;
    f->Target = player;
    f->Awake();
    follower->SetEnabled(false);
    w.Step(1, kFrame);
    EXPECT_TRUE(f->HoldingStartView());
    GameObject* spot = s.CreateGameObject("Till");
    spot->transform().SetPosition({10, 0, 0});
    f->SetGuideTarget(&spot->transform());
    EXPECT_FALSE(f->HoldingStartView());
}
