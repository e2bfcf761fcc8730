/*
 * Drives the upgrade panel inside a loaded test store and checks the offers, the purse, the saved
 * settings and the hired staff that follow from a press. PanelWorld builds the store and the
 * recording host; a test that depends on the purse sets it before opening the panel, because
 * offers and greying are worked out on opening or by a call to InitData. A press pays at once, is
 * refused, or leaves a video pending until ADComponent::OnHostMessage answers it. Pending videos
 * are reached through static calls, so a world clears them at both ends of its life.
 */
#include "game/model/UIFormId.h"
#include <gtest/gtest.h>

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "game/store/CashierComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/EntityManager.h"
#include "game/services/ForAndroid.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"
#include "game/ui/PanelItem.h"
#include "game/ui/UpgradeForm.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;

namespace {

// The store of the shared test layout: cashier 20 for 300, assistants 21 to 23
// for 500 each; capacity tiers 6/10/14, charge tiers 0.5/0.35/0.25, assistant
// speed 2.5/3.5 and capacity 3/5, the cheapest of each being the start.
struct PanelWorld : test::TestWorld {
    // Videos wait for the host's answer, as on a phone.
    test::RecordingAndroidHost host;
    ShoppingGame* game = nullptr;
    CharacterComponent* player = nullptr;
    // The forms are registered and old videos dropped before the scene loads, so a video left
    // waiting by an earlier test cannot be answered in this one.
    explicit PanelWorld(const test::StoreLayout& layout = {}) {
        RegisterUiForms();
        MyAndroid::ClearPendingVideos();
        LoadScene(test::StoreScene(layout).dump());
        // Read after LoadScene, which is what brings the game into being. If it is missing, player
        // stays null too, and SetMoney would then crash, so a test can assert on game first.
        game = GameEntry::ShoppingGame;
        player = game ? game->MainCharacter.Get() : nullptr;
    }
    ~PanelWorld() { MyAndroid::ClearPendingVideos(); }
    // Both fields are set because a balance can count from Money towards TempMoney over several
    // frames; equal values leave nothing to count, so later checks see just what the panel
    // charged.
    void SetMoney(int64_t money) {
        player->Money = money;
        player->TempMoney = money;
    }
    // Gives null both when the panel does not open and when the opened form is of another type, so
    // callers assert on the result before using it.
    UpgradeForm* Open() {
        auto id = forms->OpenUIForm(UIFormId::UpgradeForm);
        if (!id) return nullptr;
        return dynamic_cast<UpgradeForm*>(forms->GetUIForm(*id));
    }
    int Assistants() {
        // One frame passes before the count, giving an assistant hired just now time to load.
        // Calling this therefore moves the world on, which matters to a test that counts frames.
        Step(1);
        int n = 0;
        for (EntityLogic* e : entities->GetAllLoadedEntities())
            if (e->EntityGroupName() == "Assistant") ++n;
        return n;
    }
    // Reads the button's own flag and not that of its parents. The capacity button on the second
    // tab thus counts as shown while the first tab is open.
    static bool Shown(Button* b) { return b && b->gameObject().ActiveSelf(); }
    // A missing button or a missing marker child also gives false, so a false result alone does
    // not prove that the marker is there and switched off.
    static bool Marked(Button* b) {
        Transform* m = b ? b->transform().Find("VideoButton") : nullptr;
        return m && m->gameObject().ActiveSelf();
    }
    // The line under the caption of the card holding `b`.
    static std::string Info(Button* b) {
        // The line is a sibling of the button, found through their common parent, so it can still
        // be read after the button itself has been hidden. A missing line yields a readable text
        // that no expected value matches.
        Transform* info = b ? b->transform().Parent()->Find("Info") : nullptr;
        Text* text = info ? info->gameObject().GetComponent<Text>() : nullptr;
        return text ? text->Value : "<no Info line>";
    }
    // The horizontal place of the button, which is where a shake shows. The button and its
    // RectTransform must exist; nothing here checks for null.
    static float X(Button* b) { return b->gameObject().GetComponent<RectTransform>()->AnchoredPosition.x; }
};

}  // namespace

