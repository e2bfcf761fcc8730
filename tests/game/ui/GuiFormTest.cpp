/*
 * Calls a form's set-up and placement methods directly on small object trees built in code,
 * without opening the form through the form service. OnInit records the authored order, adds the
 * components a form needs and prepares its labels; OnDepthChanged then moves the canvases. The
 * fonts and materials are shared by all forms, so the tests that set them also reset them, or they
 * would carry over into later tests.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/services/GameEntry.h"
#include "engine/content/ContentResolver.h"
#include "engine/content/Localization.h"
#include "support/TestWorld.h"
#include "game/ui/GuiForm.h"
#include "game/ui/UITouchForm.h"

using namespace sk;
using namespace sk::game;

namespace {

// A form made in code: a canvas authored at `order` and a nested canvas
// `childOffset` above it.
struct BuiltForm {
    GameObject* root;
    UITouchForm* form;
    Canvas* child;
};
BuiltForm MakeForm(Scene& s, int order, int childOffset) {
    GameObject* root = s.CreateGameObject("Form");
    root->AddComponent<Canvas>()->SortingOrder = order;
    auto* form = root->AddComponent<UITouchForm>();
    GameObject* inner = s.CreateGameObject("Inner", root);
    auto* child = inner->AddComponent<Canvas>();
    child->SortingOrder = order + childOffset;
    child->OverrideSorting = true;
    return {root, form, child};
}

}  // namespace

TEST(GuiForm, DepthRulePlacesTheFormAndKeepsNestedOffsets) {
    test::TestWorld w;
    Scene& s = w.engine.CreateScene("s");
    BuiltForm f = MakeForm(s, 5, 3);
    f.form->OnInit({});
    EXPECT_EQ(f.form->OriginalDepth(), 5);
    EXPECT_TRUE(f.form->CachedCanvas()->OverrideSorting);
    // The place works out as 2 * 10000 + 1 * 100 + the authored 5 = 20105, and the nested canvas
    // stays 3 above it.
    f.form->OnDepthChanged(2, 1);
    EXPECT_EQ(f.form->Depth(), 20105);
    EXPECT_EQ(f.child->SortingOrder, 20108);
    // Moving again starts from the current orders, not from the authored ones.
    f.form->OnDepthChanged(0, 3);
    // The new place is 0 * 10000 + 3 * 100 + 5 = 305. Both canvases move by 305 - 20105 = -19800,
    // which takes the nested one from 20108 to 308.
    EXPECT_EQ(f.form->Depth(), 305);
    EXPECT_EQ(f.child->SortingOrder, 308);
}

TEST(GuiForm, InitAddsWhatAFormNeedsAndStretchesIt) {
    test::TestWorld w;
    Scene& s = w.engine.CreateScene("s");
    GameObject* root = s.CreateGameObject("Bare");
    auto* form = root->AddComponent<UITouchForm>();
    form->OnInit({});
    ASSERT_NE(root->GetComponent<Canvas>(), nullptr);
    ASSERT_NE(root->GetComponent<CanvasGroup>(), nullptr);
    ASSERT_NE(root->GetComponent<GraphicRaycaster>(), nullptr);
    auto* rt = root->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    // Anchors in opposite corners with no extra size make the form fill its parent, whatever the
    // size of that parent.
    EXPECT_EQ(rt->AnchorMin, (Vector2{0, 0}));
    EXPECT_EQ(rt->AnchorMax, (Vector2{1, 1}));
    EXPECT_EQ(rt->SizeDelta, (Vector2{0, 0}));
}

TEST(GuiForm, LabelsAreLocalisedAndTakeTheLanguagesMaterialByName) {
    namespace fs = std::filesystem;
    // The process id and the test name in the path keep parallel runs from writing over each
    // other's language files.
    fs::path dir = fs::path(sk::test::ScratchDir()) / ("gui_loc_" + (std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir / "Localization");
    std::ofstream(dir / "Localization" / "zh-CN.json") << R"({"texts": {"UI.Hello": "你好"}})";
    std::ofstream(dir / "Localization" / "en.json") << R"({"texts": {"UI.Hello": "Hello"}})";
    ContentResolver res(dir.string());

    struct Case {
        std::string language, expectText, expectMaterial;
    };
    // Chinese uses the main font's own material, while English swaps in the separate English one.
    for (const Case& c : {Case{"zh-CN", "你好", "Main Mat"}, Case{"en", "Hello", "English Mat"}}) {
        SCOPED_TRACE(c.language);
        test::TestWorld w;
        Localization loc;
        ASSERT_TRUE(loc.Load(res, c.language));
        GameEntry::Localization = &loc;
        FontAsset main{"Main", "Main Mat"};
        FontMaterial english{"English Mat"};
        GuiForm::SetMainFont(&main);
        GuiForm::SetEnglishFontMaterial(&english);

        Scene& s = w.engine.CreateScene("s");
        GameObject* root = s.CreateGameObject("Form");
        auto* form = root->AddComponent<UITouchForm>();
        // Each label starts with the material "authored", so one that OnInit leaves alone can be
        // told from one it changes.
        auto label = [&](const char* name, const char* text, bool active = true) {
            GameObject* go = s.CreateGameObject(name, root);
            go->SetActive(active);
            auto* t = go->AddComponent<Text>();
            t->Value = text;
            t->FontMaterial = "authored";
            return t;
        };
        Text* exact = label("Label", "UI.Hello", false);  // inactive labels count too
        Text* tab = label("UpgradeTabText", "Not a key");
        Text* lower = label("label", "UI.Hello");
        Text* other = label("Title", "");
        // The text decides the translation and the object's name decides the material,
        // independently of each other. "label" in lower case is translated but keeps its material,
        // while "Not a key" stays as it is although its label gets the language's material.
        form->OnInit({});
        EXPECT_EQ(exact->Value, c.expectText);
        EXPECT_EQ(exact->FontMaterial, c.expectMaterial);
        EXPECT_EQ(tab->Value, "Not a key");
        EXPECT_EQ(tab->FontMaterial, c.expectMaterial);
        EXPECT_EQ(lower->Value, c.expectText);
        EXPECT_EQ(lower->FontMaterial, "authored");
        EXPECT_EQ(other->FontMaterial, "authored");
        // The shared fonts were set from the addresses of locals of this pass, so they are reset
        // before those locals go out of scope.
        GuiForm::ResetSharedFonts();
    }
}

TEST(GuiForm, FontSettersRejectNoneAndKeepTheOldValue) {
    test::TestWorld w;
    FontAsset main{"Main", "M"};
    GuiForm::SetMainFont(&main);
    GuiForm::SetMainFont(static_cast<const FontAsset*>(nullptr));
    GuiForm::SetEnglishFontMaterial(nullptr);
    ASSERT_NE(GuiForm::MainFontAsset(), nullptr);
    EXPECT_EQ(GuiForm::MainFontAsset()->MaterialName, "M");
    // No English material was set in this test, so the old value that the rejected call keeps is
    // null. This relies on earlier tests having reset the shared fonts.
    EXPECT_EQ(GuiForm::EnglishFontMaterial(), nullptr);
    EXPECT_TRUE(w.log.Contains("Main font is invalid."));
    EXPECT_TRUE(w.log.Contains("EnglishFontMaterial is invalid."));
    GuiForm::ResetSharedFonts();
}
