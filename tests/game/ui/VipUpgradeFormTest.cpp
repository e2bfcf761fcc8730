// The VIP upgrade panel: the next tier of each customer family, buying with
// money into the level's saved upgrades, too-dear items and top tiers.
#include "game/model/UIFormId.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "game/characters/CustomerManager.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"
#include "game/ui/PanelItem.h"
#include "game/ui/VipUpgradeForm.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::StoreLayout;
using sk::test::StoreScene;
using sk::test::TestWorld;

namespace {

// Chosen so that the level number shows up in the saved keys: they end in 2 here, not in the 1 of
// the other panels' default store.
constexpr int kLevel = 2;

// A level 2 store whose customer families are listed out of order, with a
// free tip tier of 0 and two VIP tiers of the same count.
json VipScene() {
    StoreLayout layout;
    layout.level = kLevel;
    json scene = StoreScene(layout);
    // Drops the tips, customer capacity and customer speed entries from the layout's list before
    // new ones are added, so the offers for these come from the tiers below alone. Other upgrade
    // types are kept as they are.
    for (auto& o : scene["objects"]) {
        if (o["name"] != "Game") continue;
        json kept = json::array();
        for (auto& u : o["components"][0]["UpgradeList"])
            if (u["UpgradeType"] != "VipTips" && u["UpgradeType"] != "CustomerCapacity" && u["UpgradeType"] != "CustomerSpeed")
                kept.push_back(u);
        // The tiers are out of order in each family but extra money is simply reversed, so picking
        // the first better entry would give a wrong offer. The two tiers of count 2 differ in
        // price, 150 and 999, which shows which one was chosen.
        for (auto& u : json::parse(R"([
          {"UpgradeType": "VipCount", "VipCountConfig": [{"Price": 200, "Count": 3}, {"Price": 100, "Count": 1},
                                                         {"Price": 150, "Count": 2}, {"Price": 999, "Count": 2}]},
          {"UpgradeType": "VipTips", "VipTipsConfig": [{"Price": 90, "Amount": 10}, {"Price": 0, "Amount": 0}, {"Price": 60, "Amount": 5}]},
          {"UpgradeType": "CustomerCapacity", "CustomerCapacityConfig": [{"Price": 0, "Capacity": 2}, {"Price": 400, "Capacity": 6}, {"Price": 300, "Capacity": 4}]},
          {"UpgradeType": "CustomerSpeed", "CustomerSpeedConfig": [{"Price": 0, "Speed": 2}, {"Price": 250, "Speed": 3}, {"Price": 500, "Speed": 2.5}]},
          {"UpgradeType": "ExtraMoney", "ExtraMoneyConfig": [{"Price": 120, "Amount": 20}, {"Price": 70, "Amount": 10}]}
        ])"))
            kept.push_back(u);
        o["components"][0]["UpgradeList"] = kept;
    }
    return scene;
}

struct VipWorld {
    // Videos wait for the host's answer, as on a phone.
    test::RecordingAndroidHost host;
    TestWorld w;
    ShoppingGame* game = nullptr;
    VipUpgradeForm* form = nullptr;
    // The purse and the saved upgrades go into the settings before the scene loads, since the
    // store reads them while loading. The panel is opened here as well, so its first offers and
    // markers are those of the given purse. The form is null if it did not open, and tests assert
    // on that.
    explicit VipWorld(int64_t money, const json& saved = json::object()) {
        RegisterUiForms();
        MyAndroid::ClearPendingVideos();
        w.settings->SetString("Setting.UserMoney", std::to_string(money));
        if (!saved.empty()) w.settings->SetJson("Setting.UpgradeItem2", saved);
        w.LoadScene(VipScene().dump());
        // Set by loading the scene, so it cannot be read earlier.
        game = GameEntry::ShoppingGame;
        auto id = w.forms->OpenUIForm(UIFormId::VipUpgradeForm);
        form = id ? dynamic_cast<VipUpgradeForm*>(w.forms->GetUIForm(*id)) : nullptr;
    }
    ~VipWorld() { MyAndroid::ClearPendingVideos(); }
    CharacterComponent* Player() const { return game->MainCharacter.Get(); }
    // Returns an empty object when nothing has been saved for level 2, so tests can ask for its
    // size or keys without checking first.
    json Saved() const { return w.settings->GetJson("Setting.UpgradeItem2").value_or(json::object()); }
    bool Logged(const std::string& text) const {
        for (auto& line : w.log.Lines())
            if (line.text == text) return true;
        return false;
    }
    static bool Shown(Button* b) { return b && b->gameObject().ActiveSelf(); }
    // Gives false for a missing button or marker as well as for one that is switched off.
    static bool VideoShown(Button* b) {
        Transform* marker = b ? b->transform().Find("VideoButton") : nullptr;
        return marker && marker->gameObject().ActiveSelf();
    }
};

}  // namespace

