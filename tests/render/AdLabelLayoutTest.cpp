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

class AdLabelLayoutTest : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Seen from where the camera stands with the player in front of the pad and
// to either side of it, the label clears the whole figure, the badge clears
// the figure's head and raised hand (also while it is grown for a player on
// the pad), and label and badge clear each other, in English and Chinese.
TEST_P(AdLabelLayoutTest, LabelBadgeAndFigureOfTheFreeAssistantNeverOverlap) {
    Font font;
    std::string fontPath = Font::LocateDefault();
    if (fontPath.empty()) GTEST_SKIP() << "no font installed";
    std::string error;
    ASSERT_TRUE(font.Load(fontPath, Font::kGamePixels, &error)) << error;

    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    game::RegisterGameComponents();
    Scene* level = test::LoadLevelScene(e, GetParam());
    ASSERT_NE(level, nullptr);
    GameObject* pad = level->FindByPath("Store/Ad_Assistant");
    GameObject* label = level->FindByPath("Store/Ad_Assistant/TimeLabel");
    GameObject* icon = level->FindByPath("Store/Ad_Assistant/VideoIcon");
    GameObject* badge = level->FindByPath("Store/Ad_Assistant/VideoIcon/Badge");
    GameObject* figure = level->FindByPath("Store/Ad_Assistant/DefaultAssistant");
    GameObject* model = level->FindByPath("Store/Ad_Assistant/DefaultAssistant/Model");
    GameObject* player = level->FindByPath("Player");
    GameObject* camObject = level->FindByPath("Main Camera");
    for (GameObject* o : {pad, label, icon, badge, figure, model, player, camObject}) ASSERT_NE(o, nullptr);
    auto* text = label->GetComponent<TextMesh>();
    auto* cam = camObject->GetComponent<Camera>();
    auto* follower = camObject->GetComponent<game::CameraFollower>();
    ASSERT_TRUE(text && cam && follower);
    cam->ScreenWidth = 1280;
    cam->ScreenHeight = 720;
    follower->T = 1;

    // Where the player can stand: inside the walls, a step from them.
    auto inner = [&](const char* wall) { return level->FindByPath(std::string("Environment/") + wall)->GetComponent<BoxCollider>()->GetBounds(); };
    const float west = inner("Wall_W").Max.x + 1, east = inner("Wall_E").Min.x - 1;
    const float south = inner("Wall_S").Max.z + 1, north = inner("Wall_N").Min.z - 1;
    const Vector3 at = pad->transform().Position();
    const Vector3 feet = figure->transform().Position();
    const float height = 2 * std::abs(model->transform().LossyScale().y);
    const float iconScale = icon->transform().LocalScale().y;

    struct View {
        const char* where;
        Vector3 offset;
    };
    const View views[] = {{"in front of the pad", {0, 0, -3}}, {"east of it", {6, 0, -1}}, {"west of it", {-6, 0, -1}},
                          {"far in front", {0, 0, -8}}};
    for (const char* language : {"en", "zh-CN"}) {
        const std::string words = AssistantLabel(language);
        for (const View& v : views) {
            SCOPED_TRACE(std::string(language) + ", the player " + v.where);
            Vector3 stand = at + v.offset;
            stand.x = std::clamp(stand.x, west, east);
            stand.z = std::clamp(stand.z, south, north);
            player->transform().SetPosition(stand);
            follower->LateUpdate();

            LabelBox l = WorldLabelBox(*cam, font, label->transform().Position(), words,
                                       text->CharacterSize * std::abs(label->transform().LossyScale().y), text->Anchor);
            ASSERT_TRUE(l.OnScreen);
            ScreenBox labelBox{l.X0, l.Y0, l.X1, l.Y1};
            ScreenBox body = ProjectFigurePart(*cam, feet, height, {-0.45f, 0, -0.35f}, {0.45f, 1.95f, 0.35f});
            ScreenBox head = ProjectFigurePart(*cam, feet, height, {-0.45f, 1.2f, -0.3f}, {0.45f, 1.95f, 0.3f});
            EXPECT_FALSE(labelBox.Overlaps(body, 2)) << "label " << labelBox << " over the figure " << body;
            for (float grown : {1.0f, 1.5f / 0.8f}) {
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
    Font font;
    std::string fontPath = Font::LocateDefault();
    if (fontPath.empty()) GTEST_SKIP() << "no font installed";
    std::string error;
    ASSERT_TRUE(font.Load(fontPath, Font::kGamePixels, &error)) << error;

    Log::SetConsoleEnabled(false);
    LogCapture log;
    Engine e;
    game::RegisterGameComponents();
    Scene* level = test::LoadLevelScene(e, GetParam());
    ASSERT_NE(level, nullptr);
    GameObject* player = level->FindByPath("Player");
    GameObject* camObject = level->FindByPath("Main Camera");
    ASSERT_TRUE(player && camObject);
    auto* cam = camObject->GetComponent<Camera>();
    auto* follower = camObject->GetComponent<game::CameraFollower>();
    ASSERT_TRUE(cam && follower);
    cam->ScreenWidth = 1280;
    cam->ScreenHeight = 720;
    follower->T = 1;
    auto inner = [&](const char* wall) { return level->FindByPath(std::string("Environment/") + wall)->GetComponent<BoxCollider>()->GetBounds(); };
    const float west = inner("Wall_W").Max.x + 1, east = inner("Wall_E").Min.x - 1;
    const float south = inner("Wall_S").Max.z + 1, north = inner("Wall_N").Min.z - 1;

    struct Pad {
        const char* path;
        const char* key;
        const char* model;
    };
    const Pad pads[] = {{"Store/Ad_BalanceCar", "Ad.UnlockBalanceCar", "BalanceCar"},
                        {"Store/Ad_Storage", "Ad.UnlockStorage", "Crates"}};
    const Vector3 views[] = {{0, 0, -3}, {6, 0, -1}, {-6, 0, -1}, {0, 0, -8}};
    for (const Pad& p : pads) {
        GameObject* pad = level->FindByPath(p.path);
        ASSERT_NE(pad, nullptr) << p.path;
        GameObject* label = level->FindByPath(std::string(p.path) + "/TimeLabel");
        GameObject* icon = level->FindByPath(std::string(p.path) + "/VideoIcon");
        GameObject* badge = level->FindByPath(std::string(p.path) + "/VideoIcon/Badge");
        GameObject* model = level->FindByPath(std::string(p.path) + "/" + p.model);
        for (GameObject* o : {label, icon, badge, model}) ASSERT_NE(o, nullptr) << p.path;
        auto* text = label->GetComponent<TextMesh>();
        ASSERT_NE(text, nullptr);
        const float iconScale = icon->transform().LocalScale().y;
        for (const char* language : {"en", "zh-CN"}) {
            const std::string words = PadLabel(language, p.key, "1 : 00");
            for (const Vector3& offset : views) {
                SCOPED_TRACE(std::string(p.path) + ", " + language + ", the player at offset " +
                             std::to_string(offset.x) + ", " + std::to_string(offset.z));
                Vector3 stand = pad->transform().Position() + offset;
                stand.x = std::clamp(stand.x, west, east);
                stand.z = std::clamp(stand.z, south, north);
                player->transform().SetPosition(stand);
                follower->LateUpdate();
                LabelBox l = WorldLabelBox(*cam, font, label->transform().Position(), words,
                                           text->CharacterSize * std::abs(label->transform().LossyScale().y), text->Anchor);
                ASSERT_TRUE(l.OnScreen);
                ScreenBox labelBox{l.X0, l.Y0, l.X1, l.Y1};
                ScreenBox modelBox = ProjectModel(*cam, *model);
                EXPECT_FALSE(labelBox.Overlaps(modelBox, 2)) << "label " << labelBox << " over the model " << modelBox;
                for (float grown : {1.0f, 1.5f / 0.8f}) {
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