// Works on the static tier functions alone, so no store is loaded. Better means larger for
// capacity and speed but smaller for charge, where the value is a time.
TEST(UpgradeTiers, NextTierIsTheNearestStrictlyBetterOne) {
    using Caps = std::vector<CapacityConfig>;
    const Caps caps{{100, 10}, {200, 15}, {300, 20}};
    struct CapCase {
        Caps tiers;
        int32_t current;
        // The price stands for the whole offer because the prices differ within a list, which
        // tells apart two tiers of equal capacity.
        std::optional<int64_t> price;  // of the offer
    };
    // The current value need not be a listed tier: from 12 the nearest above is 15, priced 200. In
    // the shuffled list, 10 skips the 20 listed first and again gives 15. In the tie at 12 the
    // tier priced 7 wins over the later one priced 5, so the price plays no part in the choice.
    for (const CapCase& c : {CapCase{caps, 15, 300}, CapCase{caps, 20, std::nullopt}, CapCase{caps, 0, 100},
                             CapCase{caps, 12, 200}, CapCase{{{300, 20}, {100, 10}, {200, 15}}, 10, 200},
                             // equal values: the first listed wins
                             CapCase{{{7, 12}, {5, 12}, {1, 30}}, 10, 7}, CapCase{{}, 1, std::nullopt}}) {
        auto offer = UpgradeForm::NextCapacity(c.tiers, c.current);
        // Asserted, not just expected: past this line an offer implies an expected price, so the
        // dereference of c.price below is valid.
        ASSERT_EQ(offer.has_value(), c.price.has_value()) << c.current;
        if (offer) {
            EXPECT_EQ(offer->Price, *c.price) << c.current;
        }
    }

    // A charge level lists its speed first and its price second, the reverse of the capacity and
    // speed tiers.
    const std::vector<ChargeLevel> charge{{1.0f, 0}, {0.8f, 50}, {0.6f, 90}};
    struct ChargeCase {
        float current;
        std::optional<float> speed;
    };
    // The offer is the largest value below the current one: 0.9 gives 0.8 and not 0.6, and 5.0,
    // above the whole list, gives 1.0. At 0.6 nothing smaller is left.
    for (const ChargeCase& c : {ChargeCase{1.0f, 0.8f}, ChargeCase{0.8f, 0.6f}, ChargeCase{0.6f, std::nullopt},
                                ChargeCase{0.9f, 0.8f}, ChargeCase{5.0f, 1.0f}}) {
        auto offer = UpgradeForm::NextChargeLevel(charge, c.current);
        ASSERT_EQ(offer.has_value(), c.speed.has_value()) << c.current;
        if (offer) {
            EXPECT_FLOAT_EQ(offer->Speed, *c.speed) << c.current;
        }
    }

    // Listed out of order on purpose: from 3.0 the first entry, 4.0, is also faster, yet the
    // nearer 3.5 must win.
    const std::vector<SpeedConfig> speeds{{9, 4.0f}, {1, 3.0f}, {5, 3.5f}};
    EXPECT_FLOAT_EQ(UpgradeForm::NextSpeed(speeds, 3.0f)->Speed, 3.5f);
    EXPECT_FLOAT_EQ(UpgradeForm::NextSpeed(speeds, 2.0f)->Speed, 3.0f);
    EXPECT_FALSE(UpgradeForm::NextSpeed(speeds, 4.0f).has_value());
}