TEST(VipUpgradeForm, OffersTheNearestTierAboveEachValue) {
    VipWorld v(260);
    ASSERT_NE(v.form, nullptr);
    ASSERT_NE(v.game, nullptr);
    EXPECT_TRUE(test::HostCalled("showDialogAd(0, false)"));

    ASSERT_TRUE(v.form->VipCountConfig);
    // Nobody starts as a VIP, so the nearest count above 0 is 1, although 3 is listed first.
    EXPECT_EQ(v.form->VipCountConfig->Count, 1);
    ASSERT_TRUE(v.form->VipTipsConfig);
    EXPECT_EQ(v.form->VipTipsConfig->Amount, 5);  // the free tier of 0 never qualifies
    ASSERT_TRUE(v.form->CustomerCapacityConfig);
    // From the starting 2 the nearest is 4; the entry for 6 comes before it in the list.
    EXPECT_EQ(v.form->CustomerCapacityConfig->Capacity, 4);
    ASSERT_TRUE(v.form->CustomerSpeedConfig);
    EXPECT_FLOAT_EQ(v.form->CustomerSpeedConfig->Speed, 2.5f);  // nearest, not first listed
    ASSERT_TRUE(v.form->ExtraMoneyConfig);
    EXPECT_EQ(v.form->ExtraMoneyConfig->Amount, 10);

    struct Row {
        Button* button;
        Text* label;
        const char* price;
        bool video;  // 260 in the purse
    };
    VipUpgradeForm& f = *v.form;
    // A purse of 260 splits the rows: 100, 60 and 70 can be paid, while 300 and 500 cannot and so
    // carry the video marker.
    for (const Row& r : {Row{f.UpgradeVipCountButton.Get(), f.UpgradeVipCountLabel.Get(), "100", false},
                         Row{f.UpgradeVipTipsButton.Get(), f.UpgradeVipTipsPriceLabel.Get(), "60", false},
                         Row{f.UpgradeCapacityButton.Get(), f.UpgradeCapacityPriceLabel.Get(), "300", true},
                         Row{f.UpgradeSpeedButton.Get(), f.UpgradeSpeedPriceLabel.Get(), "500", true},
                         Row{f.UpgradeExtraMoneyButton.Get(), f.UpgradeExtraMoneyPriceLabel.Get(), "70", false}}) {
        SCOPED_TRACE(r.price);
        // The label is dereferenced two lines on, so a missing one ends the test here.
        ASSERT_NE(r.label, nullptr);
        EXPECT_TRUE(VipWorld::Shown(r.button));
        EXPECT_EQ(r.label->Value, r.price);
        EXPECT_EQ(VipWorld::VideoShown(r.button), r.video);
    }
}

