// What a player sees on arriving in a later level, before touching the stick:
// the camera stands at its scene place (the follower keeps that offset), so
// the level's own numbers decide whether the till and a shelf are in view.
#include <gtest/gtest.h>

#include "support/LevelScene.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/PlatformComponents.h"
#include "engine/scene3d/Camera.h"
#include "game/GameComponents.h"
#include "game/characters/CameraFollower.h"

using namespace sk;

namespace {

// Distance along the ray to the box, or infinity when it misses.
float HitDistance(const Ray& r, const Bounds& b) {
    float lo = 0, hi = std::numeric_limits<float>::infinity();
    const float o[3] = {r.Origin.x, r.Origin.y, r.Origin.z}, d[3] = {r.Direction.x, r.Direction.y, r.Direction.z};
    const float mn[3] = {b.Min.x, b.Min.y, b.Min.z}, mx[3] = {b.Max.x, b.Max.y, b.Max.z};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return std::numeric_limits<float>::infinity();
            continue;
        }
        float t0 = (mn[i] - o[i]) / d[i], t1 = (mx[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return std::numeric_limits<float>::infinity();
    }
    return lo;
}

// Every pixel of the picture on a grid (33 x 31 samples) shows the floor or a
// wall, never the empty world behind them; `most` samples may where that
// cannot be had.
void ExpectNothingBeyondTheWalls(Scene& level, const Camera& cam, const std::string& where, int most = 0) {
    std::vector<Bounds> room;
    for (const char* path : {"Environment/Floor", "Environment/Wall_N", "Environment/Wall_S", "Environment/Wall_E",
                             "Environment/Wall_W"}) {
        GameObject* o = level.FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        room.push_back(o->GetComponent<BoxCollider>()->GetBounds());
    }
    int empty = 0;
    std::string first;
    for (int x = 0; x <= 1280; x += 40)
        for (int y = 0; y <= 720; y += 24) {
            Ray r = cam.ScreenPointToRay({static_cast<float>(x), static_cast<float>(y), 0});
            float nearest = std::numeric_limits<float>::infinity();
            for (const Bounds& b : room) nearest = std::min(nearest, HitDistance(r, b));
            if (nearest == std::numeric_limits<float>::infinity()) {
                if (!empty++) first = std::to_string(x) + ", " + std::to_string(y);
            }
        }
    EXPECT_LE(empty, most) << where << ": pixels showing nothing but background, the first at " << first;
}

// One level's arrival and the figures that must be drawn in its first picture.
struct Arrival {
    const char* level;
    std::vector<const char*> inView;
};

void PrintTo(const Arrival& a, std::ostream* os) { *os << a.level; }

class LevelArrivalViewTest : public ::testing::TestWithParam<Arrival> {};

}  // namespace

// The player and the level's first places (the first shelf, the one a new
// level opens with, and the till or the storage) are inside the picture above
// the host's banner strip, and every pixel of the picture shows the floor or a
// wall, never the empty world behind them.
TEST_P(LevelArrivalViewTest, ThePlayerAndTheFirstPlacesAreInViewAndNothingBeyondTheWalls) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    Scene* level = test::LoadLevelScene(e, GetParam().level);
    ASSERT_NE(level, nullptr);
    GameObject* camObject = level->FindByPath("Main Camera");
    ASSERT_NE(camObject, nullptr);
    Camera* cam = camObject->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    cam->ScreenWidth = 1280;
    cam->ScreenHeight = 720;
    constexpr float kBanner = 56;

    for (const char* path : GetParam().inView) {
        GameObject* o = level->FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        Vector3 at = o->transform().Position();
        at.y = 0.8f;
        Vector3 s = cam->WorldToScreenPoint(at);
        EXPECT_GT(s.z, 0) << path;
        EXPECT_TRUE(s.x >= 0 && s.x <= 1280 && s.y >= kBanner && s.y <= 720)
            << path << " is drawn at " << s.x << ", " << s.y;
    }

    ExpectNothingBeyondTheWalls(*level, *cam, "on arrival");
}

// Levels 2 to 7 are arrived in with no guide, so the till is in the first
// picture. Level 1 opens with the new-player guide, which flies the camera to
// the till itself; its start shows the first shelf and the storage, the first
// place the guide sends a player to.
const std::vector<const char*> kLaterLevel = {"Player", "Store/Checkstand", "Store/Shelf_1"};
INSTANTIATE_TEST_SUITE_P(Levels, LevelArrivalViewTest,
                         ::testing::Values(Arrival{"level_1", {"Player", "Store/Shelf_1", "Store/Storage"}},
                                           Arrival{"level_2", kLaterLevel}, Arrival{"level_3", kLaterLevel},
                                           Arrival{"level_4", kLaterLevel}, Arrival{"level_5", kLaterLevel},
                                           Arrival{"level_6", kLaterLevel}, Arrival{"level_7", kLaterLevel}),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.level); });

// Walking level 1 up to its walls and corners, the follower stops the camera
// short of showing the world past them, and the player stays in the picture.
TEST(LevelWalkViewTest, NearTheWallsAndCornersOfLevelOneThePictureStaysInTheRoom) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    game::RegisterGameComponents();
    Scene* level = test::LoadLevelScene(e, "level_1");
    ASSERT_NE(level, nullptr);
    GameObject* camObject = level->FindByPath("Main Camera");
    GameObject* player = level->FindByPath("Player");
    ASSERT_NE(camObject, nullptr);
    ASSERT_NE(player, nullptr);
    Camera* cam = camObject->GetComponent<Camera>();
    auto* follower = camObject->GetComponent<game::CameraFollower>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(follower, nullptr);
    ASSERT_TRUE(follower->HasRoom());
    cam->ScreenWidth = 1280;
    cam->ScreenHeight = 720;
    follower->T = 1;
    // Where the room is wide enough the picture stays inside it. In the
    // corners the player comes first and some world shows; without the room
    // the camera keeps its offset and 57 to 703 samples show it at these spots.
    struct Spot {
        const char* what;
        Vector3 at;
        int most;
    };
    const Spot spots[] = {
        {"at the storage", {-11, 0, 6.8f}, 0},          {"at the till", {8, 0, -4.2f}, 0},
        {"at the advert storage", {13, 0, -9}, 20},     {"by the east wall", {15.3f, 0, 0}, 60},
        {"north-west corner", {-15.3f, 0, 12.3f}, 100}, {"north-east corner", {15.3f, 0, 12.3f}, 100},
        {"south-east corner", {15.3f, 0, -12.3f}, 250}, {"south-west corner", {-15.3f, 0, -12.3f}, 250},
    };
    for (const Spot& spot : spots) {
        player->transform().SetPosition(spot.at);
        follower->LateUpdate();
        ExpectNothingBeyondTheWalls(*level, *cam, spot.what, spot.most);
        Vector3 s = cam->WorldToScreenPoint(spot.at + Vector3{0, 1.3f, 0});
        EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720)
            << spot.what << ": the player is drawn at " << s.x << ", " << s.y;
    }
}
