/*
 * Checks what the store world makes of a fixture scene and of saved settings. Most tests follow
 * one path: create a TestWorld, write saved keys into its settings, call Start to load the scene,
 * then read the game's components. The keys must be written before Start, because the restored
 * state is checked straight after loading. Many keys end in the level number, so a changed level
 * needs changed keys as well. Tests of saving go the other way: they change the store, run frames
 * with Step and read the settings back.
 */
#include <gtest/gtest.h>

#include "game/store/CashierComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "game/characters/EntityExtension.h"
#include "game/characters/CustomerManager.h"
#include "support/TestWorld.h"
#include "game/world/AutoSaveComponent.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using sk::test::StoreScene;
using sk::test::StoreLayout;
using sk::test::TestWorld;

namespace {
// The layout becomes text first, so the scene goes through the loader's own parsing. The game is
// then read from the global GameEntry, not from the world.
ShoppingGame* Start(TestWorld& w, const StoreLayout& layout) {
    w.LoadScene(StoreScene(layout).dump());
    return GameEntry::ShoppingGame;
}
// Takes the position in the list, not the shelf's id: in the default layout index 1 is the shelf
// with id 2.
ShelfComponent* Shelf(ShoppingGame* g, size_t i) { return g->Shelfs.at(i).Get(); }
}  // namespace

TEST(StoreWorld, FirstStartWithoutSavedKeys) {
    TestWorld w;
    ShoppingGame* g = Start(w, {});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(w.settings->GetInt(Constant::Setting::CurrentLevel), 1);
    ASSERT_NE(g->MainCharacter, nullptr);
    EXPECT_EQ(g->MainCharacter->Money, 0);
    EXPECT_TRUE(g->UpgradeItems.empty());
    EXPECT_FLOAT_EQ(g->MainCharacter->ChargeSpeed, 0.5f);   // the largest interval
    EXPECT_EQ(g->MainCharacter->MaxCapacity, 6);            // the smallest capacity
    // Function 1 is open because its price is 0; function 2 costs 100 and stays out of the list.
    EXPECT_EQ(g->UnlockedFunctions, (std::vector<int32_t>{1}));
    // The free first shelf is full; the locked one hidden behind its zone with a price label.
    EXPECT_EQ(Shelf(g, 0)->GoodsCount(), 6);
    EXPECT_FALSE(Shelf(g, 1)->gameObject().ActiveSelf());
    GameObject* zone = w.engine.Find("Unlock_Shelf_2");
    ASSERT_TRUE(zone && zone->ActiveSelf());
    EXPECT_EQ(zone->GetComponent<UnlockFunctionComponent>()->Price, 100);
    EXPECT_EQ(zone->transform().Find("PriceLabel")->gameObject().GetComponent<TextMesh>()->Text,
              std::string("100") + Constant::GameData::DollarLabelText);
    EXPECT_FALSE(w.engine.Find("Unlock_Shelf_1")->ActiveSelf());
    // A trigger zone's box is raised to height 5.
    EXPECT_FLOAT_EQ(zone->GetComponent<BoxCollider>()->Size.y, 5.0f);
    EXPECT_NE(g->GetComponent<AutoSaveComponent>(), nullptr);
    EXPECT_NE(g->Storage.Get(), nullptr);
    EXPECT_FLOAT_EQ(g->Storage->ProgressbarRenderer->GetFloat("_Angle"), 361.0f);
    // These three match the fixture's zero-price entries: speed 2, capacity 2 and tips 20. Speed
    // and tips stand second in their lists, so the first entry is not simply taken.
    EXPECT_FLOAT_EQ(g->CustomerSpeed, 2.0f);
    EXPECT_EQ(g->CustomerCapacity, 2);
    EXPECT_EQ(g->VipTips, 20);
    EXPECT_EQ(g->ExtraMoney, 0);
}

