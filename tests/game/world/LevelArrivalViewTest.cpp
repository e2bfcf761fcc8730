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
#include "engine/scene3d/MeshRenderer.h"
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
// picture. Level 1 opens with the new-player guide pointing at the till, on an
// overview the camera holds until the player steps off: the till, the first
// shelf and the storage are all in it.
const std::vector<const char*> kLaterLevel = {"Player", "Store/Checkstand", "Store/Shelf_1"};
INSTANTIATE_TEST_SUITE_P(Levels, LevelArrivalViewTest,
                         ::testing::Values(Arrival{"level_1", {"Player", "Store/Shelf_1", "Store/Storage", "Store/Checkstand"}},
                                           Arrival{"level_2", kLaterLevel}, Arrival{"level_3", kLaterLevel},
                                           Arrival{"level_4", kLaterLevel}, Arrival{"level_5", kLaterLevel},
                                           Arrival{"level_6", kLaterLevel}, Arrival{"level_7", kLaterLevel}),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.level); });

namespace {

// Every shape the level draws around and in its store (floor, walls and the
// street outside), as boxes.
std::vector<Bounds> DrawnGround(Scene& level) {
    std::vector<Bounds> boxes;
    GameObject* env = level.FindByPath("Environment");
    if (!env) return boxes;
    for (MeshRenderer* r : env->GetComponentsInChildren<MeshRenderer>()) {
        if (r->Mesh != PrimitiveShape::Box) continue;
        const Vector3 c = r->transform().Position(), half = r->transform().LossyScale() * 0.5f;
        boxes.push_back({c - half, c + half});
    }
    return boxes;
}

// How many samples of the picture's grid (33 x 31) hit nothing the level
// draws: the empty clear colour.
int SamplesShowingNothing(const std::vector<Bounds>& drawn, const Camera& cam, std::string& first) {
    int empty = 0;
    for (int x = 0; x <= 1280; x += 40)
        for (int y = 0; y <= 720; y += 24) {
            Ray r = cam.ScreenPointToRay({static_cast<float>(x), static_cast<float>(y), 0});
            bool hit = false;
            for (const Bounds& b : drawn)
                if (HitDistance(r, b) != std::numeric_limits<float>::infinity()) {
                    hit = true;
                    break;
                }
            if (!hit && !empty++) first = std::to_string(x) + ", " + std::to_string(y);
        }
    return empty;
}

// Walks a level's player to the corners and wall middles of its floor and a
// few places of its own, runs the follower there, and checks that every
// sample of the picture hits something the level draws (the store or the
// street round it), and that the player is in the picture.
void WalkTheWalls(const char* levelName, std::vector<std::pair<std::string, Vector3>> spots) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    game::RegisterGameComponents();
    Scene* level = test::LoadLevelScene(e, levelName);
    ASSERT_NE(level, nullptr);
    GameObject* camObject = level->FindByPath("Main Camera");
    GameObject* player = level->FindByPath("Player");
    GameObject* floor = level->FindByPath("Environment/Floor");
    ASSERT_NE(camObject, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(floor, nullptr);
    Camera* cam = camObject->GetComponent<Camera>();
    auto* follower = camObject->GetComponent<game::CameraFollower>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(follower, nullptr);
    ASSERT_TRUE(follower->HasRoom());
    cam->ScreenWidth = 1280;
    cam->ScreenHeight = 720;
    follower->T = 1;
    const std::vector<Bounds> drawn = DrawnGround(*level);
    // The player stands 0.7 m off the walls (his radius and a little).
    const Vector3 half = floor->transform().LossyScale() * 0.5f - Vector3{0.7f, 0, 0.7f};
    for (int sx = -1; sx <= 1; ++sx)
        for (int sz = -1; sz <= 1; ++sz) {
            if (!sx && !sz) continue;
            spots.push_back({(sz < 0 ? std::string("south") : sz > 0 ? std::string("north") : std::string()) +
                                 (sx < 0 ? "west" : sx > 0 ? "east" : "") + (sx && sz ? " corner" : " wall"),
                             {sx * half.x, 0, sz * half.z}});
        }
    // The unlock views widen the picture as the store grows (each unlock's
    // ChangeView holds the new view as a child's name): the widest too.
    float widest = cam->FieldOfView;
    std::vector<GameObject*> open;
    for (const auto& root : level->RootObjects()) open.push_back(root.get());
    while (!open.empty()) {
        GameObject* go = open.back();
        open.pop_back();
        for (const auto& child : go->Children()) {
            if (go->name() == "ChangeView") widest = std::max(widest, std::stof(child->name()));
            open.push_back(child.get());
        }
    }
    EXPECT_GT(widest, cam->FieldOfView) << "the level widens its view as it grows";
    for (float view : {cam->FieldOfView, widest}) {
        cam->FieldOfView = view;
        for (const auto& [what, at] : spots) {
            SCOPED_TRACE(std::string(levelName) + ", " + what + ", view " + std::to_string(static_cast<int>(view)));
            player->transform().SetPosition(at);
            follower->LateUpdate();
            std::string first;
            EXPECT_EQ(SamplesShowingNothing(drawn, *cam, first), 0) << "the first sample showing nothing at " << first;
            Vector3 s = cam->WorldToScreenPoint(at + Vector3{0, 1.3f, 0});
            EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720)
                << "the player is drawn at " << s.x << ", " << s.y;
        }
    }
}

}  // namespace

// Walking level 1 up to its walls and corners, the picture never shows the
// empty clear colour: past the walls stands the street, and the player stays
// in the picture. (Before the street, 41 to 209 of the 1023 samples hit
// nothing by the east and west walls and in the corners.)
TEST(LevelWalkViewTest, NearTheWallsAndCornersOfLevelOneThePictureShowsTheStoreOrTheStreet) {
    WalkTheWalls("level_1", {{"at the storage", {-11, 0, 6.8f}},
                             {"at the till", {8, 0, -4.2f}},
                             {"at the advert storage", {13, 0, -9}},
                             {"by the east wall", {15.3f, 0, 0}}});
}

class LevelWalkViewTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelWalkViewTest, NearTheWallsAndCornersThePictureShowsTheStoreOrTheStreet) { WalkTheWalls(GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(Levels, LevelWalkViewTest,
                         ::testing::Values("level_2", "level_3", "level_4", "level_5", "level_6", "level_7"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
