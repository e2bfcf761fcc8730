// Draws the player of level 1 as the game's camera sees it, with and without
// goods on its back, and checks that the stack is drawn on the figure: not
// floating above it or beside it (as it once did, a body-length up and to the
// side), and not missing.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/ShotScene.h"

using namespace sk;
using nlohmann::json;

namespace {

struct Mask {
    int w = 0, h = 0, count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // rows from the top
    void Add(int x, int y) {
        ++count;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// Pixels where two pictures differ.
Mask Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int h) {
    Mask m;
    m.w = w;
    m.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
            if (d > 60) m.Add(x, y);
        }
    return m;
}

}  // namespace

TEST(CarriedStackShot, ThePlayersStackIsDrawnOnTheFigure) {
    if (!test::HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    const json level = test::LoadLevelJson("level_1");
    const json* playerJson = test::NamedObject(level["objects"], "Player");
    const json* cameraJson = test::NamedObject(level["objects"], "Main Camera");
    ASSERT_TRUE(playerJson && cameraJson);

    test::ShotWindow shots;
    ASSERT_TRUE(shots.Open("carried stack"));
    Scene& scene = shots.scene();
    GameObject* floor = scene.CreateGameObject("Ground");
    floor->transform().SetLocalScale({60, 1, 60});
    auto* floorShape = floor->AddComponent<MeshRenderer>();
    floorShape->Mesh = PrimitiveShape::Plane;
    floorShape->SharedMaterial = std::make_shared<Material>("Ground", Color::Hex(0x8a9a7a));
    GameObject* player = test::BuildShapes(scene, *playerJson, nullptr);
    Camera* camera = test::BuildCamera(scene, *cameraJson, player).camera;

    // The bag slots, lowest first: the game fills them from the bottom up.
    std::vector<GameObject*> slots;
    std::vector<GameObject*> open{player};
    while (!open.empty()) {
        GameObject* go = open.back();
        open.pop_back();
        if (go->name() == "Bag_1") {
            slots.push_back(go);
            // Their shadows on the floor are not the stack.
            for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(true)) r->CastShadows = false;
        }
        for (const auto& child : go->Children()) open.push_back(child.get());
    }
    ASSERT_GE(slots.size(), 6u);
    std::sort(slots.begin(), slots.end(), [](GameObject* a, GameObject* b) {
        return a->transform().Position().y < b->transform().Position().y;
    });

    auto shot = [&](const char* name) { return shots.Shot(*camera, name); };
    player->SetActive(false);
    const auto empty = shot("stack_empty.png");
    player->SetActive(true);
    for (GameObject* s : slots) s->SetActive(false);
    const auto figureOnly = shot("stack_figure.png");
    for (size_t i = 0; i < 6; ++i) slots[i]->SetActive(true);
    const auto carrying = shot("stack_six.png");
    const int w = shots.window().DrawableWidth(), h = shots.window().DrawableHeight();

    const Mask figure = Changed(empty, figureOnly, w, h);
    const Mask stack = Changed(figureOnly, carrying, w, h);
    ASSERT_GT(figure.count, 800) << "the figure is drawn";
    ASSERT_GT(stack.count, 400) << "six goods on the back show";
    const int figureWidth = figure.x1 - figure.x0, figureHeight = figure.y1 - figure.y0;
    SCOPED_TRACE(::testing::Message() << "figure x " << figure.x0 << ".." << figure.x1 << " y " << figure.y0 << ".." << figure.y1
                                      << ", stack x " << stack.x0 << ".." << stack.x1 << " y " << stack.y0 << ".." << stack.y1);
    // Beside: the stack stays within the figure's width, give or take a quarter.
    EXPECT_GE(stack.x0, figure.x0 - figureWidth / 4) << "the stack sticks out to the left";
    EXPECT_LE(stack.x1, figure.x1 + figureWidth / 4) << "the stack sticks out to the right";
    // Above: the stack starts low on the back, in the lower part of the
    // figure as the camera sees it (it may rise over the head as it grows).
    EXPECT_GT(stack.y1, figure.y0 + figureHeight * 6 / 10) << "the stack floats above the figure";
    EXPECT_LT(stack.y0, figure.y1) << "the stack is below the figure's feet";
}
#else
TEST(CarriedStackShot, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
