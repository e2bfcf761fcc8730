// The vending machine panel: the next stock and speed tiers of the machine
// it was opened for, buying into the level's saved upgrades, top tiers and
// the video markers that follow the purse while it stays open.
#include "game/model/UIFormId.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "game/store/CharacterComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/GameEntry.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"
#include "game/ui/PanelItem.h"
#include "game/ui/VendingMachineForm.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::StoreLayout;
using sk::test::StoreScene;
using sk::test::TestWorld;

namespace {

// Level 1 with machines 30 and 31; tiers listed out of order.
json MachineScene() {
    // Two machines, so a test can tell what one purchase changes on its own machine from what it
    // changes on the other.
    StoreLayout layout;
    layout.vendingMachines = 2;
    json scene = StoreScene(layout);
    // Walks by reference and replaces just the vending machine tiers in the scene. The free tiers,
    // capacity 100 and speed 5, are where the machines start. Speed is a time in seconds, so a
    // smaller value is better.
    for (auto& o : scene["objects"])
        if (o["name"] == "Game")
            for (auto& u : o["components"][0]["UpgradeList"])
                if (u["UpgradeType"] == "VendingMachineUpgrade")
                    u["VendingMachineUpgradeConfig"] = json::parse(R"([
                      {"Price": 80, "UpgradeType": "Capacity", "Value": 300}, {"Price": 0, "UpgradeType": "Capacity", "Value": 100},
                      {"Price": 50, "UpgradeType": "Capacity", "Value": 200}, {"Price": 90, "UpgradeType": "Speed", "Value": 3},
                      {"Price": 0, "UpgradeType": "Speed", "Value": 5}, {"Price": 60, "UpgradeType": "Speed", "Value": 4}])");
    return scene;
}

struct MachineWorld {
    // Videos wait for the host's answer, as on a phone.
    test::RecordingAndroidHost host;
    TestWorld w;
    ShoppingGame* game = nullptr;
    VendingMachineForm* form = nullptr;
    // The purse, the unlocked machines and the saved upgrades are written before the scene loads,
    // because the store takes them from the settings while loading. Upgrades from one world can be
    // handed to a second one this way, to check what a later load makes of them.
    explicit MachineWorld(int64_t money, const json& saved = json::object()) {
        RegisterUiForms();
        MyAndroid::ClearPendingVideos();
        w.settings->SetString("Setting.UserMoney", std::to_string(money));
        // Both machines count as bought from the start; their ids are the ones passed to Open.
        w.settings->SetJson("Setting.UnlockedFunctions1", {1, 30, 31});
        // With nothing to save the key is left out, so Saved() returns an empty object until a
        // purchase is made.
        if (!saved.empty()) w.settings->SetJson("Setting.UpgradeItem1", saved);
        w.LoadScene(MachineScene().dump());
        game = GameEntry::ShoppingGame;
    }
    ~MachineWorld() { MyAndroid::ClearPendingVideos(); }
    // The machine is chosen through the data passed to the panel. The form is also kept as a
    // member, so tests can look at it after it has been closed.
    VendingMachineForm* Open(int functionId) {
        auto data = std::make_shared<VendingMachineFormData>();
        data->FunctionId = functionId;
        auto id = w.forms->OpenUIForm(UIFormId::VendingMachineForm, data);
        form = id ? dynamic_cast<VendingMachineForm*>(w.forms->GetUIForm(*id)) : nullptr;
        return form;
    }
    // Machine names count from 1 while function ids start at 30: Machine(1) is 30 and Machine(2)
    // is 31. The machine must exist, since the result of Find is not checked.
    VendingMachineComponent* Machine(int i) {
        return w.engine.Find("Machine_" + std::to_string(i))->GetComponent<VendingMachineComponent>();
    }
    CharacterComponent* Player() const { return game->MainCharacter.Get(); }
    json Saved() const { return w.settings->GetJson("Setting.UpgradeItem1").value_or(json::object()); }
    static bool Shown(Button* b) { return b && b->gameObject().ActiveSelf(); }
    // False also covers a missing button or marker, not just a marker that is switched off.
    static bool VideoShown(Button* b) {
        Transform* marker = b ? b->transform().Find("VideoButton") : nullptr;
        return marker && marker->gameObject().ActiveSelf();
    }
};

}  // namespace

