#pragma once
// Pictures of shipped level content drawn as the window draws it, for tests
// that look at what a player sees: the objects' transforms, shapes and lights
// are built from the level file (the game's own components are left out, they
// draw nothing), drawn into a real window at 1280 x 720 with the shipped art
// style, and read back as RGBA pixels.
#ifdef SHOPKEEPER_HAS_WINDOW

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
#include "support/Scratch.h"

namespace sk::test {

inline bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

inline Vector3 JsonVector(const nlohmann::json& j, Vector3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

inline nlohmann::json LoadLevelJson(const std::string& level) {
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/" + level + ".json");
    return nlohmann::json::parse(in);
}

// The object of that name in a JSON list of objects, or null.
inline const nlohmann::json* NamedObject(const nlohmann::json& objects, const char* name) {
    for (const nlohmann::json& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

inline Color HexColor(const std::string& hex) { return Color::Hex(std::strtoul(hex.c_str() + 1, nullptr, 16)); }

// The object's transform, its shapes, its light and its children. The goods
// slots on a figure's back ("Bag_1") start hidden: an empty-handed figure.
inline GameObject* BuildShapes(Scene& scene, const nlohmann::json& o, GameObject* parent) {
    using nlohmann::json;
    GameObject* go = scene.CreateGameObject(o.value("name", ""), parent);
    go->transform().SetLocalPosition(JsonVector(o.value("position", json()), {}));
    const Vector3 euler = JsonVector(o.value("rotation", json()), {});
    go->transform().SetLocalRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
    go->transform().SetLocalScale(JsonVector(o.value("scale", json()), Vector3::One()));
    for (const json& c : o.value("components", json::array())) {
        const std::string type = c.value("type", "");
        if (type == "MeshRenderer") {
            auto* r = go->AddComponent<MeshRenderer>();
            const std::string mesh = c.value("Mesh", "Box");
            r->Mesh = mesh == "Capsule" ? PrimitiveShape::Capsule : mesh == "Quad" ? PrimitiveShape::Quad : PrimitiveShape::Box;
            r->CastShadows = c.value("CastShadows", true);
            r->SharedMaterial = std::make_shared<Material>(go->name(), HexColor(c.value("Color", "#ffffff")));
        } else if (type == "Light") {
            auto* light = go->AddComponent<Light>();
            light->Color = HexColor(c.value("Color", "#ffffff"));
            light->Ambient = HexColor(c.value("Ambient", "#6b7385"));
            light->Intensity = c.value("Intensity", 1.0f);
        }
    }
    for (const json& child : o.value("children", json::array())) BuildShapes(scene, child, go);
    go->SetActive(o.value("active", true) && go->name() != "Bag_1");
    return go;
}

// The scene's camera with its field of view, and where the level's follower
// keeps it from the player (its Offset, or the scene's camera-minus-player).
struct SceneCamera {
    GameObject* object = nullptr;
    Camera* camera = nullptr;
    Vector3 offset;
};

inline SceneCamera BuildCamera(Scene& scene, const nlohmann::json& cameraJson, const GameObject* player) {
    SceneCamera c;
    c.object = BuildShapes(scene, cameraJson, nullptr);
    c.camera = c.object->AddComponent<Camera>();
    if (player) c.offset = c.object->transform().Position() - player->transform().Position();
    for (const nlohmann::json& comp : cameraJson["components"]) {
        if (comp.value("type", "") == "Camera") c.camera->FieldOfView = comp.value("FieldOfView", c.camera->FieldOfView);
        if (comp.value("type", "") == "CameraFollower" && comp.contains("Offset"))
            c.offset = JsonVector(comp["Offset"], c.offset);
    }
    return c;
}

// A window, the renderer with the shipped look, and an engine with one scene.
class ShotWindow {
public:
    // False (with a test failure) when the window or the renderer cannot start.
    bool Open(const char* title) {
        std::string error;
        if (!m_Window.Open(1280, 720, title, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        m_Open = true;
        if (!m_Renderer.Init(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        render::ArtStyle style;  // the shipped look, as the game draws it
        if (!style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        m_Renderer.SetStyle(style);
        return true;
    }
    ~ShotWindow() {
        if (!m_Open) return;
        m_Renderer.Shutdown();
        m_Window.Close();
    }

    Engine& engine() { return m_Engine; }
    Scene& scene() { return m_Scene ? *m_Scene : *(m_Scene = &m_Engine.CreateScene("level")); }
    render::Window& window() { return m_Window; }

    // One frame of the engine drawn through `camera`, saved as `name` in the
    // test's scratch folder and read back (RGBA, rows from the top).
    std::vector<unsigned char> Shot(Camera& camera, const std::string& name) {
        m_Engine.Frame(0.016f);
        m_Window.UpdateCameraScreens();
        m_Renderer.DrawWorld(m_Engine, camera);
        const std::string path = (std::filesystem::path(ScratchDir()) / name).string();
        EXPECT_TRUE(m_Window.SaveScreenshot(path));
        m_Window.SwapBuffers();
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        EXPECT_TRUE(render::ReadImageRgba(path, w, h, px, nullptr)) << path;
        return px;
    }

private:
    render::Window m_Window;
    render::Renderer m_Renderer;
    Engine m_Engine;
    Scene* m_Scene = nullptr;
    bool m_Open = false;
};

}  // namespace sk::test

#endif
