// The checkstand desk, the hired cashier and the money piles the player
// collects: the desk pile, a vending machine's pile and single pickups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/store/CashierAnimationController.h"
#include "game/store/CashierComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/ParticleManager.h"
#include "game/store/VendingMachineComponent.h"
#include "game/services/GameEntry.h"
#include "engine/scene3d/Animator.h"
#include "support/TestWorld.h"
#include "game/services/Extensions.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::Named;
using sk::test::StoreScene;
using sk::test::StoreLayout;
using sk::test::TestWorld;

namespace {

constexpr float kStep = 0.02f;  // one frame = one physics step

// Hands back a reference into `scene` itself, so whatever a test writes through it becomes part of
// the JSON that Load turns into text. Edits made after Load no longer reach the running world.
json& StoreChild(json& scene, const std::string& name) { return Named(Named(scene["objects"], "Store")["children"], name); }
// With the default size the box reaches 1 m to each side of its object. The desk and its pile are
// 4 m apart, so a player of radius 0.4 standing in the middle of one stays clear of the other.
json Trigger(float size = 2) {
    return {{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {size, 5, size}}};
}

// A store scene as a designer lays it out: the fixtures spread over the floor
// (8 m apart), trigger volumes on the desk and its pile, and a player with a
// solid capsule standing far away.
json LaidOut(const StoreLayout& layout) {
    json scene = StoreScene(layout);
    auto& store = Named(scene["objects"], "Store")["children"];
    // Only fixtures without a position are moved, so one that the layout has placed keeps its
    // spot. The index picks the place: the third fixture, index 2, lands at x = 16, z = 20.
    for (size_t i = 0; i < store.size(); ++i)
        if (!store[i].contains("position")) store[i]["position"] = {8.0 * static_cast<double>(i), 0, 20};
    if (layout.checkstand) {
        json& desk = StoreChild(scene, "Checkstand");
        // This replaces the whole component list, so the JSON names no CheckstandComponent for the
        // desk. It is attached while the scene loads, and tests reach it through
        // `game->Checkstand`.
        desk["components"] = json::array({Trigger()});
        json& pile = Named(desk["children"], "Desk");
        // An offset from the desk, since the pile is its child. It lets a test stand the player at
        // the till without collecting the money, and on the money without working the till.
        pile["position"] = {0, 0, 4};
        pile["components"] = json::array({Trigger()});
    }
    json& player = Named(scene["objects"], "Player");
    player["position"] = {-50, 0, -50};
    // The centre is 1 m up and the height 2 m, so the capsule stands on the ground with the
    // figure's position at its feet. The trigger volumes notice the player through this collider.
    player["components"].push_back({{"type", "CapsuleCollider"}, {"Radius", 0.4}, {"Height", 2}, {"Center", {0, 1, 0}}});
    return scene;
}

// Not a gtest fixture: each test, and each case inside one, makes its own. That way saved settings
// can be written to `w.settings` before Load, and nothing carries over to the next case. `game`
// and `player` are null until Load has run.
struct Store {
    TestWorld w;
    ShoppingGame* game = nullptr;
    GameObject* player = nullptr;

    void Load(const json& scene) {
        w.LoadScene(scene.dump());
        game = GameEntry::ShoppingGame;
        player = w.engine.Find("Player");
        w.Step(1, kStep);
    }
    // Sets the position at once, without walking there. Trigger volumes notice the change in a
    // physics step, so a test has to step the world before it looks for an effect.
    void StandOn(const GameObject* go) { player->transform().SetPosition(go->transform().Position()); }
    void Leave() { player->transform().SetPosition({-50, 0, -50}); }
    CharacterComponent& Purse() { return *game->MainCharacter; }
    // Not the purse: this is the gain still waiting to be shown on the HUD. The character has a
    // TempMoney of its own, which is the balance, and collecting a pile has to raise both.
    int64_t Pending() { return GameEntry::ParticleManager->TempMoney; }
    GameObject* Desk() { return game->MoneyPileOnDesk.Get(); }
    MoneyPileComponent* DeskPile() { return Desk()->GetComponent<MoneyPileComponent>(); }
    int ShownModels(const GameObject* pile) {
        int n = 0;
        // Reads each model's own switch only, so a model under a hidden pile would still count as
        // shown.
        for (auto& m : pile->Children()) n += m->ActiveSelf() ? 1 : 0;
        return n;
    }
    // Keeps three records in step: the visible model, the index of the next one to show and the
    // amount in the desk. Three bundles of 20 give three models, index 3 and 60 in money. The
    // index picks the child, so a test must not ask for more bundles than the pile has models
    // left.
    void PutOnDesk(int bundles) {
        for (int i = 0; i < bundles; ++i) {
            Desk()->Children()[static_cast<size_t>(DeskPile()->MoneyIndex)]->SetActive(true);
            ++DeskPile()->MoneyIndex;
            game->Checkstand->Money += game->SingleMoneyPileAmount;
        }
    }
};

}  // namespace