TEST(StoreWorld, SavedMoneyAndUpgradesAreRestored) {
    TestWorld w;
    w.settings->SetString(Constant::Setting::UserMoney, "1234");
    w.settings->SetFloat(Constant::Setting::ChargeSpeed, 0.25f);
    w.settings->SetInt(Constant::Setting::MaxCapacity, 14);
    // The customer speed key has no level number, while the other three end in 1 for level 1.
    w.settings->SetJson("Setting.UpgradeItem1", {{"Setting.CustomerSpeed", {{"Value", 3.5}}},
                                                 {"Setting.CustomerCapacity1", {{"Value", 3.9}}},
                                                 {"Setting.VipPopularity1", {{"Value", 2.0}}},
                                                 {"Setting.ExtraMoney1", {{"Value", 5.0}}}});
    w.settings->SetJson("Setting.UnlockedFunctions1", {2});
    ShoppingGame* g = Start(w, {});
    EXPECT_EQ(g->MainCharacter->Money, 1234);
    EXPECT_EQ(g->MainCharacter->TempMoney, 1234);
    EXPECT_FLOAT_EQ(g->MainCharacter->ChargeSpeed, 0.25f);
    EXPECT_EQ(g->MainCharacter->MaxCapacity, 14);
    EXPECT_FLOAT_EQ(g->CustomerSpeed, 3.5f);
    // The saved 3.9 becomes 3: the fraction is cut off, not rounded.
    EXPECT_EQ(g->CustomerCapacity, 3);
    EXPECT_EQ(g->CustomerManager->VipCount, 2);
    EXPECT_EQ(g->ExtraMoney, 5);
    // Saved unlocks come first, then the free ones.
    EXPECT_EQ(g->UnlockedFunctions, (std::vector<int32_t>{2, 1}));
    // Function 2 is in the save, so its shelf is shown and its zone hidden although its price is
    // 100.
    EXPECT_TRUE(Shelf(g, 1)->gameObject().ActiveSelf());
    EXPECT_FALSE(w.engine.Find("Unlock_Shelf_2")->ActiveSelf());
}

TEST(StoreWorld, ShelfCountsAndDeskMoneyFromTheSave) {
    // The rows fit one step of the index for each full 20 of desk money: 45 gives 2, 300 gives 15
    // and 19 gives 0. The shown pieces stop at the ten that exist, so 300 shows 10 while the index
    // stays 15. Level 2 is used because level 1 fills its first shelf whatever the save says.
    struct Case {
        int level, savedGoods, deskMoney, pieces;
        int expectGoods, expectShown, expectIndex;
    } cases[] = {
        {2, 9, 45, 10, 6, 2, 2},    // more than the shelf holds: all six, no more
        {2, 3, 300, 10, 3, 10, 15}, // the index is not capped by the pieces
        {2, 0, 19, 10, 0, 0, 0},
    };
    for (auto& c : cases) {
        TestWorld w;
        // Desk money shares the list with the shelves, stored under the negative level number: -2
        // at level 2.
        nlohmann::json saved = nlohmann::json::array({{{"Id", 1}, {"Capacity", c.savedGoods}}, {{"Id", -c.level}, {"Capacity", c.deskMoney}}});
        w.settings->SetJson("Setting.ShelfData" + std::to_string(c.level), saved);
        StoreLayout layout;
        layout.level = c.level;
        layout.deskPieces = c.pieces;
        ShoppingGame* g = Start(w, layout);
        EXPECT_EQ(Shelf(g, 0)->GoodsCount(), c.expectGoods) << c.savedGoods;
        EXPECT_EQ(Shelf(g, 1)->GoodsCount(), 0);  // no saved entry: empty
        EXPECT_EQ(g->Checkstand->Money, c.deskMoney);
        int shown = 0;
        // Each active piece adds one, as true counts as 1.
        for (auto& ch : g->MoneyPileOnDesk->Children()) shown += ch->ActiveSelf();
        EXPECT_EQ(shown, c.expectShown) << c.deskMoney;
        EXPECT_EQ(g->MoneyPileOnDesk->GetComponent<MoneyPileComponent>()->MoneyIndex, c.expectIndex);
    }
}

TEST(StoreWorld, FirstShelfOfLevelsOneAndFiveAlwaysFull) {
    // Level 2 is the counterexample: it keeps the saved 2 goods, while levels 1 and 5 ignore them
    // and fill all 6 slots.
    for (int level : {1, 2, 5}) {
        TestWorld w;
        w.settings->SetJson("Setting.ShelfData" + std::to_string(level), nlohmann::json::array({{{"Id", 1}, {"Capacity", 2}}}));
        StoreLayout layout;
        layout.level = level;
        ShoppingGame* g = Start(w, layout);
        EXPECT_EQ(Shelf(g, 0)->GoodsCount(), level == 2 ? 2 : 6) << level;
    }
}

TEST(StoreWorld, AssistantIdsAndPool) {
    TestWorld w;
    StoreLayout layout;
    layout.level = 3;
    // Both entries are assistants, which accounts for the two pool ids already taken below. The
    // ids 300001 and 300002 fit level * 100000 + 1 and + 2 at level 3.
    w.settings->SetJson("Setting.UnlockedFunctions3", {21, 300001});
    ShoppingGame* g = Start(w, layout);
    EXPECT_EQ(g->Assistant4Id, 300001);
    EXPECT_EQ(g->Assistant5Id, 300002);
    // The pool holds -1 to -20 at the first level start; two are taken now.
    ASSERT_EQ(Constant::GameData::AssistantIdList.size(), 20u);
    EXPECT_EQ(Constant::GameData::AssistantIdList.front().first, -1);
    EXPECT_EQ(Constant::GameData::AssistantIdList.back().first, -20);
    // Asking for the id does not use it up: the final count of twenty needs -3 as well.
    EXPECT_EQ(Constant::GameData::GetAssistantId(), -3);
    w.Step(1);
    auto shown = w.entities->GetAllLoadedEntities();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->EntityGroupName(), "Assistant");
    // The x of the fixture's Spawn object, which the scene names as the birth position.
    EXPECT_NEAR(shown[0]->transform().Position().x, 5, 1e-5);
    // Every further show takes a fresh id until all twenty are in use.
    for (int i = 0; i < 25; ++i) g->LoadAssistant(21);
    EXPECT_EQ(Constant::GameData::GetAssistantId(), 0);
    w.Step(1);
    EXPECT_EQ(w.entities->GetAllLoadedEntities().size(), 20u);
}