// One table runs the same checks over the five families. A case names the handler to call, the key
// and value it must save, the price, and how to read the live value and the following offer.
TEST(VipUpgradeForm, BuyingChargesAtOnceAndSavesUnderTheFamilyKey) {
    struct Case {
        const char* name;
        void (VipUpgradeForm::*click)();
        const char* key;
        double value;
        int64_t price;
        // Returns a double so that whole-number and fractional values can be compared in the same
        // way.
        std::function<double(ShoppingGame&)> current;
        std::function<double(VipUpgradeForm&)> nextOffer;  // the tier offered after the purchase
    };
    // The key for customer speed has no level number, while the other four end in 2. For the VIP
    // count the following offer is read by its price, because two tiers share the count of 2 and
    // only the price tells them apart.
    const Case cases[] = {
        {"vip count", &VipUpgradeForm::OnUpgradeVipCountButtonClick, "Setting.VipPopularity2", 1, 100,
         [](ShoppingGame& g) { return g.CustomerManager->VipCount; },
         [](VipUpgradeForm& f) { return f.VipCountConfig->Price; }},
        {"vip tips", &VipUpgradeForm::OnUpgradeVipTipsButtonClick, "Setting.VipTips2", 5, 60,
         [](ShoppingGame& g) { return static_cast<double>(g.VipTips); },
         [](VipUpgradeForm& f) { return static_cast<double>(f.VipTipsConfig->Amount); }},
        {"customer capacity", &VipUpgradeForm::OnUpgradeCapacityButtonClick, "Setting.CustomerCapacity2", 4, 300,
         [](ShoppingGame& g) { return g.CustomerCapacity; },
         [](VipUpgradeForm& f) { return f.CustomerCapacityConfig->Capacity; }},
        {"customer speed", &VipUpgradeForm::OnUpgradeSpeedButtonClick, "Setting.CustomerSpeed", 2.5, 500,
         [](ShoppingGame& g) { return g.CustomerSpeed; },
         [](VipUpgradeForm& f) { return f.CustomerSpeedConfig->Speed; }},
        {"extra money", &VipUpgradeForm::OnUpgradeExtraMoneyButtonClick, "Setting.ExtraMoney2", 10, 70,
         [](ShoppingGame& g) { return static_cast<double>(g.ExtraMoney); },
         [](VipUpgradeForm& f) { return static_cast<double>(f.ExtraMoneyConfig->Amount); }},
    };
    // In the same order as the cases. After buying count 1 the offer is the count-2 tier at 150,
    // not the one at 999; after speed 2.5 it is 3.
    const double nextOffers[] = {150, 10, 6, 3, 20};  // the two count-2 tiers: the first listed wins
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A new store for each case, so one family's purchase cannot pay for, or appear in the
        // save of, another.
        VipWorld v(1000);
        ASSERT_NE(v.form, nullptr);
        (v.form->*c.click)();
        EXPECT_EQ(v.Player()->TempMoney, 1000 - c.price);
        // The saved purse already holds the reduced amount while the shown one still reads 1000.
        EXPECT_EQ(v.w.settings->GetString("Setting.UserMoney"), std::to_string(1000 - c.price));
        EXPECT_EQ(v.Player()->Money, 1000) << "the purse counts down instead of jumping";
        json saved = v.Saved();
        ASSERT_TRUE(saved.contains(c.key)) << saved.dump();
        EXPECT_DOUBLE_EQ(saved[c.key]["Value"].get<double>(), c.value);
        // The purchase must write its own family's key and no other.
        EXPECT_EQ(saved.size(), 1u);
        EXPECT_DOUBLE_EQ(c.current(*v.game), c.value);
        EXPECT_DOUBLE_EQ(c.nextOffer(*v.form), nextOffers[i]);
        // Enough frames for the shown purse to finish counting, even for the dearest case, down
        // from 1000 to 500.
        v.w.Step(70);
        EXPECT_EQ(v.Player()->Money, 1000 - c.price);
        // The store world reads the value back from the saved upgrades.
        EXPECT_DOUBLE_EQ(c.current(*v.game), c.value);
    }
}

TEST(VipUpgradeForm, MoneyEqualToThePricePaysAndOneLessAsksForAVideo) {
    // The two sides of the price of the first VIP tier, 100: the same press must buy with one
    // purse and ask for a video with the other.
    for (int64_t money : {int64_t{100}, int64_t{99}}) {
        SCOPED_TRACE(money);
        VipWorld v(money);
        ASSERT_NE(v.form, nullptr);
        v.form->UpgradeVipCountButton->Click();
        const bool paid = money == 100;
        EXPECT_EQ(v.Player()->TempMoney, paid ? 0 : money);
        EXPECT_EQ(v.game->CustomerManager->VipCount, paid ? 1 : 0);
        EXPECT_EQ(v.Saved().contains("Setting.VipPopularity2"), paid);
        // After a purchase the offer moves from 1 to 2; after a request for a video it stays at 1.
        EXPECT_EQ(v.form->VipCountConfig->Count, paid ? 2 : 1);
        EXPECT_EQ(MyAndroid::HasPendingVideo(ADComponent::VideoReason), !paid);
    }
}

