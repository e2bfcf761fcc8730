#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "app/InputRouter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/framework/FormManager.h"
#include "engine/ui/UILayout.h"
#include "game/services/GameEntry.h"
#include "game/ui/MySplash.h"
#include "game/ui/UIMoneyForm.h"
#include "game/ui/UITouchForm.h"

using namespace sk;
using namespace sk::game;

namespace {

// A fresh start of the shipped game, input as a window gives it: the user
// interface laid out as drawn at 1280 x 720, presses in drawable pixels.
class Started : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        std::string save = test::ScratchDir() + "input_router.db";
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(save + ext);
        app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, save});
        ASSERT_TRUE(app->Boot(nullptr));
    }
    void TearDown() override {
        app.reset();
        GameEntry::Reset();
        Log::SetConsoleEnabled(true);
    }
    void Step(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            app->Frame(1.0f / 60);
            shown = CollectUi(app->engine(), screen);
        }
    }
    UIMoneyForm* Hud() {
        return dynamic_cast<UIMoneyForm*>(GameEntry::UI->GetUIForm(std::string(FormManager::FormAssetPrefix) + "UIMoneyForm"));
    }
    UITouchForm* Touch() {
        return dynamic_cast<UITouchForm*>(GameEntry::UI->GetUIForm(std::string(FormManager::FormAssetPrefix) + "UITouchForm"));
    }
    MySplash* Cover() { return app->engine().FindObjectOfType<MySplash>(true); }
    // A click of the mouse at the centre of `go` as the player sees it.
    void ClickOn(const GameObject& go) {
        UiRect r = ScreenRectOf(go, screen);
        Vector2 c = r.Center();
        render::InputEvent e;
        e.Type = render::InputEventType::PointerDown;
        e.X = c.x * screen.Scale;
        e.Y = c.y * screen.Scale;
        input.Handle(e, shown);
        e.Type = render::InputEventType::PointerUp;
        input.Handle(e, shown);
    }
    void Key(render::Key key, bool down) {
        render::InputEvent e;
        e.Type = down ? render::InputEventType::KeyDown : render::InputEventType::KeyUp;
        e.KeyCode = key;
        input.Handle(e, shown);
    }

    std::unique_ptr<GameApp> app;
    UiScreen screen = UiScreen::ForPixels(1280, 720);
    UiFrame shown;
    InputRouter input;
};

}  // namespace

// While the title cover hides the game, a click on the (hidden) settings
// gear only sends the cover away; once it has gone the same click opens the
// settings where the player sees them.
TEST_F(Started, AClickDuringTheCoverDismissesItAndOpensNothingUnseen) {
    Step(2);  // the HUD is open and the level there, under the cover
    ASSERT_NE(Cover(), nullptr);
    UIMoneyForm* hud = Hud();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->SettingWall);
    Transform* gear = hud->transform().Find("SettingButton");
    ASSERT_NE(gear, nullptr);
    EXPECT_GT(Cover()->Opacity(), 0.99f);

    ClickOn(gear->gameObject());
    EXPECT_FALSE(hud->SettingWall->ActiveSelf());
    ASSERT_NE(Cover(), nullptr);
    EXPECT_TRUE(Cover()->Dismissed());
    Step(MySplash::DismissSeconds + 0.1f);
    EXPECT_EQ(Cover(), nullptr) << "the cover is gone a quarter second after the click, not at 5 s";

    ClickOn(gear->gameObject());
    EXPECT_TRUE(hud->SettingWall->ActiveSelf());
}

// A key works the same way: the first one only dismisses the cover and moves
// nobody; keys pressed after it steer as always.
TEST_F(Started, TheFirstKeyDuringTheCoverOnlyDismissesIt) {
    Step(1.5f);
    ASSERT_NE(Cover(), nullptr);
    ASSERT_NE(Touch(), nullptr);
    Key(render::Key::W, true);
    EXPECT_EQ(Touch()->Stick().y, 0) << "the key that sent the cover away steers nothing";
    EXPECT_TRUE(Cover()->Dismissed());
    Key(render::Key::W, false);
    Step(0.5f);
    EXPECT_EQ(Cover(), nullptr);
    Key(render::Key::W, true);
    EXPECT_GT(Touch()->Stick().y, 0.9f);
    Key(render::Key::W, false);
    EXPECT_EQ(Touch()->Stick().y, 0);
}

// Left alone the cover keeps its four seconds and fades over one; once it is
// mostly faded the game shows through and a press goes to the game.
TEST_F(Started, LeftAloneTheCoverFadesOnTimeAndADimCoverLetsPressesThrough) {
    Step(MySplash::ShowSeconds - 0.2f);
    ASSERT_NE(Cover(), nullptr);
    EXPECT_GT(Cover()->Opacity(), 0.99f);
    Step(0.2f + MySplash::FadeSeconds * 0.7f);
    ASSERT_NE(Cover(), nullptr);
    EXPECT_LT(Cover()->Opacity(), MySplash::TakesPressesAbove);
    UIMoneyForm* hud = Hud();
    ASSERT_NE(hud, nullptr);
    ClickOn(hud->transform().Find("SettingButton")->gameObject());
    EXPECT_TRUE(hud->SettingWall->ActiveSelf());
    EXPECT_FALSE(Cover()->Dismissed());
    Step(0.5f);
    EXPECT_EQ(Cover(), nullptr);
}
