// Draws level 1's store, its street and its player as the game's camera sees
// them, with the player by the front wall (the one between the camera and the
// room) and in the open, and checks that the wall does not hide him: the
// figure shows about as much of itself by the wall as in the middle of the
// floor. (A full-height front wall left only his head over it.)
#include "support/Scratch.h"
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "render/ArtStyle.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/Window.h"

using namespace sk;
using namespace sk::render;
using nlohmann::json;

namespace {

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

Vector3 Vec(const json& j, Vector3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The object's transform, its shapes and its children, as the content builds
// them, and the level's light; the game's own components are left out, they
// draw nothing.
GameObject* Build(Scene& scene, const json& o, GameObject* parent) {
    GameObject* go = scene.CreateGameObject(o.value("name", ""), parent);
    go->transform().SetLocalPosition(Vec(o.value("position", json()), {}));
    const Vector3 euler = Vec(o.value("rotation", json()), {});
    go->transform().SetLocalRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
    go->transform().SetLocalScale(Vec(o.value("scale", json()), Vector3::One()));
    for (const json& c : o.value("components", json::array()))
        if (c.value("type", "") == "MeshRenderer") {
            auto* r = go->AddComponent<MeshRenderer>();
            const std::string mesh = c.value("Mesh", "Box");
            r->Mesh = mesh == "Capsule" ? PrimitiveShape::Capsule : mesh == "Quad" ? PrimitiveShape::Quad : PrimitiveShape::Box;
            r->CastShadows = c.value("CastShadows", true);
            const std::string hex = c.value("Color", "#ffffff");
            r->SharedMaterial = std::make_shared<Material>(go->name(), Color::Hex(std::strtoul(hex.c_str() + 1, nullptr, 16)));
        } else if (c.value("type", "") == "Light") {
            auto* light = go->AddComponent<Light>();
            auto hex = [&](const char* key, const char* fallback) {
                const std::string h = c.value(key, fallback);
                return Color::Hex(std::strtoul(h.c_str() + 1, nullptr, 16));
            };
            light->Color = hex("Color", "#ffffff");
            light->Ambient = hex("Ambient", "#6b7385");
            light->Intensity = c.value("Intensity", 1.0f);
        }
    // The goods slots on the back stay empty: an empty-handed player.
    const bool slot = go->name() == "Bag_1";
    for (const json& child : o.value("children", json::array())) Build(scene, child, go);
    go->SetActive(o.value("active", true) && !slot);
    return go;
}

const json* Named(const json& objects, const char* name) {
    for (const json& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// How many pixels two pictures differ in.
int Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
    return n;
}

}  // namespace

TEST(NearWallShot, TheFrontWallNeverHidesThePlayer) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_1.json");
    const json level = json::parse(in);
    const json* envJson = Named(level["objects"], "Environment");
    const json* playerJson = Named(level["objects"], "Player");
    const json* cameraJson = Named(level["objects"], "Main Camera");
    ASSERT_TRUE(envJson && playerJson && cameraJson);

    Window window;
    Renderer renderer;
    std::string error;
    ASSERT_TRUE(window.Open(1280, 720, "near wall", &error)) << error;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    ArtStyle style;  // the shipped look, as the game draws it
    ASSERT_TRUE(style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) << error;
    renderer.SetStyle(style);
    Engine engine;
    Scene& scene = engine.CreateScene("level_1");
    Build(scene, *envJson, nullptr);
    GameObject* player = Build(scene, *playerJson, nullptr);
    GameObject* cameraObject = Build(scene, *cameraJson, nullptr);
    auto* camera = cameraObject->AddComponent<Camera>();
    for (const json& c : (*cameraJson)["components"])
        if (c.value("type", "") == "Camera") camera->FieldOfView = c.value("FieldOfView", camera->FieldOfView);
    // The follower keeps the camera at the level's offset (or, given none, the
    // scene's camera-minus-player).
    Vector3 offset = cameraObject->transform().Position() - player->transform().Position();
    for (const json& c : (*cameraJson)["components"])
        if (c.value("type", "") == "CameraFollower" && c.contains("Offset")) offset = Vec(c["Offset"], offset);

    auto shot = [&](const char* name) {
        engine.Frame(0.016f);
        window.UpdateCameraScreens();
        renderer.DrawWorld(engine, *camera);
        const std::string path = (std::filesystem::path(sk::test::ScratchDir()) / name).string();
        EXPECT_TRUE(window.SaveScreenshot(path));
        window.SwapBuffers();
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        EXPECT_TRUE(ReadImageRgba(path, w, h, px, nullptr)) << path;
        return px;
    };
    // Pixels the player's figure takes, standing at `at`.
    auto figure = [&](Vector3 at, const std::string& name) {
        player->transform().SetPosition(at);
        cameraObject->transform().SetPosition(at + offset);
        player->SetActive(false);
        const auto without = shot((name + "_without.png").c_str());
        player->SetActive(true);
        const auto with = shot((name + "_with.png").c_str());
        return Changed(without, with);
    };
    const int open = figure({0, 0, 0}, "open");
    ASSERT_GT(open, 800) << "the figure is drawn";
    // Against the front wall (0.7 m off it, as close as he gets), in its
    // middle and at both of its ends.
    struct Spot {
        const char* what;
        Vector3 at;
    };
    for (const Spot& s : {Spot{"front_middle", {0, 0, -12.3f}}, Spot{"front_east", {15.3f, 0, -12.3f}},
                          Spot{"front_west", {-15.3f, 0, -12.3f}}}) {
        const int shown = figure(s.at, s.what);
        EXPECT_GT(shown, open * 7 / 10) << s.what << ": " << shown << " pixels of the figure show, " << open
                                        << " in the open";
    }
    renderer.Shutdown();
    window.Close();
}
// Stocking a shelf from behind (the storage is behind the shelves, so that is
// how he comes to them), the player stood hidden by it. Where the world hides
// him his silhouette shows through.
TEST(NearWallShot, ThePlayerShowsThroughAShelfHeStandsBehind) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_1.json");
    const json level = json::parse(in);
    const json* envJson = Named(level["objects"], "Environment");
    const json* playerJson = Named(level["objects"], "Player");
    const json* cameraJson = Named(level["objects"], "Main Camera");
    const json* storeJson = Named(level["objects"], "Store");
    ASSERT_TRUE(envJson && playerJson && cameraJson && storeJson);
    const json* shelfJson = Named((*storeJson)["children"], "Shelf_1");
    ASSERT_TRUE(shelfJson);

