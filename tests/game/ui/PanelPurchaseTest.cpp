// The rules every upgrade panel sells by: a watched video's reward arrives
// even when the panel closed or was destroyed before the host answered, and
// a purse that shows more than it holds (counting down) pays nothing and the
// item stays shown too dear.
#include "game/model/UIFormId.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/model/Constant.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/ADComponent.h"
#include "game/services/GameEntry.h"
#include "game/services/MyAndroid.h"
#include "game/store/CharacterComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/ui/GuiForm.h"
#include "game/ui/PanelItem.h"
#include "game/ui/UpgradeForm.h"
#include "game/ui/VendingMachineForm.h"
#include "game/ui/VipUpgradeForm.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;

namespace {

// The shared store layout with one vending machine (function 30) unlocked.
struct PanelStore : test::TestWorld {
    // Videos wait for the host's answer, as on a phone.
    test::RecordingAndroidHost host;
    ShoppingGame* game = nullptr;
    explicit PanelStore(int64_t money) {
        RegisterUiForms();
        MyAndroid::ClearPendingVideos();
        settings->SetString(Constant::Setting::UserMoney, std::to_string(money));
        settings->SetJson("Setting.UnlockedFunctions1", {1, 30});
        test::StoreLayout layout;
        layout.vendingMachines = 1;
        LoadScene(test::StoreScene(layout).dump());
        game = GameEntry::ShoppingGame;
    }
    ~PanelStore() { MyAndroid::ClearPendingVideos(); }
    CharacterComponent* Player() const { return game->MainCharacter.Get(); }
    VendingMachineComponent* Machine() { return engine.Find("Machine_1")->GetComponent<VendingMachineComponent>(); }
    GuiForm* Open(int formId) {
        UserData data;
        if (formId == UIFormId::VendingMachineForm) {
            auto machine = std::make_shared<VendingMachineFormData>();
            machine->FunctionId = 30;
            data = machine;
        }
        auto id = forms->OpenUIForm(formId, data);
        return id ? dynamic_cast<GuiForm*>(forms->GetUIForm(*id)) : nullptr;
    }
    static bool Marked(Button* b) {
        Transform* marker = b ? b->transform().Find("VideoButton") : nullptr;
        return marker && marker->gameObject().ActiveSelf();
    }
};

// One item of one panel: the button that sells it, its price and whether the store holds it.
struct SoldItem {
    const char* name;
    int formId;
    std::function<Button*(GuiForm&)> button;
    int64_t price;
    std::function<bool(PanelStore&)> granted;
};

const SoldItem kItems[] = {
    {"upgrade panel, player capacity", UIFormId::UpgradeForm,
     [](GuiForm& f) { return static_cast<UpgradeForm&>(f).UpgradeCapacityButton.Get(); }, 100,
     [](PanelStore& s) { return s.Player()->MaxCapacity == 10 && s.settings->GetInt(Constant::Setting::MaxCapacity) == 10; }},
    {"upgrade panel, assistant 2", UIFormId::UpgradeForm, [](GuiForm& f) { return static_cast<UpgradeForm&>(f).Assistant2Button.Get(); },
     500, [](PanelStore& s) { return s.game->IsUnlocked(22); }},
    {"VIP panel, customer capacity", UIFormId::VipUpgradeForm,
     [](GuiForm& f) { return static_cast<VipUpgradeForm&>(f).UpgradeCapacityButton.Get(); }, 1,
     [](PanelStore& s) {
         auto saved = s.settings->GetJson("Setting.UpgradeItem1").value_or(nlohmann::json::object());
         return s.game->CustomerCapacity == 4 && saved.contains("Setting.CustomerCapacity1");
     }},
    {"vending machine panel, speed", UIFormId::VendingMachineForm,
     [](GuiForm& f) { return static_cast<VendingMachineForm&>(f).UpgradeSpeedButton.Get(); }, 1,
     [](PanelStore& s) {
         auto saved = s.settings->GetJson("Setting.UpgradeItem1").value_or(nlohmann::json::object());
         return s.Machine()->Speed == 2.0f && saved.contains("Setting.vendingMachineSpeed1-30");
     }},
};

}  // namespace

TEST(PanelPurchase, AWatchedVideoRewardsEvenAfterThePanelClosedOrWasDestroyed) {
    for (const SoldItem& item : kItems) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(item.name) + (destroyed ? ", panel destroyed" : ", panel closed"));
            PanelStore s(item.price - 1);
            GuiForm* form = s.Open(item.formId);
            ASSERT_NE(form, nullptr);
            Button* button = item.button(*form);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(PanelStore::Marked(button));
            button->Click();
            ASSERT_TRUE(MyAndroid::HasPendingVideo(ADComponent::VideoReason));
            EXPECT_FALSE(item.granted(s)) << "nothing before the host answers";

            form->Close(true);
            if (destroyed) {
                form->gameObject().Destroy();
                s.Step(1);
            }
            ASSERT_TRUE(ADComponent::OnHostMessage(ADComponent::VideoReason));
            EXPECT_TRUE(item.granted(s));
            EXPECT_EQ(s.Player()->TempMoney, item.price - 1) << "a video costs no money";
            s.Step(70);
            EXPECT_EQ(s.Player()->Money, item.price - 1);
        }
    }
}

TEST(PanelPurchase, APurseThatShowsMoreThanItHoldsGrantsNothingUnchargedAndLeavesTheItemTooDear) {
    for (const SoldItem& item : kItems) {
        SCOPED_TRACE(item.name);
        {
            // The purse on screen still counts down from an earlier purchase:
            // it shows enough, the balance behind it does not. The item looks
            // as dear as it is from the start.
            PanelStore s(0);
            s.Player()->Money = item.price;
            GuiForm* form = s.Open(item.formId);
            ASSERT_NE(form, nullptr);
            Button* button = item.button(*form);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(PanelItem::ShownTooDear(button));
            EXPECT_TRUE(PanelStore::Marked(button));
        }
        // The panel was drawn while the purse could pay; the balance went
        // before the press (the panel was not rebuilt since).
        PanelStore s(item.price);
        GuiForm* form = s.Open(item.formId);
        ASSERT_NE(form, nullptr);
        Button* button = item.button(*form);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(PanelItem::ShownTooDear(button));
        EXPECT_FALSE(PanelStore::Marked(button));
        s.Player()->TempMoney = 0;
        button->Click();
        EXPECT_FALSE(item.granted(s));
        EXPECT_EQ(s.Player()->TempMoney, 0);
        EXPECT_TRUE(PanelItem::ShownTooDear(button)) << "the press leaves the item shown too dear";
        EXPECT_TRUE(PanelStore::Marked(button));
        // What the mark offers is what the press did: a video, not a charge.
        EXPECT_TRUE(MyAndroid::HasPendingVideo(ADComponent::VideoReason));
    }
}

TEST(PanelPurchase, AVideoRewardForALevelThatWasLeftIsDroppedWithAWarning) {
    auto s = std::make_unique<PanelStore>(0);
    GuiForm* form = s->Open(UIFormId::VipUpgradeForm);
    ASSERT_NE(form, nullptr);
    static_cast<VipUpgradeForm*>(form)->UpgradeCapacityButton->Click();
    ASSERT_TRUE(MyAndroid::HasPendingVideo(ADComponent::VideoReason));
    s->game->gameObject().Destroy();
    s->Step(1);
    ASSERT_TRUE(ADComponent::OnHostMessage(ADComponent::VideoReason));
    EXPECT_TRUE(s->log.Contains("came after the level was left"));
}