TEST(VipUpgradeForm, AWatchedVideoAppliesTheTierFreeEvenAfterThePanelClosed) {
    VipWorld v(100);
    ASSERT_NE(v.form, nullptr);
    v.form->UpgradeCapacityButton->Click();  // 300 with 100 in the purse
    EXPECT_EQ(v.game->CustomerCapacity, 2) << "nothing before the video ends";
    EXPECT_FALSE(v.Saved().contains("Setting.CustomerCapacity2"));
    // Closing must not cancel the request: the tier is applied when the answer comes, with no
    // panel open.
    v.form->Close(true);
    ASSERT_TRUE(ADComponent::OnHostMessage(ADComponent::VideoReason));
    EXPECT_EQ(v.game->CustomerCapacity, 4);
    EXPECT_DOUBLE_EQ(v.Saved()["Setting.CustomerCapacity2"]["Value"].get<double>(), 4);
    // 300 was the price, yet the purse keeps its 100.
    EXPECT_EQ(v.Player()->TempMoney, 100);
    EXPECT_EQ(v.form->CustomerCapacityConfig->Capacity, 6) << "the closed panel is rebuilt";
}

TEST(VipUpgradeForm, TopTiersHideTheirButtons) {
    // Three families are loaded at their highest value. The purse is empty, so a hidden button has
    // to come from the tier and not from the price.
    VipWorld v(0, {{"Setting.CustomerCapacity2", {{"Value", 6}}},
                   {"Setting.VipTips2", {{"Value", 10}}},
                   {"Setting.VipPopularity2", {{"Value", 3}}}});
    ASSERT_NE(v.form, nullptr);
    EXPECT_FALSE(v.form->CustomerCapacityConfig);
    EXPECT_FALSE(VipWorld::Shown(v.form->UpgradeCapacityButton.Get()));
    EXPECT_FALSE(v.form->VipTipsConfig);
    EXPECT_FALSE(VipWorld::Shown(v.form->UpgradeVipTipsButton.Get()));
    EXPECT_FALSE(v.form->VipCountConfig);
    EXPECT_FALSE(VipWorld::Shown(v.form->UpgradeVipCountButton.Get()));
    // Speed was not saved, so it still has a tier to offer; it stays visible with its marker
    // although nothing can be paid.
    EXPECT_TRUE(VipWorld::Shown(v.form->UpgradeSpeedButton.Get()));
    EXPECT_TRUE(VipWorld::VideoShown(v.form->UpgradeSpeedButton.Get()));
    // A click on a hidden item's handler buys nothing.
    v.form->OnUpgradeCapacityButtonClick();
    EXPECT_EQ(v.game->CustomerCapacity, 6);
}

TEST(VipUpgradeForm, TabsSwapPagesAndRecomputeTheMarkers) {
    VipWorld v(0);
    ASSERT_NE(v.form, nullptr);
    EXPECT_TRUE(VipWorld::VideoShown(v.form->UpgradeExtraMoneyButton.Get()));
    // Money earned while the panel is open shows at the next tab change.
    v.Player()->AddMoneyRightNow(300);
    // Still marked although 300 is more than the price of 70: earning money does not rebuild this
    // panel.
    EXPECT_TRUE(VipWorld::VideoShown(v.form->UpgradeExtraMoneyButton.Get()));
    v.form->Tab2Button->Click();
    EXPECT_FALSE(v.form->Tab1->ActiveSelf());
    EXPECT_TRUE(v.form->Tab2->ActiveSelf());
    // The tab change has worked the markers out again for 300: extra money at 70 and capacity at
    // exactly 300 lose theirs, while speed at 500 keeps its own.
    EXPECT_FALSE(VipWorld::VideoShown(v.form->UpgradeExtraMoneyButton.Get()));
    EXPECT_FALSE(VipWorld::VideoShown(v.form->UpgradeCapacityButton.Get()));
    EXPECT_TRUE(VipWorld::VideoShown(v.form->UpgradeSpeedButton.Get()));
    v.form->Tab1Button->Click();
    EXPECT_TRUE(v.form->Tab1->ActiveSelf());
    EXPECT_FALSE(v.form->Tab2->ActiveSelf());
}