TEST(StoreWorld, AssistantTypeByLevel) {
    // Only the first pair names its type; the compiler takes that type for the rest. Levels 3 and
    // 7 share an entity type, so it cannot be worked out as one per level.
    for (auto [level, type] : {std::pair{1, 10005}, {3, 10012}, {7, 10012}, {4, 10019}}) {
        TestWorld w;
        StoreLayout layout;
        layout.level = level;
        Start(w, layout);
        // A static call without a level argument, so the answer depends on the level Start has
        // just loaded.
        EXPECT_EQ(AssistantData::EntityTypeId(), type) << level;
    }
}

TEST(StoreWorld, VendingMachinesShareCapacityButNotSpeed) {
    TestWorld w;
    StoreLayout layout;
    layout.level = 2;
    layout.vendingMachines = 2;
    // The speed key ends in 31, the function id of the second machine (30 + 1), so it reaches that
    // machine alone. The one capacity key reaches both.
    w.settings->SetJson("Setting.UpgradeItem2", {{"Setting.vendingMachineCapacity2-2", {{"Value", 100}}},
                                                 {"Setting.vendingMachineSpeed2-31", {{"Value", 2}}}});
    Start(w, layout);
    auto* m1 = w.engine.Find("Machine_1")->GetComponent<VendingMachineComponent>();
    auto* m2 = w.engine.Find("Machine_2")->GetComponent<VendingMachineComponent>();
    EXPECT_EQ(m1->Capacity, 100);
    EXPECT_EQ(m2->Capacity, 100);
    EXPECT_FLOAT_EQ(m1->Speed, 3);  // no saved speed of its own: the largest interval
    EXPECT_FLOAT_EQ(m2->Speed, 2);
    auto* zone = w.engine.Find("Machine_2")->GetComponent<OpenUIComponent>();
    EXPECT_EQ(zone->FormId, 7);
    EXPECT_EQ(zone->FunctionId, 31);
}

TEST(StoreWorld, CashierFreeOrHired) {
    // The tuples hold price, hired and present: a free cashier needs no saved unlock, one priced
    // at 300 is there only when function 20 is in the save.
    for (auto [price, hired, present] : {std::tuple{0, false, true}, {300, false, false}, {300, true, true}}) {
        TestWorld w;
        StoreLayout layout;
        layout.cashierPrice = price;
        if (hired) w.settings->SetJson("Setting.UnlockedFunctions1", {20});
        ShoppingGame* g = Start(w, layout);
        EXPECT_EQ(w.engine.Find("Cashier")->ActiveSelf(), present);
        EXPECT_EQ(g->Checkstand->CashierTakeon, present);
        EXPECT_EQ(g->Cashier.Get() != nullptr, present);
    }
}

TEST(StoreWorld, MissingFixturesWarnAndTheLevelStillRuns) {
    TestWorld w;
    StoreLayout layout;
    layout.storage = false;
    layout.checkstand = false;
    layout.shelves = {};
    ShoppingGame* g = Start(w, layout);
    ASSERT_NE(g, nullptr);
    // The warnings name, in order, the missing storage, shelf and till settings.
    for (const char* text : {"缺少仓库触发区域配置", "缺少展台配置", "缺少收银台触发区域配置"})
        EXPECT_TRUE(w.log.HasWarning(text)) << text;
    // 400 frames go past the periodic save at tick 300.
    w.Step(400);  // the autosave runs without a checkstand
    auto saved = w.settings->GetJson("Setting.ShelfData1");
    ASSERT_TRUE(saved);
    // With no shelves and no desk there is nothing to list, but the key is still written, holding
    // an empty array.
    EXPECT_EQ(*saved, nlohmann::json::array());
}