TEST(UpgradePanel, OpeningOffersTheNextTiersAndShowsTheDialogAdvert) {
    PanelWorld w;
    ASSERT_NE(w.game, nullptr);
    w.SetMoney(120);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(w.log.Contains("UpgradeForm OnOpen Called!"));
    EXPECT_TRUE(test::HostCalled("showDialogAd(0, false)"));

    // Stops the test here if an offer is missing, since the checks below dereference these
    // configs.
    ASSERT_TRUE(f->CashierConfig && f->AssistantConfig1 && f->AssistantConfig2 && f->AssistantConfig3);
    EXPECT_EQ(f->CashierConfig->Id, 20);
    EXPECT_EQ(f->AssistantConfig2->Id, 22);
    // The player starts at 6, so the offer is 10, not the top tier of 14.
    EXPECT_EQ(f->PlayerCapacityConfig->Capacity, 10);
    // Charge goes down from 0.5, so the next step is 0.35 and not 0.25.
    EXPECT_FLOAT_EQ(f->ChargeSpeedConfig->Speed, 0.35f);
    EXPECT_FLOAT_EQ(f->AssistantSpeedConfig->Speed, 3.5f);
    EXPECT_EQ(f->AssistantCapacityConfig->Capacity, 5);
    EXPECT_EQ(f->CashierPriceLabel->Value, "300");
    EXPECT_EQ(f->UpgradeChargeSpeedPriceLabel->Value, "150");

    // 120 pays the capacity (100) and the assistant items (1), not the rest.
    // Too dear, an item is greyed; it shows the video mark only when a video
    // offers it, which the cashier's does not.
    struct Mark {
        Button* button;
        bool tooDear, marked;
    };
    // Against a purse of 120: the cashier costs 300, an assistant 500 and the charge step 150, all
    // too dear; the capacity step at 100 and the assistant speed at 1 can be paid and carry no
    // mark.
    for (const Mark& m : {Mark{f->CashierButton.Get(), true, false}, Mark{f->Assistant1Button.Get(), true, true},
                          Mark{f->UpgradeCapacityButton.Get(), false, false},
                          Mark{f->UpgradeChargeSpeedButton.Get(), true, true},
                          Mark{f->UpgradeAssistantSpeedButton.Get(), false, false}}) {
        EXPECT_TRUE(PanelWorld::Shown(m.button)) << m.button->gameObject().name();
        EXPECT_EQ(PanelItem::ShownTooDear(m.button), m.tooDear) << m.button->gameObject().name();
        EXPECT_EQ(PanelWorld::Marked(m.button), m.marked) << m.button->gameObject().name();
    }
    // The pointer shows because the second tab holds something the purse can pay while the first
    // tab is open.
    EXPECT_TRUE(f->Tab2Pointer->ActiveSelf());
    EXPECT_TRUE(PanelWorld::Shown(f->Assistant4VideoButton.Get()));
    EXPECT_TRUE(PanelWorld::Shown(f->Assistant5VideoButton.Get()));
}

TEST(UpgradePanel, BuyingLevelItemsWithMoneyChargesAtOnceAndSaves) {
    PanelWorld w;
    // The exact sum of the four prices, so the balance runs 252, 152, 2, 1, 0 and a wrong charge
    // anywhere shows in a later check.
    w.SetMoney(100 + 150 + 1 + 1);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);

    f->UpgradeCapacityButton->Click();
    EXPECT_EQ(w.player->Money, 152);
    // Here both balances fall in the same press, without the count-down seen in the vending
    // machine and VIP panels.
    EXPECT_EQ(w.player->TempMoney, 152);
    EXPECT_EQ(w.player->MaxCapacity, 10);
    EXPECT_EQ(w.settings->GetInt(Constant::Setting::MaxCapacity), 10);
    EXPECT_EQ(f->PlayerCapacityConfig->Capacity, 14);  // rebuilt: the next tier

    // No reopening is needed between presses: a purchase rebuilds the offers, and the next press
    // acts on the new ones.
    f->UpgradeChargeSpeedButton->Click();
    EXPECT_EQ(w.player->Money, 2);
    EXPECT_FLOAT_EQ(w.player->ChargeSpeed, 0.35f);
    EXPECT_FLOAT_EQ(w.settings->GetFloat(Constant::Setting::ChargeSpeed), 0.35f);

    f->UpgradeAssistantSpeedButton->Click();
    f->UpgradeAssistantCapacityButton->Click();
    EXPECT_EQ(w.player->Money, 0);  // exactly the price still pays
    EXPECT_FLOAT_EQ(w.game->AssistantSpeed, 3.5f);
    EXPECT_EQ(w.game->AssistantCapacity, 5);
    // If nothing was saved this becomes an empty object, and the reads below then throw on a null
    // value and fail the test.
    auto saved = w.settings->GetJson("Setting.UpgradeItem1").value_or(nlohmann::json::object());
    EXPECT_DOUBLE_EQ(saved["Setting.AssistantSpeed1"]["Value"].get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(saved["Setting.AssistantCapacity1"]["Value"].get<double>(), 5.0);
    // Both assistant families are complete: their buttons go, and nothing on
    // the second tab is affordable, so its pointer stays hidden.
    EXPECT_FALSE(f->AssistantSpeedConfig);
    EXPECT_FALSE(PanelWorld::Shown(f->UpgradeAssistantSpeedButton.Get()));
    EXPECT_FALSE(PanelWorld::Shown(f->UpgradeAssistantCapacityButton.Get()));
    EXPECT_FALSE(f->Tab2Pointer->ActiveSelf());
    // Paid presses must not also ask for a video.
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));
}

