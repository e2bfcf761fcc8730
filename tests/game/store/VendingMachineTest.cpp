// The vending machine: earning on its own up to the till limit, the bundles
// it sends onto its pile, its label and full sign.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/store/FlyingEntities.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/EntityManager.h"
#include "support/TestWorld.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::StoreScene;
using sk::test::StoreLayout;
using sk::test::TestWorld;

namespace {

constexpr float kStep = 0.02f;

json& Named(json& list, const std::string& name) {
    for (auto& o : list)
        if (o["name"] == name) return o;
    ADD_FAILURE() << "no object " << name;
    return list[0];
}

// A level with one unlocked machine whose pile holds `models` bundles and
// which has a till label and a full sign.
json MachineScene(int models) {
    StoreLayout layout;
    layout.vendingMachines = 1;
    json scene = StoreScene(layout);
    json& machine = Named(Named(scene["objects"], "Store")["children"], "Machine_1");
    json pile = {{"name", "Pile"}, {"children", json::array()}};
    for (int i = 0; i < models; ++i) pile["children"].push_back({{"name", fmt::format("B{}", i)}});
    machine["position"] = {3, 0, 7};
    machine["children"] = json::array({pile, {{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}}, {{"name", "Full"}}});
    for (auto& a : Named(scene["objects"], "Game")["components"][0]["ActivityList"])
        if (a["ActivityType"] == "VendingMachine") {
            a["VendingMachineConfig"]["Label"] = "Store/Machine_1/Label";
            a["VendingMachineConfig"]["FullIcon"] = "Store/Machine_1/Full";
        }
    return scene;
}

struct MachineWorld {
    TestWorld w;
    VendingMachineComponent* vm = nullptr;
    explicit MachineWorld(int models = 2) {
        w.settings->SetJson("Setting.UnlockedFunctions1", {30});
        w.LoadScene(MachineScene(models).dump());
        vm = w.engine.Find("Machine_1")->GetComponent<VendingMachineComponent>();
    }
    GameObject* Full() { return vm->FullIcon.Get(); }
    TextMesh* Label() { return vm->MoneyLabel.Get(); }
    // Seconds of play in frames of one physics step.
    void Play(float seconds) { w.Step(static_cast<int>(seconds / kStep + 0.5f), kStep); }
};

}  // namespace

TEST(VendingMachine, LoadedFromTheLevelEmptyAndFromTheConfiguration) {
    MachineWorld m;
    ASSERT_NE(m.vm, nullptr);
    EXPECT_EQ(m.vm->Money, 0);
    EXPECT_FLOAT_EQ(m.vm->Speed, 3.0f);  // the largest configured speed
    EXPECT_EQ(m.vm->Capacity, 50);       // the smallest configured capacity
    auto* zone = m.vm->GetComponent<OpenUIComponent>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->FormId, 7);
    EXPECT_EQ(zone->FunctionId, 30);
    m.w.Step(1, kStep);
    EXPECT_EQ(m.Label()->Text, "0/50");
    EXPECT_FALSE(m.Full()->ActiveSelf());
}

TEST(VendingMachine, EarnsUntilTheTillIsFull) {
    struct Case {
        int64_t capacity;
        int64_t full;  // the till once the machine stops
    };
    for (const Case& c : {Case{50, 50}, Case{45, 50}, Case{100000, 0}}) {
        SCOPED_TRACE(c.capacity);
        MachineWorld m(8);
        m.vm->Speed = 1;
        m.vm->Capacity = c.capacity;

        m.Play(1.1f);
        EXPECT_EQ(m.vm->Money, 10);
        if (c.capacity == 100000) {
            EXPECT_EQ(m.Label()->Text, "10/100K");
            m.Play(3.0f);
            EXPECT_EQ(m.vm->Money, 40);  // one earning a second, the rest carried over
            continue;
        }
        EXPECT_EQ(m.Label()->Text, "10/" + std::to_string(c.capacity));
        EXPECT_TRUE(m.Label()->gameObject().ActiveSelf());
        EXPECT_FALSE(m.Full()->ActiveSelf());

        m.Play(4.0f);  // five earnings in all
        EXPECT_EQ(m.vm->Money, c.full);
        EXPECT_EQ(m.vm->MoneyModelIndex, 5);
        m.Play(5.0f);
        EXPECT_EQ(m.vm->Money, c.full) << "a full machine earns nothing more";
        EXPECT_EQ(m.vm->EarningTimer(), 0.0f);
        EXPECT_TRUE(m.Full()->ActiveSelf());
        EXPECT_FALSE(m.Label()->gameObject().ActiveSelf());
    }
}

