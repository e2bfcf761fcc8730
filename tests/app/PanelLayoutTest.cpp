// Where the three upgrade panels stand on a landscape screen: wholly inside
// the picture and clear of the host's banner strip along the bottom, so no
// card or button of theirs is ever drawn under the banner.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/framework/FormManager.h"
#include "engine/ui/UILayout.h"
#include "game/model/UIFormId.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/MyAndroid.h"
#include "game/services/SimulatedAndroidHost.h"
#include "game/ui/GuiForm.h"
#include "game/world/StoreFixture.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;

TEST(PanelLayout, EveryPanelStaysOnScreenAndEndsAboveTheBannerStrip) {
    test::RecordingAndroidHost host;
    RegisterUiForms();
    MyAndroid::ClearPendingVideos();
    test::TestWorld w;
    w.settings->SetJson("Setting.UnlockedFunctions1", {1, 30});
    test::StoreLayout layout;
    layout.vendingMachines = 1;
    w.LoadScene(test::StoreScene(layout).dump());

    auto machine = std::make_shared<VendingMachineFormData>();
    machine->FunctionId = 30;
    struct Opened {
        const char* name;
        int32_t id;
        UserData data;
    };
    const Opened forms[] = {{"upgrade panel", UIFormId::UpgradeForm, nullptr},
                            {"customers panel", UIFormId::VipUpgradeForm, nullptr},
                            {"vending machine panel", UIFormId::VendingMachineForm, machine}};
    for (const Opened& f : forms) {
        SCOPED_TRACE(f.name);
        auto serial = w.forms->OpenUIForm(f.id, f.data);
        ASSERT_TRUE(serial);
        auto* form = w.forms->GetUIForm(*serial);
        ASSERT_NE(form, nullptr);
        Transform* panel = form->transform().Find("Panel");
        ASSERT_NE(panel, nullptr);
        // 16:9, a wide phone and a tall tablet: the layout is tightest where
        // the canvas is exactly 720 units high.
        for (auto [width, height] : {std::pair{1280, 720}, {2400, 1080}, {1920, 1080}, {2048, 1536}}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            UiScreen screen = UiScreen::ForPixels(width, height);
            UiRect r = ScreenRectOf(panel->gameObject(), screen);
            const float banner = SimulatedAndroidHost::BannerHeight(height) / screen.Scale;
            EXPECT_GE(r.Y, banner) << "the panel's bottom runs under the banner";
            EXPECT_LE(r.Y + r.Height, screen.Height);
            EXPECT_GE(r.X, 0);
            EXPECT_LE(r.X + r.Width, screen.Width);
        }
        w.forms->CloseUIForm(*serial);
    }
    MyAndroid::ClearPendingVideos();
}