TEST(UpgradePanel, SavedUpgradeValuesAreUpdatedPerLevel) {
    test::StoreLayout layout;
    layout.level = 2;
    PanelWorld w(layout);
    // A value already saved for level 2: the first press must replace 2.5 with 3.5, and the second
    // must add its key beside it without dropping the first.
    w.settings->SetJson("Setting.UpgradeItem2", {{"Setting.AssistantSpeed2", {{"Value", 2.5}}}});
    w.SetMoney(10);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    f->UpgradeAssistantSpeedButton->Click();
    f->UpgradeAssistantCapacityButton->Click();
    auto saved = w.settings->GetJson("Setting.UpgradeItem2").value_or(nlohmann::json::object());
    EXPECT_DOUBLE_EQ(saved["Setting.AssistantSpeed2"]["Value"].get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(saved["Setting.AssistantCapacity2"]["Value"].get<double>(), 5.0);
    // The level number is part of the inner key too, so buying on level 2 leaves no entry for
    // level 1.
    EXPECT_FALSE(saved.contains("Setting.AssistantSpeed1"));
}

TEST(UpgradePanel, HiringWithMoneyUnlocksAndSpawnsAtOnce) {
    PanelWorld w;
    // Enough for the cashier and one assistant, with nothing left over.
    w.SetMoney(300 + 500);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    // The count of 1 further down means a new hire only because it starts from zero.
    ASSERT_EQ(w.Assistants(), 0);

    f->CashierButton->Click();
    // The logged purse is 800, the amount before the charge, so the log line has to be written
    // before the money is taken.
    EXPECT_TRUE(w.log.Contains("OnCashierButtonClick##GameEntry.ShoppingGame.MainCharacter.Money:800,CashierConfig.Price:300"));
    EXPECT_EQ(w.player->Money, 500);
    EXPECT_TRUE(w.game->IsUnlocked(20));
    EXPECT_NE(w.game->Cashier.Get(), nullptr);
    EXPECT_FALSE(PanelWorld::Shown(f->CashierButton.Get()));
    // A hired cashier is not sold again, even by a press on the hidden button.
    f->CashierButton->Click();
    // The remaining 500 would cover another 300, so an unchanged purse shows that the press was
    // refused for being hired already and not for lack of money.
    EXPECT_EQ(w.player->Money, 500);

    f->Assistant2Button->Click();
    EXPECT_TRUE(w.log.Contains("OnAssistant2ButtonClick##GameEntry.ShoppingGame.MainCharacter.Money:500,AssistantConfig2.Price:500"));
    EXPECT_EQ(w.player->Money, 0);
    EXPECT_TRUE(w.game->IsUnlocked(22));
    // The saved list belongs to level 1 and is compared in order. Entry 1 is there without being
    // bought in this test; 20 and 22 are the two hires.
    EXPECT_EQ(w.settings->GetJson("Setting.UnlockedFunctions1").value_or(nullptr), nlohmann::json({1, 20, 22}));
    EXPECT_EQ(w.Assistants(), 1);
    EXPECT_FALSE(PanelWorld::Shown(f->Assistant2Button.Get()));
    EXPECT_TRUE(PanelWorld::Shown(f->Assistant1Button.Get()));
}

TEST(UpgradePanel, TooDearCashierOnlyLogs) {
    PanelWorld w;
    // One short of the price of 300, the largest purse that must still be refused.
    w.SetMoney(299);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    f->CashierButton->Click();
    // The price is logged even though the purchase is refused, so this line in the log is no sign
    // of a sale.
    EXPECT_TRUE(w.log.Contains("CashierConfig.Price:300"));
    EXPECT_EQ(w.player->Money, 299);
    EXPECT_FALSE(w.game->IsUnlocked(20));
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));
    EXPECT_FALSE(w.log.Contains("PlayVideo Called!"));
}