TEST(StoreWorld, UnlockFunctionRecordsSavesAndFillsTheShelf) {
    TestWorld w;
    ShoppingGame* g = Start(w, {});
    // One call both appends to the list in memory and writes it to the settings, with no frame run
    // in between.
    g->UnlockFunction(2);
    EXPECT_EQ(g->UnlockedFunctions, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(*w.settings->GetJson("Setting.UnlockedFunctions1"), nlohmann::json({1, 2}));
    Shelf(g, 1)->gameObject().SetActive(true);  // the zone shows the shelf
    EXPECT_EQ(Shelf(g, 1)->GoodsCount(), 6);
    g->UnlockFunction(2);  // again: unchanged, saved again
    g->UnlockFunction(100001);  // an assistant id: recorded only
    // The repeated 2 adds no duplicate, and the new id goes at the end.
    EXPECT_EQ(g->UnlockedFunctions, (std::vector<int32_t>{1, 2, 100001}));
}

TEST(StoreWorld, AutoSaveWritesShelvesAndDesk) {
    TestWorld w;
    StoreLayout layout;
    layout.level = 2;
    // Both shelves are free, and at level 2 neither is filled without a save, so the counts start
    // from 0.
    layout.shelves = {{11, 4, 0}, {12, 4, 0}};
    ShoppingGame* g = Start(w, layout);
    auto* save = g->GetComponent<AutoSaveComponent>();
    w.Step(1);
    EXPECT_FALSE(w.settings->HasSetting("Setting.ShelfData2")) << "nothing changed yet";
    // Desk money is saved in the frame it changes, with the shelves as they stand ...
    g->Checkstand->Money = 45;
    w.Step(1);
    auto saved = w.settings->GetJson("Setting.ShelfData2");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, nlohmann::json::parse(R"([{"Id":11,"Capacity":0},{"Id":12,"Capacity":0},{"Id":-2,"Capacity":45}])"));
    // ... while shelf goods wait for the next periodic save.
    for (int i = 0; i < 3; ++i) Shelf(g, 0)->GoodsList[static_cast<size_t>(i)]->SetActive(true);
    // Two frames have run so far, so this reaches tick 299, one short of the periodic save, and
    // the file still says 0. The single step after it reaches 300 and writes the 3 goods.
    w.Step(297);
    EXPECT_EQ((*w.settings->GetJson("Setting.ShelfData2"))[0]["Capacity"], 0);
    w.Step(1);
    saved = w.settings->GetJson("Setting.ShelfData2");
    EXPECT_EQ(*saved, nlohmann::json::parse(R"([{"Id":11,"Capacity":3},{"Id":12,"Capacity":0},{"Id":-2,"Capacity":45}])"));
    EXPECT_EQ(save->Tick(), 300);
    // A place under a hidden parent counts as empty.
    Shelf(g, 0)->GoodsList[0]->parent()->SetActive(false);
    // Called directly, the save does not wait for the next period.
    save->SaveUserData();
    EXPECT_EQ((*w.settings->GetJson("Setting.ShelfData2"))[0]["Capacity"], 0);
    // Nothing changed since the last write: the save is left as it is; but a
    // save that lost the key (a reset) gets it back with the next save.
    const auto written = *w.settings->GetJson("Setting.ShelfData2");
    // Runs on to tick 600, the next periodic save.
    w.Step(300);
    EXPECT_EQ(*w.settings->GetJson("Setting.ShelfData2"), written);
    w.settings->RemoveSetting("Setting.ShelfData2");
    save->SaveUserData();
    ASSERT_TRUE(w.settings->GetJson("Setting.ShelfData2")) << "an unchanged store was taken for the save's content";
    EXPECT_EQ(*w.settings->GetJson("Setting.ShelfData2"), written);
}

TEST(StoreWorld, ShowHelpersCheckRecordAndTable) {
    TestWorld w;
    // A null record gives a warning, and the test goes on.
    EntityExtension::ShowCustomer(w.entities.get(), nullptr);
    EXPECT_TRUE(w.log.HasWarning("Data is invalid."));
    // Type 4242 is not in the data table, so nothing is shown, yet the serial id made for it is
    // spent: the next one is -2.
    EntityExtension::ShowCustomer(w.entities.get(), std::make_shared<CustomerData>(EntityExtension::GenerateSerialId(nullptr), 4242));
    EXPECT_TRUE(w.log.HasWarning("Can not load entity id '4242' from data table."));
    EXPECT_EQ(EntityExtension::GenerateSerialId(nullptr), -2);
    // The id is set by hand, outside the pool's -1 to -20 and the serial ids used above.
    auto d = std::make_shared<AssistantData>(-99, 10005);
    EntityExtension::ShowAssistant(w.entities.get(), d);
    EntityExtension::ShowAssistant(w.entities.get(), d);  // already shown: nothing
    w.Step(1);
    EXPECT_TRUE(w.entities->HasEntity(-99));
    // Just the assistant: the two failed customer calls and the repeated show added no entity.
    EXPECT_EQ(w.entities->GetAllLoadedEntities().size(), 1u);
}
