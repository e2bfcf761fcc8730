// The advert pads of every level as the player sees them: the two-line label
// ("Free assistant" over "1 : 30"), the video badge and what the pad offers
// (the waving figure, the balance car, the crates) must each read on their
// own, so none is drawn over another.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/TextMesh.h"
#include "game/GameComponents.h"
#include "game/characters/CameraFollower.h"
#include "render/Font.h"
#include "render/LabelOverlap.h"
#include "support/LevelScene.h"

using namespace sk;
using namespace sk::render;

namespace {

struct ScreenBox {
    float X0 = 1e9f, Y0 = 1e9f, X1 = -1e9f, Y1 = -1e9f;
    void Add(const Vector3& s) {
        X0 = std::min(X0, s.x);
        X1 = std::max(X1, s.x);
        Y0 = std::min(Y0, s.y);
        Y1 = std::max(Y1, s.y);
    }
    bool Overlaps(const ScreenBox& o, float gap) const {
        return X0 < o.X1 + gap && o.X0 < X1 + gap && Y0 < o.Y1 + gap && o.Y0 < Y1 + gap;
    }
};

std::ostream& operator<<(std::ostream& os, const ScreenBox& b) {
    return os << "[" << b.X0 << ".." << b.X1 << " x " << b.Y0 << ".." << b.Y1 << "]";
}

// The screen box of a box in the object's own frame, corners at +-0.5 of its scale.
ScreenBox ProjectUnitBox(const Camera& cam, const Transform& t) {
    ScreenBox b;
    for (int i = 0; i < 8; ++i)
        b.Add(cam.WorldToScreenPoint(
            t.TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f})));
    return b;
}

// A region of a standing figure in its 2-units-tall design frame (feet at the
// origin), for a figure `height` metres tall standing at `feet`.
ScreenBox ProjectFigurePart(const Camera& cam, const Vector3& feet, float height, Vector3 lo, Vector3 hi) {
    ScreenBox b;
    const float k = height / 2;
    for (int i = 0; i < 8; ++i)
        b.Add(cam.WorldToScreenPoint(feet + Vector3{(i & 1 ? hi : lo).x * k, (i & 2 ? hi : lo).y * k,
                                                    (i & 4 ? hi : lo).z * k}));
    return b;
}

std::string PadLabel(const char* language, const char* key, const char* time) {
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Localization/" + language + ".json");
    nlohmann::json texts = nlohmann::json::parse(in);
    std::string format = texts.at("texts").at(key).get<std::string>();
    return format.replace(format.find("{0}"), 3, time);
}

std::string AssistantLabel(const char* language) { return PadLabel(language, "Ad.UnlockAssistant", "1 : 30"); }

// The screen box of every box-shaped part under `root`.
ScreenBox ProjectModel(const Camera& cam, const GameObject& root) {
    ScreenBox all;
    for (MeshRenderer* mr : root.GetComponentsInChildren<MeshRenderer>()) {
        ScreenBox b = ProjectUnitBox(cam, mr->gameObject().transform());
        all.Add({b.X0, b.Y0, 0});
        all.Add({b.X1, b.Y1, 0});
    }
    return all;
}

// A shipped level with its camera at 1280 x 720 and the font labels are drawn
// with; the player is put where a test wants him and the camera follows.
class AdLabelLayoutTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string fontPath = Font::LocateDefault();
        if (fontPath.empty()) GTEST_SKIP() << "no font installed";
        std::string error;
        ASSERT_TRUE(font.Load(fontPath, Font::kGamePixels, &error)) << error;
        Log::SetConsoleEnabled(false);
        game::RegisterGameComponents();
        level = test::LoadLevelScene(engine, GetParam());
        ASSERT_NE(level, nullptr);
        player = level->FindByPath("Player");
        GameObject* camObject = level->FindByPath("Main Camera");
        ASSERT_TRUE(player && camObject);
        cam = camObject->GetComponent<Camera>();
        follower = camObject->GetComponent<game::CameraFollower>();
        ASSERT_TRUE(cam && follower);
        cam->ScreenWidth = 1280;
        cam->ScreenHeight = 720;
        follower->T = 1;
        // Where the player can stand: inside the walls, a step from them.
        auto inner = [&](const char* wall) {
            return level->FindByPath(std::string("Environment/") + wall)->GetComponent<BoxCollider>()->GetBounds();
        };
        west = inner("Wall_W").Max.x + 1, east = inner("Wall_E").Min.x - 1;
        south = inner("Wall_S").Max.z + 1, north = inner("Wall_N").Min.z - 1;
    }
    // The player at `at` + `offset`, kept inside the walls, and the camera on him.
    void Stand(const Vector3& at, const Vector3& offset) {
        Vector3 p = at + offset;
        p.x = std::clamp(p.x, west, east);
        p.z = std::clamp(p.z, south, north);
        player->transform().SetPosition(p);
        follower->LateUpdate();
    }
    // The screen box of `label` showing `words`.
    ScreenBox Label(GameObject& label, const std::string& words) {
        auto* text = label.GetComponent<TextMesh>();
        EXPECT_NE(text, nullptr) << label.name();
        if (!text) return {};
        LabelBox l = WorldLabelBox(*cam, font, label.transform().Position(), words,
                                   text->CharacterSize * std::abs(label.transform().LossyScale().y), text->Anchor);
        EXPECT_TRUE(l.OnScreen);
        return {l.X0, l.Y0, l.X1, l.Y1};
    }

    Font font;
    LogCapture log;
    Engine engine;
    Scene* level = nullptr;
    GameObject* player = nullptr;
    Camera* cam = nullptr;
    game::CameraFollower* follower = nullptr;
    float west = 0, east = 0, south = 0, north = 0;
};