TEST(UpgradePanel, TooDearItemsAreGrantedOnlyWhenTheHostAnswers) {
    PanelWorld w;
    // One short of an assistant's 500, so a press has to go by way of the video.
    w.SetMoney(499);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(PanelWorld::Marked(f->Assistant2Button.Get()));

    f->Assistant2Button->Click();
    EXPECT_TRUE(test::HostCalled("showVideoAd(myVideoTag)"));
    EXPECT_FALSE(w.game->IsUnlocked(22));  // a skipped video never answers
    EXPECT_EQ(w.Assistants(), 0);
    // Plays the part of the host reporting a watched video. The tag must be the one the request
    // was made with.
    EXPECT_TRUE(ADComponent::OnHostMessage("myVideoTag"));
    EXPECT_TRUE(w.game->IsUnlocked(22));
    EXPECT_EQ(w.Assistants(), 1);
    EXPECT_EQ(w.player->Money, 499);  // nothing charged
    EXPECT_FALSE(PanelWorld::Shown(f->Assistant2Button.Get()));

    // A level item: the upgrade arrives with the answer, free.
    w.SetMoney(99);
    // The purse was changed without the panel knowing, so the offers are rebuilt: 99 is one short
    // of the capacity step at 100.
    f->InitData();
    f->UpgradeCapacityButton->Click();
    // Still the starting value while the video is pending.
    EXPECT_EQ(w.player->MaxCapacity, 6);
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_EQ(w.player->MaxCapacity, 10);
    EXPECT_EQ(w.settings->GetInt(Constant::Setting::MaxCapacity), 10);
    EXPECT_EQ(w.player->Money, 99);
    EXPECT_EQ(f->PlayerCapacityConfig->Capacity, 14);
}

TEST(UpgradePanel, VideoAssistantsNeverCostMoneyAndArriveAfterTheFormCloses) {
    PanelWorld w;
    // Far more than any priced item costs, so an unchanged purse means the video assistants take
    // no money even from a player who could pay.
    w.SetMoney(100000);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    const int32_t fourth = w.game->Assistant4Id;
    f->Assistant4VideoButton->Click();
    EXPECT_EQ(w.player->Money, 100000);
    // Closed while the video is still pending, so the answer has to find its way without an open
    // panel.
    f->OnCloseButtonClick();
    EXPECT_EQ(w.forms->GetUIForm("Assets/GameMain/UI/UIForms/UpgradeForm"), nullptr);
    // Frames passing without an answer must not grant the assistant.
    w.Step(2);
    EXPECT_FALSE(w.game->IsUnlocked(fourth));
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_TRUE(w.game->IsUnlocked(fourth));
    EXPECT_EQ(w.Assistants(), 1);
    EXPECT_EQ(w.player->Money, 100000);

    // Opened afresh to see that the hire was remembered: the fourth assistant's button is gone,
    // the fifth's is still offered.
    UpgradeForm* again = w.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(PanelWorld::Shown(again->Assistant4VideoButton.Get()));
    EXPECT_TRUE(PanelWorld::Shown(again->Assistant5VideoButton.Get()));
}

TEST(UpgradePanel, TabsSwitchPagesAndThePanelReopensOnTheLastPage) {
    PanelWorld w;
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Tab1->ActiveSelf());
    EXPECT_FALSE(f->Tab2->ActiveSelf());
    f->Tab2Button->Click();
    EXPECT_FALSE(f->Tab1->ActiveSelf());
    EXPECT_TRUE(f->Tab2->ActiveSelf());
    f->OnCloseButtonClick();
    // The last page outlives the closed panel: the new one comes up on the second tab, whose
    // button was pressed before closing.
    UpgradeForm* again = w.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Tab2->ActiveSelf());
    again->Tab1Button->Click();
    EXPECT_TRUE(again->Tab1->ActiveSelf());
    EXPECT_FALSE(again->Tab2->ActiveSelf());
}

TEST(UpgradePanel, CompleteFamiliesHideTheirButtonsAndThePointer) {
    PanelWorld w;
    // The player's two values are written as saved settings after the store has loaded, and the
    // assistants' two as live fields of the game. The panel has to find the last tier from both
    // sources.
    w.settings->SetInt(Constant::Setting::MaxCapacity, 14);
    w.settings->SetFloat(Constant::Setting::ChargeSpeed, 0.25f);
    w.game->AssistantSpeed = 3.5f;
    w.game->AssistantCapacity = 5;
    // With this much money a hidden pointer can only mean that nothing is left to buy on the
    // second tab, not that things are too dear.
    w.SetMoney(1000000);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    for (Button* b : {f->UpgradeCapacityButton.Get(), f->UpgradeChargeSpeedButton.Get(),
                      f->UpgradeAssistantSpeedButton.Get(), f->UpgradeAssistantCapacityButton.Get()})
        EXPECT_FALSE(PanelWorld::Shown(b)) << b->gameObject().name();
    EXPECT_FALSE(f->PlayerCapacityConfig || f->ChargeSpeedConfig || f->AssistantSpeedConfig || f->AssistantCapacityConfig);
    EXPECT_FALSE(f->Tab2Pointer->ActiveSelf());
}