TEST(Checkstand, DeskKnowsWhenThePlayerStandsAtIt) {
    Store s;
    json scene = LaidOut({});
    // A customer-like solid figure walking through the desk changes nothing.
    scene["objects"].push_back({{"name", "Customer_1"},
                                {"position", {-50, 0, 50}},
                                {"components", {{{"type", "CapsuleCollider"}, {"Radius", 0.4}, {"Height", 2}}}}});
    s.Load(scene);
    CheckstandComponent* desk = s.game->Checkstand.Get();
    ASSERT_NE(desk, nullptr);
    GameObject* customer = s.w.engine.Find("Customer_1");

    customer->transform().SetPosition(desk->transform().Position());
    // Three steps cover both the entering and the staying of the customer, so a flag set by either
    // contact would show here.
    s.w.Step(3, kStep);
    EXPECT_FALSE(desk->PlayerTakeon);

    s.StandOn(&desk->gameObject());
    s.w.Step(1, kStep);
    EXPECT_TRUE(desk->PlayerTakeon);
    s.w.Step(10, kStep);
    EXPECT_TRUE(desk->PlayerTakeon);

    s.Leave();
    s.w.Step(1, kStep);
    EXPECT_FALSE(desk->PlayerTakeon);
    EXPECT_FALSE(desk->CashierTakeon);  // no cashier hired
}

TEST(Checkstand, SavedDeskMoneyComesBackAsModels) {
    struct Case {
        int saved;
        int pieces;
        int shown;
        int index;
    };
    // A bundle is worth 20. 130 makes six whole bundles and 19 makes none; the rest stays in Money
    // without a model. 500 is 25 bundles on a pile of 10 models: all 10 are shown, yet the index
    // is 25, so it can run past the last model.
    for (const Case& c : {Case{130, 10, 6, 6}, Case{19, 10, 0, 0}, Case{500, 10, 10, 25}}) {
        SCOPED_TRACE(c.saved);
        Store s;
        // The desk's money is saved among the shelf data, as the entry with Id -1 and the amount
        // in its Capacity. It has to be there before Load.
        s.w.settings->SetJson("Setting.ShelfData1", json::array({{{"Id", -1}, {"Capacity", c.saved}}}));
        StoreLayout layout;
        layout.deskPieces = c.pieces;
        s.Load(LaidOut(layout));
        EXPECT_EQ(s.game->Checkstand->Money, c.saved);
        EXPECT_EQ(s.ShownModels(s.Desk()), c.shown);
        EXPECT_EQ(s.DeskPile()->MoneyIndex, c.index);
    }
}

TEST(Checkstand, ResetMoneyEmptiesTheDesk) {
    Store s;
    s.Load(LaidOut({}));
    s.PutOnDesk(4);
    s.game->Checkstand->ResetMoney();
    EXPECT_EQ(s.game->Checkstand->Money, 0);
    EXPECT_EQ(s.ShownModels(s.Desk()), 0);
}

