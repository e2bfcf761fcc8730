// Draws a small scene into a real window and reads the picture back. Runs
// under a display (xvfb-run -a); without one the drawing tests skip.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/TextMesh.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/Window.h"


using namespace sk;
using namespace sk::render;

namespace {

// A DISPLAY that is set but empty counts as no display.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// An image as four bytes a pixel, with rows running from the top down.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Pixel at a screen point (y up from the bottom, like screen points).
    Color At(float x, float y) const {
        // Flips y, since the rows start at the top: with h = 360, y = 5 reads row 354. Points
        // outside the picture are clamped to its edge pixels.
        int ix = std::clamp(static_cast<int>(x), 0, w - 1), iy = std::clamp(h - 1 - static_cast<int>(y), 0, h - 1);
        const unsigned char* p = &px[(static_cast<size_t>(iy) * w + ix) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

bool Load(const std::string& path, Picture& out) { return ReadImageRgba(path, out.w, out.h, out.px, nullptr); }

// The sum of the three channel differences, from 0 to 3; alpha is left out.
float Difference(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
        std::string error;
        ASSERT_TRUE(window.Open(640, 360, "render test", &error)) << error;
        ASSERT_TRUE(renderer.Init(&error)) << error;
    }
    // GoogleTest calls this even when SetUp skipped or failed, so Shutdown and Close must both
    // cope with never having been started. The renderer goes first, while its window is still
    // open.
    void TearDown() override {
        renderer.Shutdown();
        window.Close();
    }

    MeshRenderer* AddShape(const char* name, PrimitiveShape shape, Vector3 pos, Vector3 scale, Color color) {
        GameObject* go = scene.CreateGameObject(name);
        go->transform().SetPosition(pos);
        go->transform().SetLocalScale(scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->Mesh = shape;
        r->SharedMaterial = std::make_shared<Material>(name, color);
        return r;
    }

    Camera* AddCamera() {
        GameObject* go = scene.CreateGameObject("Main Camera");
        go->SetTag("MainCamera");
        // Nine up and nine back, so the camera looks down at 45 degrees. The position is set
        // before LookAt, which needs to know where the camera stands.
        go->transform().SetPosition({0, 9, -9});
        go->transform().LookAt({0, 0, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->BackgroundColor = Color::Hex(0x203040);
        return cam;
    }

    std::string Shot(const char* name) {
        auto path = std::filesystem::path(sk::test::ScratchDir()) / name;
        return path.string();
    }

    Window window;
    Renderer renderer;
    Engine engine;
    // Bound to a scene made by `engine`, so it must stay declared after it: members are
    // initialised in the order of declaration.
    Scene& scene = engine.CreateScene("level");
};

}  // namespace

TEST_F(WindowFixture, BoxesShowWhereTheCameraProjectsThem) {
    Camera* cam = AddCamera();
    AddShape("Floor", PrimitiveShape::Plane, {0, 0, 0}, {1, 1, 1}, Color::Hex(0xc8c0b0));
    const Color red = Color::Hex(0xe03020), blue = Color::Hex(0x2050e0);
    AddShape("Red", PrimitiveShape::Box, {-2, 0.5f, 0}, {1, 1, 1}, red);
    AddShape("Blue", PrimitiveShape::Box, {2, 0.75f, 1}, {1.5f, 1.5f, 1.5f}, blue);
    // A pure green that nothing else in the scene has, so any trace of this box would show.
    MeshRenderer* hidden = AddShape("Hidden", PrimitiveShape::Box, {0, 0.5f, -3}, {1, 1, 1}, Color::Hex(0x00ff00));
    hidden->gameObject().SetActive(false);
    auto* label = scene.CreateGameObject("Label");
    label->transform().SetPosition({0, 3, 2});
    auto* text = label->AddComponent<TextMesh>();
    text->Text = "$120 仓库";
    text->CharacterSize = 0.8f;
    text->Color = Color::Hex(0xffff00);

    engine.Frame(0.016f);
    // This gives the camera the window's size, and it has to come before the projections below,
    // which are used as pixel positions in the picture.
    window.UpdateCameraScreens();
    EXPECT_EQ(cam->ScreenWidth, window.DrawableWidth());
    renderer.DrawWorld(engine, *cam);
    std::string path = Shot("shopkeeper_render_boxes.png");
    // Saved before the swap, because a back buffer's contents are not guaranteed afterwards.
    ASSERT_TRUE(window.SaveScreenshot(path));
    window.SwapBuffers();

    Picture pic;
    ASSERT_TRUE(Load(path, pic)) << path;
    ASSERT_EQ(pic.w, window.DrawableWidth());
    const Color clear = cam->BackgroundColor;

    // The top of each box, where it projects, has its hue and is not the clear colour.
    Vector3 redTop = cam->WorldToScreenPoint({-2, 1, 0});
    Vector3 blueTop = cam->WorldToScreenPoint({2, 1.5f, 1});
    Color r = pic.At(redTop.x, redTop.y), b = pic.At(blueTop.x, blueTop.y);
    EXPECT_GT(Difference(r, clear), 0.3f);
    // Compares channels with each other rather than with the material's colour, since lighting
    // changes the shade but keeps the hue.
    EXPECT_GT(r.r, r.b + 0.2f) << "red box";
    EXPECT_GT(b.b, b.r + 0.2f) << "blue box";

    // The sky above the floor shows the clear colour; the inactive box draws nothing.
    EXPECT_LT(Difference(pic.At(5, pic.h - 5), clear), 0.02f);
    Vector3 hiddenTop = cam->WorldToScreenPoint({0, 1, -3});
    Color h = pic.At(hiddenTop.x, hiddenTop.y);
    EXPECT_LT(h.g, h.r + 0.1f) << "no green from the inactive box";

    // The blob shadow darkens the floor next to the red box compared with open floor.
    Vector3 nearRed = cam->WorldToScreenPoint({-2, 0, -0.56f});
    Vector3 openFloor = cam->WorldToScreenPoint({-4, 0, -2.5f});
    Color shade = pic.At(nearRed.x, nearRed.y), open = pic.At(openFloor.x, openFloor.y);
    EXPECT_LT(shade.r + shade.g + shade.b, open.r + open.g + open.b - 0.05f);

    EXPECT_GT(renderer.LastStats().Meshes, 2);
    EXPECT_EQ(renderer.LastStats().Meshes, 3) << "floor and two boxes";
    EXPECT_GE(renderer.LastStats().Shadows, 2);
    // `$120` alone is four visible glyphs, which would not pass.
    EXPECT_GT(renderer.LastStats().Glyphs, 4) << "the label's glyphs, Chinese ones included";
}

TEST_F(WindowFixture, RingArcParticlesAndOverlayDraw) {
    Camera* cam = AddCamera();
    MeshRenderer* ring = AddShape("Ring", PrimitiveShape::Ring, {0, 0.05f, 0}, {4, 1, 4}, Color::Hex(0x30e030));
    ring->SetFloat("_Angle", 361 / 4.0f);
    auto* fx = scene.CreateGameObject("Sparkles")->AddComponent<ParticleSystem>();
    fx->gameObject().transform().SetPosition({3, 0, 3});
    fx->EmissionRate = 100;
    fx->StartLifetime = 5;
    // Ten frames of 0.02 s make 0.2 s, about 20 particles at 100 a second. None reaches its 5 s
    // lifetime, so the check for more than 10 has room to spare.
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);

    window.UpdateCameraScreens();
    renderer.DrawWorld(engine, *cam);
    Overlay& ov = renderer.overlay();
    // The overlay is drawn after the world so that it lands on top of it.
    ov.Begin(window.DrawableWidth(), window.DrawableHeight());
    ov.FillRect({10, 10, 40, 30}, Color{1, 0, 1, 1});
    ov.DrawText("Money 42", {60, 10}, 24, Color::White());
    ov.End();
    std::string path = Shot("shopkeeper_render_ring.png");
    ASSERT_TRUE(window.SaveScreenshot(path));
    window.SwapBuffers();

    Picture pic;
    ASSERT_TRUE(Load(path, pic));
    // The margin keeps the background from counting as green: in 0x203040 green is only about 0.06
    // above red.
    auto green = [](const Color& c) { return c.g > c.r + 0.25f && c.g > c.b + 0.25f; };
    // A quarter ring: from +z round to +x. The first quarter shows, the opposite side does not.
    // Scaled by 4 the ring spans radii 1.6 to 2; sample its middle, 45 degrees into each quarter.
    const float d = 1.8f * 0.7071f;
    Vector3 quarter = cam->WorldToScreenPoint({d, 0.05f, d});
    Vector3 opposite = cam->WorldToScreenPoint({-d, 0.05f, -d});
    EXPECT_TRUE(green(pic.At(quarter.x, quarter.y)));
    EXPECT_FALSE(green(pic.At(opposite.x, opposite.y)));
    EXPECT_GT(renderer.LastStats().Particles, 10);

    // The middle of the filled rectangle: 10 + 40 / 2 and 10 + 30 / 2.
    Color rect = pic.At(30, 25);
    EXPECT_NEAR(rect.r, 1, 0.02f);
    EXPECT_NEAR(rect.g, 0, 0.02f);
    EXPECT_NEAR(rect.b, 1, 0.02f);
}

// Needs no display, so it uses no fixture. Both variables are cleared, as a window could otherwise
// still open through Wayland.
TEST(WindowWithoutDisplay, OpenFailsWithAReason) {
    // Copied into strings, because the pointers getenv returns may not survive unsetenv.
    std::string saved = HasDisplay() ? std::getenv("DISPLAY") : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string savedWayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Window w;
    std::string error;
    // These are EXPECT and not ASSERT, so a failure still reaches the lines that put the
    // environment back for later tests in the process.
    EXPECT_FALSE(w.Open(320, 200, "none", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.SaveScreenshot(sk::test::ScratchDir() + "never.png"));
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

#else
TEST(WindowTest, NeedsTheWindowLibrary) { GTEST_SKIP() << "built without the window renderer"; }
#endif