TEST(BackKey, WithoutAHostItClosesTheTopmostPanelAndInsideOneItIsTheHostsToDecide) {
    for (bool inHost : {false, true}) {
        PanelWorld w;
        // Takes away the host that PanelWorld has just put in place, which leaves the game to
        // handle the key itself.
        if (!inHost) MyAndroid::SetHost(nullptr);
        w.engine.PersistentScene().CreateGameObject("Game Entry")->AddComponent<ForAndroid>();
        auto id = w.forms->OpenUIForm(1);
        ASSERT_TRUE(id);
        // Gives the panel time to finish opening before the key is pressed; the second wait does
        // the same for closing.
        w.Step(30);
        ASSERT_TRUE(w.forms->HasUIForm(*id));
        ForAndroid::PressBackKey();
        w.Step(30);
        // The expected result equals inHost: the panel stays open when a host is there to decide
        // and is gone when there is none.
        EXPECT_EQ(w.forms->HasUIForm(*id), inHost) << (inHost ? "inside a host" : "no host");
        EXPECT_TRUE(test::HostCalled("xxBackPressed()"));  // passed on either way
    }
}

TEST(PanelItemLine, SaysWhatItDoesNowAndNextOrThatItIsDone) {
    // Stands in for the table of texts. A key it does not know gets a text without marks, which is
    // how the "Till" cases test an item that has no values.
    const auto lookup = [](const std::string& key) -> std::string {
        if (key == "UI.Upgrade.Hired") return "Hired";
        if (key == "UI.Upgrade.Max") return "{0} (max)";
        if (key == "Interval") return "Every {0}s > {1}s";
        if (key == "Plain") return "Level {0}";
        if (key == "Carry") return "Carry {0} > {1}";
        if (key == "Twice") return "{0}/{0} > {1}/{1}";
        return "Works the till";
    };
    struct Case {
        std::string key, current;
        std::optional<std::string> next;
        bool hired;
        std::string shown;
    };
    // At the top tier the part of the text before the arrow is kept and put into the "(max)" text:
    // "Every {0}s > {1}s" with 1 becomes "Every 1s" and then "Every 1s (max)". A text without an
    // arrow is kept whole.
    for (const Case& c : {Case{"Carry", "6", "10", false, "Carry 6 > 10"}, Case{"Carry", "14", std::nullopt, false, "Carry 14 (max)"},
                          // at the top an item keeps its words and unit
                          Case{"Interval", "1", std::nullopt, false, "Every 1s (max)"},
                          Case{"Twice", "3", std::nullopt, false, "3/3 (max)"}, Case{"Plain", "4", std::nullopt, false, "Level 4 (max)"},
                          Case{"Till", "", "", false, "Works the till"}, Case{"Till", "", "", true, "Hired"},
                          // hired wins over a value left to buy
                          Case{"Carry", "6", "10", true, "Hired"},
                          // every mark is filled, and a value holding a mark is not filled again
                          Case{"Twice", "1", "2", false, "1/1 > 2/2"}, Case{"Carry", "{1}", "3", false, "Carry {1} > 3"}}) {
        EXPECT_EQ(PanelItem::Line(lookup, c.key, c.current, c.next, c.hired), c.shown) << c.key << " " << c.current;
    }
}