TEST(MoneyPile, PlayerCollectsTheDeskPile) {
    Store s;
    s.Load(LaidOut({}));
    s.PutOnDesk(3);  // 60 on the desk
    ASSERT_EQ(s.game->Checkstand->Money, 60);

    // The first step inside the trigger is an enter, and later ones are stays. The money is taken
    // on a stay, which is why a bundle paid under the player's feet is collected too, without
    // leaving and coming back.
    s.StandOn(s.Desk());
    s.w.Step(1, kStep);  // enter
    EXPECT_EQ(s.Purse().TempMoney, 0) << "entering alone collects nothing";
    s.w.Step(1, kStep);  // first stay
    EXPECT_EQ(s.Purse().TempMoney, 60);
    EXPECT_EQ(s.Pending(), 60);
    EXPECT_EQ(s.game->Checkstand->Money, 0);
    EXPECT_EQ(s.ShownModels(s.Desk()), 0);
    EXPECT_EQ(s.DeskPile()->MoneyIndex, 0);

    // Later steps on an empty desk add nothing.
    s.w.Step(10, kStep);
    EXPECT_EQ(s.Purse().TempMoney, 60);
    // The purse on screen has counted up one second after the collection.
    s.w.Step(50, kStep);
    // Sixty steps, 1.2 s, have passed since the collection. TempMoney held the full 60 at once,
    // while Money is the value that counts up to it.
    EXPECT_EQ(s.Purse().Money, 60);

    // Money paid while the player stands there is collected on the next step.
    s.PutOnDesk(2);
    s.w.Step(1, kStep);
    EXPECT_EQ(s.Purse().TempMoney, 100);
    EXPECT_EQ(s.game->Checkstand->Money, 0);
    EXPECT_EQ(s.DeskPile()->MoneyIndex, 0);
}

TEST(MoneyPile, PlayerEmptiesAVendingMachine) {
    Store s;
    s.w.settings->SetJson("Setting.UnlockedFunctions1", {30});
    StoreLayout layout;
    layout.vendingMachines = 1;
    json scene = LaidOut(layout);
    json& machine = StoreChild(scene, "Machine_1");
    json& pile = Named(machine["children"], "Pile");
    pile["position"] = {0, 0, 4};
    pile["components"] = json::array({Trigger()});
    s.Load(scene);
    auto* vm = s.w.engine.Find("Machine_1")->GetComponent<VendingMachineComponent>();
    ASSERT_NE(vm, nullptr);
    GameObject* pileObj = vm->MoneyPile.Get();
    vm->Speed = 1000;  // no earning of its own during the test
    // The amount, the index and the shown models are all set away from their empty values, so the
    // checks below pass only if the collection clears each of them.
    vm->Money = 30;
    vm->MoneyModelIndex = 2;
    for (auto& m : pileObj->Children()) m->SetActive(true);

    s.StandOn(pileObj);
    s.w.Step(2, kStep);
    EXPECT_EQ(s.Purse().TempMoney, 30);
    EXPECT_EQ(s.Pending(), 30);
    EXPECT_EQ(vm->Money, 0);
    EXPECT_EQ(vm->MoneyModelIndex, 0);
    EXPECT_EQ(s.ShownModels(pileObj), 0);
    EXPECT_EQ(pileObj->GetComponent<MoneyPileComponent>()->MoneyIndex, 0);

    // An empty machine pays nothing.
    s.w.Step(5, kStep);
    EXPECT_EQ(s.Purse().TempMoney, 30);
    EXPECT_EQ(s.Pending(), 30);
}

TEST(MoneyPile, SinglePickupIsCollectedOnceAndForAll) {
    json pickup = {{"name", "Pickup"},
                   {"position", {-20, 0, 0}},
                   {"components", {Trigger(), {{"type", "MoneyPileComponent"}, {"Money", 25}, {"Id", 77}}}},
                   {"children", {{{"name", "Note"}}}}};
    {
        Store s;
        json scene = LaidOut({});
        scene["objects"].push_back(pickup);
        s.Load(scene);
        GameObject* p = s.w.engine.Find("Pickup");
        ASSERT_TRUE(p->ActiveSelf());
        s.StandOn(p);
        s.w.Step(2, kStep);
        EXPECT_EQ(s.Purse().TempMoney, 25);
        EXPECT_EQ(s.Pending(), 25);
        EXPECT_FALSE(p->ActiveSelf());
        // The pickup's Id goes into the same saved list as the unlocked functions, and that is how
        // a taken pickup is remembered. The second half writes the list by hand, because its new
        // world shares no settings with this one.
        EXPECT_TRUE(s.game->IsUnlocked(77));
        EXPECT_EQ(s.w.settings->GetObject<std::vector<int32_t>>("Setting.UnlockedFunctions1", {}),
                  (std::vector<int32_t>{1, 77}));
        s.w.Step(5, kStep);
        EXPECT_EQ(s.Purse().TempMoney, 25) << "a hidden pickup pays once";
    }
    {
        // Loaded again with the pickup recorded: it stays gone.
        Store s;
        s.w.settings->SetJson("Setting.UnlockedFunctions1", {77});
        json scene = LaidOut({});
        scene["objects"].push_back(pickup);
        s.Load(scene);
        EXPECT_FALSE(s.w.engine.Find("Pickup")->ActiveSelf());
    }
}