    Window window;
    Renderer renderer;
    std::string error;
    ASSERT_TRUE(window.Open(1280, 720, "behind a shelf", &error)) << error;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    ArtStyle style;
    ASSERT_TRUE(style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) << error;
    renderer.SetStyle(style);
    Engine engine;
    Scene& scene = engine.CreateScene("level_1");
    Build(scene, *envJson, nullptr);
    GameObject* store = scene.CreateGameObject("Store", nullptr);
    GameObject* shelf = Build(scene, *shelfJson, store);
    // A stocked shelf: no "empty" sign over it.
    if (Transform* sign = shelf->transform().Find("EmptyIcon")) sign->gameObject().SetActive(false);
    GameObject* player = Build(scene, *playerJson, nullptr);
    GameObject* cameraObject = Build(scene, *cameraJson, nullptr);
    auto* camera = cameraObject->AddComponent<Camera>();
    for (const json& c : (*cameraJson)["components"])
        if (c.value("type", "") == "Camera") camera->FieldOfView = c.value("FieldOfView", camera->FieldOfView);
    Vector3 offset = cameraObject->transform().Position() - player->transform().Position();
    for (const json& c : (*cameraJson)["components"])
        if (c.value("type", "") == "CameraFollower" && c.contains("Offset")) offset = Vec(c["Offset"], offset);

    auto shot = [&](const char* name) {
        engine.Frame(0.016f);
        window.UpdateCameraScreens();
        renderer.DrawWorld(engine, *camera);
        const std::string path = (std::filesystem::path(sk::test::ScratchDir()) / name).string();
        EXPECT_TRUE(window.SaveScreenshot(path));
        window.SwapBuffers();
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        EXPECT_TRUE(ReadImageRgba(path, w, h, px, nullptr)) << path;
        return px;
    };
    auto figure = [&](Vector3 at, const std::string& name) {
        player->transform().SetPosition(at);
        cameraObject->transform().SetPosition(at + offset);
        player->SetActive(false);
        const auto without = shot((name + "_without.png").c_str());
        player->SetActive(true);
        const auto with = shot((name + "_with.png").c_str());
        return Changed(without, with);
    };
    const Vector3 at = shelf->transform().Position();
    const int open = figure(at + Vector3{0, 0, -3}, "shelf_open");
    ASSERT_GT(open, 800) << "the figure is drawn";
    // Right behind the shelf's back, as close as he gets to it.
    const int behind = figure(at + Vector3{0, 0, 0.85f}, "shelf_behind");
    EXPECT_GT(behind, open * 6 / 10) << behind << " pixels of the figure show behind the shelf, " << open
                                     << " in front of it";
    renderer.Shutdown();
    window.Close();
}

// Standing in the middle of level 1 and looking at each side wall in turn:
// the sun stands off to the east, and the east wall's inner face, turned away
// from it, was drawn at half the west wall's brightness (a dark grey slab
// next to the bright floor). Both must read alike and well lit.
TEST(NearWallShot, TheSideWallsReadAlike) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_1.json");
    const json level = json::parse(in);
    const json* envJson = Named(level["objects"], "Environment");
    const json* sunJson = Named(level["objects"], "Sun");
    ASSERT_TRUE(envJson && sunJson);

    Window window;
    Renderer renderer;
    std::string error;
    ASSERT_TRUE(window.Open(1280, 720, "side walls", &error)) << error;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    ArtStyle style;
    ASSERT_TRUE(style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) << error;
    renderer.SetStyle(style);
    Engine engine;
    Scene& scene = engine.CreateScene("level_1");
    Build(scene, *envJson, nullptr);
    Build(scene, *sunJson, nullptr);
    GameObject* eye = scene.CreateGameObject("Eye", nullptr);
    auto* camera = eye->AddComponent<Camera>();
    eye->transform().SetPosition({0, 1.5f, 0});

    // The mean brightness (0..765) of the middle of the picture: the wall's
    // face between its skirting and its top.
    auto look = [&](float yaw, const char* name) {
        eye->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        engine.Frame(0.016f);
        window.UpdateCameraScreens();
        renderer.DrawWorld(engine, *camera);
        const std::string path = (std::filesystem::path(sk::test::ScratchDir()) / name).string();
        EXPECT_TRUE(window.SaveScreenshot(path));
        window.SwapBuffers();
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        EXPECT_TRUE(ReadImageRgba(path, w, h, px, nullptr)) << path;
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
    renderer.Shutdown();
    window.Close();
}
#else
TEST(NearWallShot, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