// Where the player stands, from the pad: in front of it, to either side, far in front.
const Vector3 kViews[] = {{0, 0, -3}, {6, 0, -1}, {-6, 0, -1}, {0, 0, -8}};
// The badge at rest and grown for a player on the pad (1.5 over its 0.8).
const float kBadgeGrowths[] = {1.0f, 1.5f / 0.8f};

}  // namespace

// Seen from where the camera stands with the player in front of the pad and
// to either side of it, the label clears the whole figure, the badge clears
// the figure's head and raised hand (also while it is grown for a player on
// the pad), and label and badge clear each other, in English and Chinese.
TEST_P(AdLabelLayoutTest, LabelBadgeAndFigureOfTheFreeAssistantNeverOverlap) {
    GameObject* pad = level->FindByPath("Store/Ad_Assistant");
    GameObject* label = level->FindByPath("Store/Ad_Assistant/TimeLabel");
    GameObject* icon = level->FindByPath("Store/Ad_Assistant/VideoIcon");
    GameObject* badge = level->FindByPath("Store/Ad_Assistant/VideoIcon/Badge");
    GameObject* figure = level->FindByPath("Store/Ad_Assistant/DefaultAssistant");
    GameObject* model = level->FindByPath("Store/Ad_Assistant/DefaultAssistant/Model");
    for (GameObject* o : {pad, label, icon, badge, figure, model}) ASSERT_NE(o, nullptr);
    const Vector3 feet = figure->transform().Position();
    const float height = 2 * std::abs(model->transform().LossyScale().y);
    const float iconScale = icon->transform().LocalScale().y;

    for (const char* language : {"en", "zh-CN"}) {
        const std::string words = AssistantLabel(language);
        for (const Vector3& v : kViews) {
            SCOPED_TRACE(std::string(language) + ", the player at offset " + std::to_string(v.x) + ", " + std::to_string(v.z));
            Stand(pad->transform().Position(), v);
            ScreenBox labelBox = Label(*label, words);
            ScreenBox body = ProjectFigurePart(*cam, feet, height, {-0.45f, 0, -0.35f}, {0.45f, 1.95f, 0.35f});
            ScreenBox head = ProjectFigurePart(*cam, feet, height, {-0.45f, 1.2f, -0.3f}, {0.45f, 1.95f, 0.3f});
            EXPECT_FALSE(labelBox.Overlaps(body, 2)) << "label " << labelBox << " over the figure " << body;
            for (float grown : kBadgeGrowths) {
                icon->transform().SetLocalScale(Vector3::One() * (iconScale * grown));
                ScreenBox badgeBox = ProjectUnitBox(*cam, badge->transform());
                EXPECT_FALSE(badgeBox.Overlaps(head, 2)) << "badge " << badgeBox << " (x" << grown << ") over the head " << head;
                EXPECT_FALSE(badgeBox.Overlaps(labelBox, 2)) << "badge " << badgeBox << " over the label " << labelBox;
            }
            icon->transform().SetLocalScale(Vector3::One() * iconScale);
        }
    }
}

// The balance car's and the second storage's pads the same way: the label
// clears what the pad offers and the badge (at rest and grown).
TEST_P(AdLabelLayoutTest, LabelBadgeAndModelOfTheCarAndStoragePadsNeverOverlap) {
    struct Pad {
        const char* path;
        const char* key;
        const char* model;
    };
    const Pad pads[] = {{"Store/Ad_BalanceCar", "Ad.UnlockBalanceCar", "BalanceCar"},
                        {"Store/Ad_Storage", "Ad.UnlockStorage", "Crates"}};
    for (const Pad& p : pads) {
        GameObject* pad = level->FindByPath(p.path);
        ASSERT_NE(pad, nullptr) << p.path;
        GameObject* label = level->FindByPath(std::string(p.path) + "/TimeLabel");
        GameObject* icon = level->FindByPath(std::string(p.path) + "/VideoIcon");
        GameObject* badge = level->FindByPath(std::string(p.path) + "/VideoIcon/Badge");
        GameObject* model = level->FindByPath(std::string(p.path) + "/" + p.model);
        for (GameObject* o : {label, icon, badge, model}) ASSERT_NE(o, nullptr) << p.path;
        const float iconScale = icon->transform().LocalScale().y;
        for (const char* language : {"en", "zh-CN"}) {
            const std::string words = PadLabel(language, p.key, "1 : 00");
            for (const Vector3& v : kViews) {
                SCOPED_TRACE(std::string(p.path) + ", " + language + ", the player at offset " + std::to_string(v.x) +
                             ", " + std::to_string(v.z));
                Stand(pad->transform().Position(), v);
                ScreenBox labelBox = Label(*label, words);
                ScreenBox modelBox = ProjectModel(*cam, *model);
                EXPECT_FALSE(labelBox.Overlaps(modelBox, 2)) << "label " << labelBox << " over the model " << modelBox;
                for (float grown : kBadgeGrowths) {
                    icon->transform().SetLocalScale(Vector3::One() * (iconScale * grown));
                    ScreenBox badgeBox = ProjectUnitBox(*cam, badge->transform());
                    EXPECT_FALSE(badgeBox.Overlaps(labelBox, 2)) << "badge " << badgeBox << " (x" << grown << ") over the label " << labelBox;
                }
                icon->transform().SetLocalScale(Vector3::One() * iconScale);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AdLabelLayoutTest,
                         ::testing::Values("level_1", "level_2", "level_3", "level_4", "level_5", "level_6", "level_7"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

#endif