TEST(MoneyPile, IconsFlyOnlyFromTheFirstFiftyOneModels) {
    struct Case {
        int shown;
        std::vector<int> hidden;
        size_t icons;
        std::string last;
    };
    // The limit is on position, not on the number shown: M0 to M50 are looked at, and the active
    // ones among them give icons. With 60 shown and M4 and M50 hidden, 51 - 2 = 49 icons are left,
    // ending at M49. M51 to M59 do not move up to fill the gaps.
    const Case cases[] = {
        {3, {}, 3, "M2"},
        {60, {}, 51, "M50"},
        {60, {4, 50}, 49, "M49"},
        {51, {}, 51, "M50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Store s;
        StoreLayout layout;
        layout.deskPieces = 60;
        s.Load(LaidOut(layout));
        const auto& models = s.Desk()->Children();
        for (int i = 0; i < c.shown; ++i) models[static_cast<size_t>(i)]->SetActive(true);
        for (int i : c.hidden) models[static_cast<size_t>(i)]->SetActive(false);
        auto icons = s.DeskPile()->IconModels();
        // Must stop the test on a wrong count, since back() on an empty list is undefined.
        ASSERT_EQ(icons.size(), c.icons);
        EXPECT_EQ(icons.back()->name(), c.last);
    }
}

TEST(Cashier, HiredCashierWorksTheDesk) {
    auto cashierScene = [](int price) {
        StoreLayout layout;
        // At price 0 the cashier works from the start; at 300 the figure has to be bought first.
        layout.cashierPrice = price;
        json scene = LaidOut(layout);
        json& cashier = StoreChild(scene, "Cashier");
        // Two slots at different depths, one right under the model and one in the hand, so a
        // search of direct children alone would leave the second one showing.
        cashier["children"] = json::parse(R"([
          {"name": "Model", "components": [{"type": "Animator"}],
           "children": [{"name": "Bag_1"}, {"name": "Hand", "children": [{"name": "Bag_1"}]}]}
        ])");
        return scene;
    };
    {
        Store s;
        s.Load(cashierScene(0));
        GameObject* figure = s.w.engine.Find("Cashier");
        ASSERT_TRUE(figure->ActiveSelf());
        auto* cashier = figure->GetComponent<CashierComponent>();
        ASSERT_NE(cashier, nullptr);
        EXPECT_EQ(s.game->Cashier.Get(), cashier);
        EXPECT_TRUE(s.game->Checkstand->CashierTakeon);
        ASSERT_TRUE(cashier->AnimationController);
        EXPECT_EQ(cashier->AnimationController->CurrentState(), "Ani_NPCStand1");
        for (Transform* bag : Extensions::FindAllChild(&figure->transform(), "Bag_1"))
            EXPECT_FALSE(bag->gameObject().ActiveSelf());
    }
    {
        // Not bought yet: the figure waits hidden and the desk waits for the player.
        Store s;
        s.Load(cashierScene(300));
        EXPECT_FALSE(s.w.engine.Find("Cashier")->ActiveSelf());
        EXPECT_FALSE(s.game->Checkstand->CashierTakeon);
        EXPECT_FALSE(s.game->Cashier);
    }
}