TEST(UpgradePanel, EveryItemSaysWhatItDoesAndWhenItIsDone) {
    PanelWorld w;
    // Pays for the cashier exactly, so the hire further down goes through without a video.
    w.SetMoney(300);
    w.settings->SetInt(Constant::Setting::MaxCapacity, 14);  // the last capacity tier
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    struct Line {
        Button* button;
        std::string shown;
    };
    auto check = [&](std::initializer_list<Line> lines) {
        for (const Line& l : lines) EXPECT_EQ(PanelWorld::Info(l.button), l.shown) << l.button->gameObject().name();
    };
    // Values are written without trailing zeros, as in 2.5 and 0.35, and the capacity line shows
    // the tier saved above and not the starting 6.
    check({{f->CashierButton.Get(), "Works the till"},
           {f->Assistant1Button.Get(), "Stocks shelves"},
           {f->Assistant4VideoButton.Get(), "Stocks shelves"},
           {f->UpgradeCapacityButton.Get(), "Carry 14 (max)"},
           {f->UpgradeChargeSpeedButton.Get(), "Pick-up 0.5s > 0.35s"},
           {f->UpgradeAssistantSpeedButton.Get(), "Speed 2.5 > 3.5"},
           {f->UpgradeAssistantCapacityButton.Get(), "Carry 3 > 5"}});
    f->CashierButton->Click();
    ASSERT_TRUE(w.game->IsUnlocked(20));
    // The cashier's button is hidden by now, yet its card still carries the line, which has
    // changed to say so. The other cards are untouched.
    check({{f->CashierButton.Get(), "Hired"}, {f->Assistant1Button.Get(), "Stocks shelves"}});
}

TEST(UpgradePanel, ATooDearCashierShakesAndGrantsNothing) {
    PanelWorld w;
    w.SetMoney(299);
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    Button* cashier = f->CashierButton.Get();
    // Measured before the first press; later positions are compared with this one.
    const float rest = PanelWorld::X(cashier);
    cashier->Click();
    w.Step(5);
    EXPECT_NE(PanelWorld::X(cashier), rest) << "the cashier should shake";
    // Pressed again mid-shake: the shake starts over from rest, never drifting.
    cashier->Click();
    // Long enough for the shake to end. Had the second press taken the shifted position as its
    // rest, the button would now settle beside the old place.
    w.Step(60);
    EXPECT_FLOAT_EQ(PanelWorld::X(cashier), rest);
    EXPECT_EQ(w.player->Money, 299);
    EXPECT_FALSE(w.game->IsUnlocked(20));
    EXPECT_EQ(w.game->Cashier.Get(), nullptr);
    // Greyed, and no video mark: the cashier has none to give.
    EXPECT_TRUE(PanelItem::ShownTooDear(cashier));
    EXPECT_FALSE(PanelWorld::Marked(cashier));
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));

    // An item that offers a video does not shake; it asks for the video.
    w.SetMoney(0);
    f->InitData();
    const float assistantRest = PanelWorld::X(f->Assistant1Button.Get());
    f->Assistant1Button->Click();
    w.Step(5);
    // Sampled after the same five frames at which the cashier had moved, so a shake would be
    // caught here.
    EXPECT_FLOAT_EQ(PanelWorld::X(f->Assistant1Button.Get()), assistantRest);
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));
}

TEST(UpgradePanel, TheOpenTabShowsSelectedAndItsBadgeClears) {
    PanelWorld w;
    w.SetMoney(120);  // pays the capacity item on the second tab
    UpgradeForm* f = w.Open();
    ASSERT_NE(f, nullptr);
    auto colour = [](Button* tab) { return tab->gameObject().GetComponent<Image>()->Color; };
    EXPECT_TRUE(f->Tab2Pointer->ActiveSelf());
    EXPECT_NE(colour(f->Tab1Button.Get()), colour(f->Tab2Button.Get()));
    // The panel opens on the first tab in a new world, so this tab's colour serves as the selected
    // one for the checks below.
    const Color selected = colour(f->Tab1Button.Get());
    f->Tab2Button->Click();
    EXPECT_EQ(colour(f->Tab2Button.Get()), selected);
    EXPECT_NE(colour(f->Tab1Button.Get()), selected);
    EXPECT_FALSE(f->Tab2Pointer->ActiveSelf()) << "the badge stays on the open tab";
    f->InitData();  // a rebuild while the tab is open keeps it clear
    EXPECT_FALSE(f->Tab2Pointer->ActiveSelf());
    f->Tab1Button->Click();
    // Nothing was bought, so 120 still pays the capacity item at 100 and the badge returns once
    // its tab is closed.
    EXPECT_TRUE(f->Tab2Pointer->ActiveSelf());
    EXPECT_EQ(colour(f->Tab1Button.Get()), selected);
}