TEST(VendingMachine, AtMostOneEarningPerFrame) {
    MachineWorld m;
    m.vm->Speed = 0.05f;
    m.vm->Capacity = 1000;
    // Frames of 0.2 s: the timer passes the interval four times over, yet one
    // earning a frame is all the machine makes.
    m.w.Step(3, 0.2f);
    EXPECT_EQ(m.vm->Money, 30);
}

TEST(VendingMachine, BundlesLandOnTheNextModelThenOnTheLast) {
    MachineWorld m(8);
    m.vm->Speed = 1000;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(m.vm->AddMoney());
    EXPECT_EQ(m.vm->MoneyModelIndex, 12);
    m.w.Step(2, kStep);  // the money entities come out of loading

    // Serial ids count down: the first bundle has the highest.
    std::map<int, std::string, std::greater<int>> byId;
    for (EntityLogic* e : m.w.entities->GetAllLoadedEntities())
        if (auto* money = dynamic_cast<MoneyEntity*>(e)) {
            ASSERT_TRUE(money->Data && money->Data->TargetObject);
            byId[money->Data->Id()] = money->Data->TargetObject->name();
            EXPECT_EQ(money->Data->Position(), m.vm->transform().Position());
        }
    ASSERT_EQ(byId.size(), 12u);
    std::vector<std::string> landing;
    for (auto& [id, name] : byId) landing.push_back(name);
    EXPECT_EQ(landing, (std::vector<std::string>{"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B7", "B7", "B7", "B7"}));

    // Each model shows up as its bundle lands.
    for (auto& b : m.vm->MoneyPile->Children()) EXPECT_FALSE(b->ActiveSelf());
    m.Play(1.3f);
    for (auto& b : m.vm->MoneyPile->Children()) EXPECT_TRUE(b->ActiveSelf()) << b->name();
}

TEST(VendingMachine, ResetEmptiesTillAndPile) {
    MachineWorld m(3);
    m.vm->Money = 30;
    m.vm->MoneyModelIndex = 3;
    for (auto& b : m.vm->MoneyPile->Children()) b->SetActive(true);
    m.vm->ResetMoney();
    EXPECT_EQ(m.vm->Money, 0);
    EXPECT_EQ(m.vm->MoneyModelIndex, 0);
    for (auto& b : m.vm->MoneyPile->Children()) EXPECT_FALSE(b->ActiveSelf());
    m.vm->RefreshMoney();
    EXPECT_EQ(m.Label()->Text, "0/50");
}

TEST(VendingMachine, LargeTillsUseTheShortNumberText) {
    MachineWorld m;
    m.vm->Money = 12000;
    m.vm->Capacity = 2500000;
    m.vm->RefreshMoney();
    EXPECT_EQ(m.Label()->Text, "12K/2M");
}

TEST(VendingMachine, LockedMachineEarnsNothing) {
    TestWorld w;
    StoreLayout layout;
    layout.vendingMachines = 1;
    w.LoadScene(StoreScene(layout).dump());
    auto* vm = w.engine.Find("Machine_1")->GetComponent<VendingMachineComponent>();
    vm->Speed = 0.1f;
    w.Step(100, kStep);
    EXPECT_EQ(vm->Money, 0);
}

TEST(VendingMachine, PileWithoutModelsIsReported) {
    MachineWorld m(0);
    m.w.log.Clear();
    EXPECT_TRUE(m.vm->AddMoney());
    EXPECT_TRUE(m.w.log.HasWarning("The vending machine 'Machine_1' has no money models on its pile."));
    EXPECT_EQ(m.vm->MoneyModelIndex, 1);
}