TEST(Cashier, CheckoutCompleteFadesBackToStanding) {
    TestWorld w;
    w.LoadScene(R"({"objects": [{"name": "Cashier", "components": [
        {"type": "Animator", "State": "Ani_NPCCollect1"}]}]})");
    GameObject* go = w.engine.Find("Cashier");
    // The check below runs without a step in between, so the controller has to find the Animator
    // on its own object while it is being added.
    auto* ctrl = go->AddComponent<CashierAnimationController>();
    ASSERT_EQ(ctrl->AnimationController.Get(), go->GetComponent<Animator>());
    ctrl->CheckoutCompelte();
    Animator& a = *ctrl->AnimationController;
    EXPECT_EQ(a.CurrentState(), "Ani_NPCStand1");
    EXPECT_EQ(a.PreviousState(), "Ani_NPCCollect1");
    w.Step(5, kStep);
    // Five steps are 0.1 s and give half the weight, so the fade takes 0.2 s. Eleven steps are
    // 0.22 s, and the weight has to stop at 1 instead of running on to 1.1.
    EXPECT_NEAR(a.FadeWeight(), 0.5f, 1e-3f);
    w.Step(6, kStep);
    EXPECT_FLOAT_EQ(a.FadeWeight(), 1.0f);
}

// The scene binds the end of the collecting animation: the cashier stands
// again once "Ani_NPCCollect1" has played through, not before.
TEST(Cashier, TheBoundCollectAnimationEndsInStanding) {
    TestWorld w;
    w.LoadScene(R"({"objects": [{"name": "Cashier", "components": [
        {"type": "Animator", "State": "Ani_NPCStand1", "StateLength": 0.5},
        {"type": "CashierAnimationController", "CheckoutAnimation": "Ani_NPCCollect1"}]}]})");
    GameObject* go = w.engine.Find("Cashier");
    Animator& a = *go->GetComponent<Animator>();
    // Standing runs past its 0.5 s length first, so the end of the collecting animation has to be
    // measured from Play and not from loading.
    w.Step(40, kStep);
    EXPECT_EQ(a.CurrentState(), "Ani_NPCStand1");
    a.Play("Ani_NPCCollect1", 0, 0);
    // 20 steps are 0.4 s, short of the 0.5 s state length. The 12 steps after them make 0.64 s,
    // past it.
    w.Step(20, kStep);
    EXPECT_EQ(a.CurrentState(), "Ani_NPCCollect1");
    w.Step(12, kStep);
    EXPECT_EQ(a.CurrentState(), "Ani_NPCStand1");
    EXPECT_EQ(a.PreviousState(), "Ani_NPCCollect1");
}

// The till's zone opening around a player who already stands there (the
// checkstand area unlocked, or the level loaded, with the player in place),
// and closing and opening again: the till counts the player from the first
// frame it is open, and not once the player has gone, without any step
// across the zone's edge.
TEST(Checkstand, AZoneThatOpensAroundThePlayerCountsThePlayerAtOnce) {
    Store s;
    s.Load(LaidOut({}));
    CheckstandComponent* desk = s.game->Checkstand.Get();
    ASSERT_NE(desk, nullptr);
    GameObject& zone = desk->gameObject();

    zone.SetActive(false);
    s.w.Step(1, kStep);
    s.StandOn(&zone);
    s.w.Step(3, kStep);
    zone.SetActive(true);
    s.w.Step(1, kStep);
    EXPECT_TRUE(desk->PlayerTakeon) << "opened around the player";
    s.w.Step(30, kStep);
    EXPECT_TRUE(desk->PlayerTakeon) << "standing still inside";

    // Closed with the player inside, the player walks away, the zone opens.
    zone.SetActive(false);
    s.w.Step(1, kStep);
    s.Leave();
    s.w.Step(1, kStep);
    zone.SetActive(true);
    s.w.Step(2, kStep);
    // A zone that is switched off does not see the player leave, so a flag kept from before the
    // closing would still be true here.
    EXPECT_FALSE(desk->PlayerTakeon) << "opened with nobody there";

    // The player comes back into the open zone.
    s.StandOn(&zone);
    s.w.Step(1, kStep);
    EXPECT_TRUE(desk->PlayerTakeon);
}
