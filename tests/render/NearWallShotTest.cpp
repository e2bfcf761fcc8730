// Draws level 1's store, its street and its player as the game's camera sees
// them, with the player by the front wall (the one between the camera and the
// room) and in the open, and checks that the wall does not hide him: the
// figure shows about as much of itself by the wall as in the middle of the
// floor. (A full-height front wall left only his head over it.)
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <cmath>
#include <string>
#include <vector>

#include "support/ShotScene.h"

using namespace sk;
using nlohmann::json;

namespace {

// How many pixels two pictures differ in.
int Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
    return n;
}

// The player and the camera of level 1 in a shot window, and how many pixels
// the player's figure takes standing at a spot (the camera at the level's
// offset from him).
struct PlayerShots {
    test::ShotWindow& shots;
    GameObject* player;
    test::SceneCamera camera;

    int FigureAt(Vector3 at, const std::string& name) {
        player->transform().SetPosition(at);
        camera.object->transform().SetPosition(at + camera.offset);
        player->SetActive(false);
        const auto without = shots.Shot(*camera.camera, name + "_without.png");
        player->SetActive(true);
        const auto with = shots.Shot(*camera.camera, name + "_with.png");
        return Changed(without, with);
    }
};

}  // namespace

TEST(NearWallShot, TheFrontWallNeverHidesThePlayer) {
    if (!test::HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    const json level = test::LoadLevelJson("level_1");
    const json* envJson = test::NamedObject(level["objects"], "Environment");
    const json* playerJson = test::NamedObject(level["objects"], "Player");
    const json* cameraJson = test::NamedObject(level["objects"], "Main Camera");
    ASSERT_TRUE(envJson && playerJson && cameraJson);

    test::ShotWindow shots;
    ASSERT_TRUE(shots.Open("near wall"));
    test::BuildShapes(shots.scene(), *envJson, nullptr);
    GameObject* player = test::BuildShapes(shots.scene(), *playerJson, nullptr);
    PlayerShots p{shots, player, test::BuildCamera(shots.scene(), *cameraJson, player)};
    const int open = p.FigureAt({0, 0, 0}, "open");
    ASSERT_GT(open, 800) << "the figure is drawn";
    // Against the front wall (0.7 m off it, as close as he gets), in its
    // middle and at both of its ends.
    struct Spot {
        const char* what;
        Vector3 at;
    };
    for (const Spot& s : {Spot{"front_middle", {0, 0, -12.3f}}, Spot{"front_east", {15.3f, 0, -12.3f}},
                          Spot{"front_west", {-15.3f, 0, -12.3f}}}) {
        const int shown = p.FigureAt(s.at, s.what);
        EXPECT_GT(shown, open * 7 / 10) << s.what << ": " << shown << " pixels of the figure show, " << open
                                        << " in the open";
    }
}
// Stocking a shelf from behind (the storage is behind the shelves, so that is
// how he comes to them), the player stood hidden by it. Where the world hides
// him his silhouette shows through.
TEST(NearWallShot, ThePlayerShowsThroughAShelfHeStandsBehind) {
    if (!test::HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    const json level = test::LoadLevelJson("level_1");
    const json* envJson = test::NamedObject(level["objects"], "Environment");
    const json* playerJson = test::NamedObject(level["objects"], "Player");
    const json* cameraJson = test::NamedObject(level["objects"], "Main Camera");
    const json* storeJson = test::NamedObject(level["objects"], "Store");
    ASSERT_TRUE(envJson && playerJson && cameraJson && storeJson);
    const json* shelfJson = test::NamedObject((*storeJson)["children"], "Shelf_1");
    ASSERT_TRUE(shelfJson);

    test::ShotWindow shots;
    ASSERT_TRUE(shots.Open("behind a shelf"));
    Scene& scene = shots.scene();
    test::BuildShapes(scene, *envJson, nullptr);
    GameObject* store = scene.CreateGameObject("Store", nullptr);
    GameObject* shelf = test::BuildShapes(scene, *shelfJson, store);
    // A stocked shelf: no "empty" sign over it.
    if (Transform* sign = shelf->transform().Find("EmptyIcon")) sign->gameObject().SetActive(false);
    GameObject* player = test::BuildShapes(scene, *playerJson, nullptr);
    PlayerShots p{shots, player, test::BuildCamera(scene, *cameraJson, player)};
    const Vector3 at = shelf->transform().Position();
    const int open = p.FigureAt(at + Vector3{0, 0, -3}, "shelf_open");
    ASSERT_GT(open, 800) << "the figure is drawn";
    // Right behind the shelf's back, as close as he gets to it.
    const int behind = p.FigureAt(at + Vector3{0, 0, 0.85f}, "shelf_behind");
    EXPECT_GT(behind, open * 6 / 10) << behind << " pixels of the figure show behind the shelf, " << open
                                     << " in front of it";
}

// Standing in the middle of level 1 and looking at each side wall in turn:
// the sun stands off to the east, and the east wall's inner face, turned away
// from it, was drawn at half the west wall's brightness (a dark grey slab
// next to the bright floor). Both must read alike and well lit.
TEST(NearWallShot, TheSideWallsReadAlike) {
    if (!test::HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    const json level = test::LoadLevelJson("level_1");
    const json* envJson = test::NamedObject(level["objects"], "Environment");
    const json* sunJson = test::NamedObject(level["objects"], "Sun");
    ASSERT_TRUE(envJson && sunJson);

    test::ShotWindow shots;
    ASSERT_TRUE(shots.Open("side walls"));
    Scene& scene = shots.scene();
    test::BuildShapes(scene, *envJson, nullptr);
    test::BuildShapes(scene, *sunJson, nullptr);
    GameObject* eye = scene.CreateGameObject("Eye", nullptr);
    auto* camera = eye->AddComponent<Camera>();
    eye->transform().SetPosition({0, 1.5f, 0});

    // The mean brightness (0..765) of the middle of the picture: the wall's
    // face between its skirting and its top.
    auto look = [&](float yaw, const char* name) {
        eye->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        const auto px = shots.Shot(*camera, name);
        const int w = shots.window().DrawableWidth(), h = shots.window().DrawableHeight();
        double sum = 0;
        int n = 0;
        for (int y = h / 2 - 20; y < h / 2 + 20; ++y)
            for (int x = w / 2 - 100; x < w / 2 + 100; ++x, ++n) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                sum += px[i] + px[i + 1] + px[i + 2];
            }
        return n ? sum / n : 0.0;
    };
    const double east = look(90, "east_wall.png"), west = look(-90, "west_wall.png");
    EXPECT_GT(east, west * 0.9) << "east wall " << east << ", west wall " << west;
    EXPECT_GT(west, east * 0.9) << "east wall " << east << ", west wall " << west;
    EXPECT_GT(std::min(east, west), 0.68 * 765) << "east wall " << east << ", west wall " << west;
}
#else
TEST(NearWallShot, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