TEST(VendingMachineForm, OffersTheNextStockAndSpeedOfItsMachine) {
    // The saved speed belongs to machine 30 alone, so machine 31 must still start from 5. The
    // purse of 55 lies between the stock price of 50 and the speed price of 60.
    MachineWorld m(55, {{"Setting.vendingMachineSpeed1-30", {{"Value", 3}}}});
    ASSERT_NE(m.Open(31), nullptr);
    EXPECT_EQ(m.form->FunctionId, 31);
    EXPECT_EQ(m.form->FindMachine(), m.Machine(2));
    ASSERT_TRUE(m.form->VendingMachineStockConfig);
    EXPECT_FLOAT_EQ(m.form->VendingMachineStockConfig->Value, 200);  // smallest above 100
    ASSERT_TRUE(m.form->VendingMachineSpeedConfig);
    EXPECT_FLOAT_EQ(m.form->VendingMachineSpeedConfig->Value, 4);  // largest below 5
    EXPECT_EQ(m.form->UpgradeStockPriceLabel->Value, "50");
    EXPECT_EQ(m.form->UpgradeSpeedPriceLabel->Value, "60");
    EXPECT_FALSE(MachineWorld::VideoShown(m.form->UpgradeStockButton.Get()));
    EXPECT_TRUE(MachineWorld::VideoShown(m.form->UpgradeSpeedButton.Get()));

    // Reopened for machine 30, already at the fastest speed: its speed button hides.
    m.form->Close(true);
    // Machine 30 was saved at speed 3, the smallest listed, so no speed offer is left, while its
    // stock is still 100 and on sale.
    ASSERT_NE(m.Open(30), nullptr);
    EXPECT_EQ(m.form->FunctionId, 30);
    EXPECT_FALSE(m.form->VendingMachineSpeedConfig);
    EXPECT_FALSE(MachineWorld::Shown(m.form->UpgradeSpeedButton.Get()));
    EXPECT_TRUE(MachineWorld::Shown(m.form->UpgradeStockButton.Get()));
}

TEST(VendingMachineForm, StockIsSavedUnderTheLevelTwiceAndSharedByEveryMachine) {
    MachineWorld m(50);  // exactly the price
    ASSERT_NE(m.Open(31), nullptr);
    m.form->UpgradeStockButton->Click();
    EXPECT_EQ(m.Player()->TempMoney, 0);
    EXPECT_EQ(m.Machine(2)->Capacity, 200);
    EXPECT_EQ(m.Machine(1)->Capacity, 100) << "the other machine changes on the next load";
    json saved = m.Saved();
    // The key ends in 1-1 although the panel was opened for machine 31: it names no machine, which
    // is why both load with 200 in the next world.
    EXPECT_EQ(saved, json({{"Setting.vendingMachineCapacity1-1", {{"Value", 200.0}}}}));
    EXPECT_FLOAT_EQ(m.form->VendingMachineStockConfig->Value, 300);
    EXPECT_EQ(m.form->UpgradeStockPriceLabel->Value, "80");

    // A second store built from the saved value alone, with an empty purse. The checks from here
    // on use this world and not the first.
    MachineWorld next(0, saved);
    EXPECT_EQ(next.Machine(1)->Capacity, 200);
    EXPECT_EQ(next.Machine(2)->Capacity, 200);
}

TEST(VendingMachineForm, SpeedIsSavedPerMachine) {
    MachineWorld m(1000);
    ASSERT_NE(m.Open(31), nullptr);
    m.form->UpgradeSpeedButton->Click();
    // 1000 less 60. The second press takes the next tier at 90, which leaves 850.
    EXPECT_EQ(m.Player()->TempMoney, 940);
    EXPECT_EQ(m.Player()->Money, 1000) << "the purse counts down instead of jumping";
    EXPECT_FLOAT_EQ(m.Machine(2)->Speed, 4);
    EXPECT_FLOAT_EQ(m.Machine(1)->Speed, 5);
    // Unlike the stock key, this one ends in the level and the machine's id, so machine 30 keeps
    // its own speed.
    EXPECT_EQ(m.Saved(), json({{"Setting.vendingMachineSpeed1-31", {{"Value", 4.0}}}}));
    // Acts on the offer rebuilt by the first press: from 4 the next smaller value is 3, and after
    // that none is left.
    m.form->UpgradeSpeedButton->Click();
    EXPECT_FLOAT_EQ(m.Machine(2)->Speed, 3);
    EXPECT_EQ(m.Player()->TempMoney, 850);
    EXPECT_FALSE(m.form->VendingMachineSpeedConfig);
    EXPECT_FALSE(MachineWorld::Shown(m.form->UpgradeSpeedButton.Get()));

    MachineWorld next(0, m.Saved());
    EXPECT_FLOAT_EQ(next.Machine(1)->Speed, 5);
    EXPECT_FLOAT_EQ(next.Machine(2)->Speed, 3);
}

