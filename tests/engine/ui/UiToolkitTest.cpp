#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UILayout.h"

using namespace sk;

namespace {
// A full-screen canvas with a raycaster, sorting `order`, and one button
// image of `size` in the middle.
struct Panel {
    GameObject* root;
    Button* button;
    CanvasGroup* group;
    int clicks = 0;
};
void MakePanel(Scene& s, const char* name, int order, Vector2 size, Panel& p) {
    p.root = s.CreateGameObject(name);
    auto* c = p.root->AddComponent<Canvas>();
    c->SortingOrder = order;
    p.root->AddComponent<GraphicRaycaster>();
    p.group = p.root->AddComponent<CanvasGroup>();
    p.root->AddComponent<RectTransform>()->Stretch();
    GameObject* b = s.CreateGameObject("Button", p.root);
    b->AddComponent<RectTransform>()->SizeDelta = size;
    b->AddComponent<Image>();
    p.button = b->AddComponent<Button>();
    p.button->AddListener([&p] { ++p.clicks; });
}
}  // namespace

TEST(UiLayout, AnchorsPivotAndSizeDeltaPlaceTheRect) {
    UiRect parent{0, 0, 1280, 720};
    RectTransform rt;
    struct Case {
        Vector2 amin, amax, pivot, pos, size;
        UiRect expect;
    };
    for (const Case& c : {
             Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
             Case{{1, 1}, {1, 1}, {1, 1}, {-20, -18}, {76, 76}, {1184, 626, 76, 76}},  // top-right corner
             Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},  // stretched with margins
             Case{{0, 0}, {1, 0}, {0, 0}, {68, 10}, {-80, 10}, {68, 10, 1200, 10}},
         }) {
        rt.AnchorMin = c.amin;
        rt.AnchorMax = c.amax;
        rt.Pivot = c.pivot;
        rt.AnchoredPosition = c.pos;
        rt.SizeDelta = c.size;
        EXPECT_EQ(LayoutRect(rt, parent), c.expect);
    }
    // A window twice the reference keeps the reference layout, twice as big.
    UiScreen big = UiScreen::ForPixels(2560, 1440);
    EXPECT_FLOAT_EQ(big.Scale, 2);
    EXPECT_FLOAT_EQ(big.Width, 1280);
    UiScreen wide = UiScreen::ForPixels(1920, 720);
    EXPECT_FLOAT_EQ(wide.Scale, 1);
    EXPECT_FLOAT_EQ(wide.Width, 1920);
}

TEST(UiHitTest, TheTopCanvasTakesTheTapAndATransparentOneLetsItThrough) {
    Engine e;
    Scene& s = e.CreateScene("s");
    Panel low, high;
    MakePanel(s, "Low", 10, {300, 300}, low);
    MakePanel(s, "High", 100, {100, 100}, high);  // created second but also sorted higher
    UiScreen screen = UiScreen::ForPixels(1280, 720);
    Vector2 centre{640, 360}, offCentre{640 + 120, 360};

    UiHit hit = HitTest(CollectUi(e, screen), centre);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.button, high.button);
    EXPECT_EQ(HitTest(CollectUi(e, screen), offCentre).button, low.button);

    // Sorting order, not creation order, decides.
    high.root->GetComponent<Canvas>()->SortingOrder = 1;
    EXPECT_EQ(HitTest(CollectUi(e, screen), centre).button, low.button);
    high.root->GetComponent<Canvas>()->SortingOrder = 100;

    // A form faded out (or not blocking) is not hit at all.
    high.group->Alpha = 0;
    EXPECT_EQ(HitTest(CollectUi(e, screen), centre).button, low.button);
    high.group->Alpha = 1;
    high.group->BlocksRaycasts = false;
    EXPECT_EQ(HitTest(CollectUi(e, screen), centre).button, low.button);
    high.group->BlocksRaycasts = true;

    // A group that is not interactable still swallows the tap, clicking nothing.
    high.group->Interactable = false;
    UiHit swallowed = HitTest(CollectUi(e, screen), centre);
    EXPECT_TRUE(swallowed);
    EXPECT_EQ(swallowed.button, nullptr);
    high.group->Interactable = true;

    // Nothing under the point: the tap is the world's (the joystick).
    EXPECT_FALSE(HitTest(CollectUi(e, screen), {10, 10}));
    HitTest(CollectUi(e, screen), centre).button->Click();
    EXPECT_EQ(high.clicks, 1);
    EXPECT_EQ(low.clicks, 0);
}

TEST(UiLayout, DrawOrderFollowsSortingAndGroupsMultiplyAlpha) {
    Engine e;
    Scene& s = e.CreateScene("s");
    Panel a, b;
    MakePanel(s, "A", 50, {10, 10}, a);
    MakePanel(s, "B", 5, {10, 10}, b);
    GameObject* inner = s.CreateGameObject("Inner", a.button->gameObject().parent());
    inner->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    auto* nested = inner->AddComponent<Canvas>();
    nested->SortingOrder = 7;  // no override: draws with its parent's order
    inner->AddComponent<Image>();
    a.group->Alpha = 0.5f;
    UiFrame f = CollectUi(e, UiScreen::ForPixels(1280, 720));
    ASSERT_EQ(f.items.size(), 3u);
    EXPECT_EQ(f.items[0].sortingOrder, 5);
    EXPECT_EQ(f.items[1].sortingOrder, 50);
    EXPECT_EQ(f.items[2].sortingOrder, 50);
    EXPECT_FLOAT_EQ(f.items[2].alpha, 0.25f);
    nested->OverrideSorting = true;
    f = CollectUi(e, UiScreen::ForPixels(1280, 720));
    EXPECT_EQ(f.items[1].object, inner);  // now between B (5) and A (50)
}

TEST(RichText, TheSpriteTagBecomesACoinAndColoursNest) {
    auto runs = ParseRichText(std::string("300") + kCoinSpriteTag, Color::White());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "300");
    EXPECT_TRUE(runs[1].coin);
    runs = ParseRichText("a<color=#ff0000>b</color>c<unknown>", Color::White());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[2].text, "c<unknown>");  // not markup: shown as written
    EXPECT_EQ(StripRichText(std::string(kCoinSpriteTag) + "<b>12</b>", "$"), "$12");
}
