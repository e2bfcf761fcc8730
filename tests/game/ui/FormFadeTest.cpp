/*
 * Steps a form through its opening and closing fades in frames of 0.05 s and checks its alpha on
 * the way. Each test opens the same asset in a fresh world, so the expected alpha follows from the
 * number of frames stepped. A plain Close fades out first and pools the form afterwards, while
 * Close(true) skips the fade.
 */
#include <gtest/gtest.h>

#include "game/services/GameEntry.h"
#include "support/TestWorld.h"
#include "game/ui/GuiForm.h"

using namespace sk;
using namespace sk::game;

namespace {
constexpr const char* kTouch = "Assets/GameMain/UI/UIForms/UITouchForm";
constexpr float kDt = 0.05f;

struct FormWorld : test::TestWorld {
    FormWorld() { RegisterUiForms(); }
    GuiForm* Open() {
        int id = forms->OpenUIForm(kTouch, "Default", 50, true);
        return dynamic_cast<GuiForm*>(forms->GetUIForm(id));
    }
};
}  // namespace

TEST(FormFade, OpenFadesInLinearlyOverThreeTenths) {
    FormWorld w;
    GuiForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->Alpha(), 0.0f);  // nothing of it shows before its first frame
    w.Step(1, kDt);
    EXPECT_NEAR(f->Alpha(), kDt / GuiForm::FadeTime, 1e-4);
    w.Step(2, kDt);
    EXPECT_NEAR(f->Alpha(), 3 * kDt / GuiForm::FadeTime, 1e-4);
    // Seven frames make 0.35 s, past the 0.3 s fade, so the alpha must stop at 1 instead of
    // reaching 1.17.
    w.Step(4, kDt);
    EXPECT_FLOAT_EQ(f->Alpha(), 1.0f);
}

TEST(FormFade, CloseDuringFadeInFadesOutFromThereForAFullFadeTime) {
    FormWorld w;
    GuiForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    int serial = f->SerialId();
    w.Step(2, kDt);
    float at = f->Alpha();
    ASSERT_GT(at, 0.2f);
    ASSERT_LT(at, 0.5f);
    f->Close();
    w.Step(1, kDt);
    // The fade-in is cut off: the alpha falls from where it was.
    EXPECT_NEAR(f->Alpha(), at * (1 - kDt / GuiForm::FadeTime), 1e-4);
    w.Step(4, kDt);  // 0.25 s of the 0.3 s fade-out
    EXPECT_TRUE(w.forms->HasUIForm(serial));
    EXPECT_GT(f->Alpha(), 0.0f);
    w.Step(2, kDt);
    EXPECT_FALSE(w.forms->HasUIForm(serial));
    EXPECT_EQ(w.forms->PooledCount(kTouch), 1u);
}

TEST(FormFade, CloseIgnoringTheFadeClosesInTheSameFrame) {
    FormWorld w;
    GuiForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    int serial = f->SerialId();
    w.Step(1, kDt);
    f->Close(true);
    EXPECT_FALSE(w.forms->HasUIForm(serial));
    EXPECT_FALSE(f->gameObject().ActiveSelf());
}

TEST(FormFade, AReopenedFormStartsFromZeroWithoutASecondInit) {
    FormWorld w;
    GuiForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    w.Step(10, kDt);
    f->Close(true);
    GuiForm* again = w.Open();
    EXPECT_EQ(again, f);  // the pooled instance
    EXPECT_FLOAT_EQ(again->Alpha(), 0.0f);
    // OnInit records the canvas order it finds, so a second run could take an order already moved
    // by depth placement for the original.
    EXPECT_EQ(again->OriginalDepth(), 0);
}