TEST(VendingMachineForm, TooDearAsksForAVideoAndTopStockHidesTheButton) {
    // Stock starts at its top tier of 300, and 49 pays for no speed step.
    MachineWorld m(49, {{"Setting.vendingMachineCapacity1-1", {{"Value", 300}}}});
    ASSERT_NE(m.Open(30), nullptr);
    EXPECT_FALSE(m.form->VendingMachineStockConfig);
    EXPECT_FALSE(MachineWorld::Shown(m.form->UpgradeStockButton.Get()));
    m.form->OnUpgradeSpeedButtonClick();  // 60 with 49 in the purse
    EXPECT_EQ(m.Player()->TempMoney, 49);
    EXPECT_FLOAT_EQ(m.Machine(1)->Speed, 5);
    // Just the stock entry this test put in; the refused purchase has saved nothing.
    EXPECT_EQ(m.Saved().size(), 1u);
    EXPECT_TRUE(MyAndroid::HasPendingVideo(ADComponent::VideoReason));
}

TEST(VendingMachineForm, AWatchedVideoUpgradesTheMachineOfTheLastOpenFree) {
    MachineWorld m(10);
    ASSERT_NE(m.Open(31), nullptr);
    m.form->UpgradeSpeedButton->Click();
    EXPECT_FLOAT_EQ(m.Machine(2)->Speed, 5) << "nothing before the video ends";
    // The panel is closed before the answer arrives, so the upgrade depends on the machine being
    // remembered from the last opening.
    m.form->Close(true);
    ASSERT_TRUE(ADComponent::OnHostMessage(ADComponent::VideoReason));
    EXPECT_FLOAT_EQ(m.Machine(2)->Speed, 4);
    EXPECT_FLOAT_EQ(m.Machine(1)->Speed, 5);
    EXPECT_EQ(m.Player()->TempMoney, 10);
    EXPECT_EQ(m.Saved(), json({{"Setting.vendingMachineSpeed1-31", {{"Value", 4.0}}}}));
    // The form object is still read after closing; the offer has moved from 4 to 3, although the
    // panel is no longer open.
    EXPECT_FLOAT_EQ(m.form->VendingMachineSpeedConfig->Value, 3) << "the closed panel is rebuilt";
}

TEST(VendingMachineForm, VideoMarkersFollowThePurseEveryRefreshInterval) {
    MachineWorld m(0);
    ASSERT_NE(m.Open(31), nullptr);
    // The frame arithmetic below is written for 30, so a different interval stops the test here.
    ASSERT_EQ(m.form->RefreshInterval, 30);
    m.w.Step(5);
    // Adding money does not refresh the panel by itself; the marker is out of date until the next
    // interval.
    m.Player()->AddMoneyRightNow(50);  // enough for the stock, not the speed
    const int64_t start = m.form->Tick();
    // The frames left until the tick is a multiple of 30: a start of 5 gives 25. A start already
    // on a multiple gives a full 30, as that refresh has passed.
    int framesToNextRefresh = static_cast<int>(30 - start % 30);
    // Stops one frame short, to show that the marker does not change early.
    m.w.Step(framesToNextRefresh - 1);
    EXPECT_TRUE(MachineWorld::VideoShown(m.form->UpgradeStockButton.Get()));
    m.w.Step(1);
    EXPECT_EQ(m.form->Tick() % 30, 0);
    EXPECT_FALSE(MachineWorld::VideoShown(m.form->UpgradeStockButton.Get()));
    EXPECT_TRUE(MachineWorld::VideoShown(m.form->UpgradeSpeedButton.Get()));
}

TEST(VendingMachineForm, EachItemSaysWhatItDoesNowAndNextAndMaxOnceAtTheTop) {
    MachineWorld m(49, {{"Setting.vendingMachineCapacity1-1", {{"Value", 300}}}});
    ASSERT_NE(m.Open(30), nullptr);
    auto line = [](Button* b) -> std::string {
        Transform* info = b ? b->transform().Parent()->Find("Info") : nullptr;
        Text* text = info ? info->gameObject().GetComponent<Text>() : nullptr;
        return text && info->gameObject().ActiveSelf() ? text->Value : "<no Info line>";
    };
    EXPECT_EQ(line(m.form->UpgradeStockButton.Get()), "Holds 300 (max)");
    EXPECT_EQ(line(m.form->UpgradeSpeedButton.Get()), "Every 5s > 4s");
    // 60 with 49 in the purse: greyed, with the video that offers it instead.
    EXPECT_TRUE(PanelItem::ShownTooDear(m.form->UpgradeSpeedButton.Get()));
    EXPECT_TRUE(MachineWorld::VideoShown(m.form->UpgradeSpeedButton.Get()));
    // 49 and 11 make exactly 60. The panel is not rebuilt in between, so the press has to judge by
    // the current purse and not by the mark still on show.
    m.Player()->AddMoneyRightNow(11);
    m.form->UpgradeSpeedButton->Click();
    EXPECT_FLOAT_EQ(m.Machine(1)->Speed, 4);
    EXPECT_EQ(line(m.form->UpgradeSpeedButton.Get()), "Every 4s > 3s");
}