TEST(VipUpgradeForm, TheOpenTabShowsSelected) {
    VipWorld v(0);
    ASSERT_NE(v.form, nullptr);
    auto colour = [](Button* tab) { return tab->gameObject().GetComponent<Image>()->Color; };
    // The panel opens on the first tab, so its colour is taken as that of a selected tab.
    const Color selected = colour(v.form->Tab1Button.Get());
    EXPECT_NE(colour(v.form->Tab2Button.Get()), selected);
    v.form->Tab2Button->Click();
    EXPECT_EQ(colour(v.form->Tab2Button.Get()), selected);
    EXPECT_NE(colour(v.form->Tab1Button.Get()), selected);
}

TEST(VipUpgradeForm, CloseButtonClosesInTheSameFrame) {
    VipWorld v(0);
    ASSERT_NE(v.form, nullptr);
    // Read before closing, so the check afterwards asks by number and does not touch the closed
    // form.
    int serial = v.form->SerialId();
    v.form->CloseButton->Click();
    // No frame is stepped in between: the form must be gone as soon as the click returns.
    EXPECT_FALSE(v.w.forms->HasUIForm(serial));
}

TEST(VipUpgradeForm, EveryItemSaysWhatItDoesNowAndNextAndMaxOnceAtTheTop) {
    VipWorld v(0, {{"Setting.CustomerCapacity2", {{"Value", 6}}}, {"Setting.VipTips2", {{"Value", 10}}}});
    ASSERT_NE(v.form, nullptr);
    VipUpgradeForm& f = *v.form;
    // The line sits on the item's card, beside the button: it stays when the
    // button hides at the top tier.
    auto line = [](Button* b) -> std::string {
        Transform* info = b ? b->transform().Parent()->Find("Info") : nullptr;
        Text* text = info ? info->gameObject().GetComponent<Text>() : nullptr;
        return text && info->gameObject().ActiveSelf() ? text->Value : "<no Info line>";
    };
    struct Row {
        Button* button;
        std::string shown;
        bool onSale;
    };
    // Capacity and tips were saved at their top tiers, so their lines name one value with "(max)"
    // and their buttons are off sale. The others show the current and the next value, and extra
    // money has a plus sign before both.
    for (const Row& r : {Row{f.UpgradeVipCountButton.Get(), "VIPs 0 > 1", true}, Row{f.UpgradeVipTipsButton.Get(), "Tip 10 (max)", false},
                         Row{f.UpgradeCapacityButton.Get(), "Buys 6 (max)", false}, Row{f.UpgradeSpeedButton.Get(), "Speed 2 > 2.5", true},
                         Row{f.UpgradeExtraMoneyButton.Get(), "Per sale +0 > +10", true}}) {
        SCOPED_TRACE(r.shown);
        EXPECT_EQ(line(r.button), r.shown);
        // Checked together with the line above: an item at its top tier loses its button but must
        // still have its text.
        EXPECT_EQ(VipWorld::Shown(r.button), r.onSale);
        // With an empty purse whatever is on sale is greyed, with its video mark.
        if (r.onSale) {
            EXPECT_TRUE(PanelItem::ShownTooDear(r.button));
            EXPECT_TRUE(VipWorld::VideoShown(r.button));
        }
    }
    // Bought, the line moves on to the next tier.
    v.Player()->AddMoneyRightNow(100);
    // Needed because adding money leaves the greying as it was; the rebuild makes the item at 100
    // payable.
    f.InitData();
    EXPECT_FALSE(PanelItem::ShownTooDear(f.UpgradeVipCountButton.Get()));
    EXPECT_FALSE(VipWorld::VideoShown(f.UpgradeVipCountButton.Get()));
    f.UpgradeVipCountButton->Click();
    // The purchase rebuilds the text as well: the count is now 1 and the nearest tier above it is
    // 2.
    EXPECT_EQ(line(f.UpgradeVipCountButton.Get()), "VIPs 1 > 2");
}
