// The player's bag stack and purse.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/scene3d/Animator.h"
#include "support/TestWorld.h"
#include "game/model/Constant.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::TestWorld;

namespace {

// A bag slot whose found-order index is kept in its height.
json Bag(int index, json children = json::array()) {
    return {{"name", "Bag_1"}, {"position", {0, index, 0}}, {"children", std::move(children)}};
}

// Twenty slots spread over a nested hierarchy: a slot with a slot below it,
// and slots under a plain holder, so the found order is depth first with
// parents before their children. Bag(i) is the i-th slot found.
json PlayerWithTwentyBags() {
    json model = json::array();
    for (int i = 0; i < 5; ++i) model.push_back(Bag(i));
    model.push_back(Bag(5, json::array({Bag(6)})));
    json holder = json::array();
    for (int i = 7; i < 12; ++i) holder.push_back(Bag(i));
    model.push_back({{"name", "Back"}, {"children", holder}});
    for (int i = 12; i < 20; ++i) model.push_back(Bag(i));
    return {{"objects",
             {{{"name", "Player"},
               {"components", {{{"type", "DefaultCharacter"}, {"MaxCapacity", 20}}, {{"type", "Animator"}}}},
               {"children", {{{"name", "Model"}, {"children", model}}}}}}}};
}

int FoundIndex(const GameObject* slot) { return slot ? static_cast<int>(slot->transform().LocalPosition().y) : -1; }

struct CarryingTest : ::testing::Test {
    TestWorld w;
    CharacterComponent* player = nullptr;
    void SetUp() override {
        w.LoadScene(PlayerWithTwentyBags().dump());
        player = w.engine.Find("Player")->GetComponent<CharacterComponent>();
        ASSERT_NE(player, nullptr);
    }
};

}  // namespace

TEST_F(CarryingTest, CreationHidesTheSlotsTurnedByThirteenAndStands) {
    ASSERT_EQ(player->Bags.size(), 20u);
    std::vector<int> order;
    for (auto& b : player->Bags) {
        order.push_back(FoundIndex(b.Get()));
        EXPECT_FALSE(b->ActiveSelf());
    }
    EXPECT_EQ(order, (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_NE(player->AnimationController.Get(), nullptr);
    EXPECT_EQ(player->AnimationController->CurrentState(), "Ani_NPCStand1");
}

TEST_F(CarryingTest, SlotsFillFrontToBackAndEmptyBackToFront) {
    // The first good shows F[13], the eighth F[0].
    std::vector<GameObject*> shown;
    for (int i = 0; i < 8; ++i) shown.push_back(player->AddBag());
    EXPECT_EQ(FoundIndex(shown[0]), 13);
    EXPECT_EQ(FoundIndex(shown[7]), 0);
    for (GameObject* s : shown) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->ActiveSelf());
        EXPECT_FLOAT_EQ(s->transform().LocalScale().x, 0.1f);
        EXPECT_FLOAT_EQ(s->transform().LocalScale().z, 0.1f);
    }
    EXPECT_EQ(player->TakeBag(), shown[7]);
    EXPECT_FALSE(shown[7]->ActiveSelf());
    EXPECT_EQ(player->TakeBag(), shown[6]);
    // The next good goes into the first hidden slot again.
    EXPECT_EQ(player->AddBag(), shown[6]);
}

TEST_F(CarryingTest, ThreeAddsAndOneTakeHideTheThirdShown) {
    GameObject* a = player->AddBag();
    GameObject* b = player->AddBag();
    GameObject* c = player->AddBag();
    EXPECT_EQ(player->TakeBag(), c);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(CarryingTest, NoSlotLeftOrNoneShownGivesNone) {
    EXPECT_EQ(player->TakeBag(), nullptr);
    for (int i = 0; i < 20; ++i) ASSERT_NE(player->AddBag(), nullptr);
    EXPECT_EQ(player->AddBag(), nullptr);
}

TEST_F(CarryingTest, ChargingCountsUpToTheLimitAndTakeoffCountsDown) {
    player->MaxCapacity = 2;
    EXPECT_TRUE(player->Charging());
    EXPECT_TRUE(player->Charging());
    EXPECT_FALSE(player->Charging());
    EXPECT_EQ(player->Capacity, 2);
    // Counting shows nothing; the caller shows the slot.
    for (auto& b : player->Bags) EXPECT_FALSE(b->ActiveSelf());

    GameObject* first = player->AddBag();
    GameObject* second = player->AddBag();
    EXPECT_EQ(player->Takeoff(), second);
    EXPECT_EQ(player->Capacity, 1);
    EXPECT_EQ(player->Takeoff(), first);
    EXPECT_EQ(player->Capacity, 0);
    // Nothing carried: none, and the count stays at 0.
    player->AddBag();
    EXPECT_EQ(player->Takeoff(), nullptr);
    EXPECT_EQ(player->Capacity, 0);
}

TEST_F(CarryingTest, RefusedMoneyChangesLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        int64_t balance;
        int64_t amount;
        bool instant;
    };
    const Case cases[] = {
        {"zero", 500, 0, false},
        {"zero at once", 500, 0, true},
        {"below zero", 30, -50, false},
        {"below zero at once", 30, -50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->Money = player->TempMoney = c.balance;
        w.settings->SetString(Constant::Setting::UserMoney, "saved");
        EXPECT_FALSE(c.instant ? player->AddMoneyRightNow(c.amount) : player->AddMoney(c.amount));
        w.Step(10, 0.125f);
        EXPECT_EQ(player->Money, c.balance);
        EXPECT_EQ(player->TempMoney, c.balance);
        EXPECT_EQ(w.settings->GetString(Constant::Setting::UserMoney), "saved");
    }
}

TEST_F(CarryingTest, PurseCountsUpAndReachesTheBalanceOneSecondAfterTheLastGain) {
    player->Money = player->TempMoney = 1000;
    ASSERT_TRUE(player->AddMoney(100));
    EXPECT_EQ(player->TempMoney, 1100);
    EXPECT_EQ(w.settings->GetString(Constant::Setting::UserMoney), "1100");
    EXPECT_EQ(player->Money, 1000);

    w.Step(4, 0.125f);  // half a second
    EXPECT_GT(player->Money, 1000);
    EXPECT_LT(player->Money, 1100);
    // A second gain while the first still counts: its own count starts
    // where the purse stands and ends on the new balance.
    ASSERT_TRUE(player->AddMoney(500));
    EXPECT_EQ(player->TempMoney, 1600);
    EXPECT_EQ(w.settings->GetString(Constant::Setting::UserMoney), "1600");
    w.Step(4, 0.125f);
    // The newer count decides while both run.
    EXPECT_GT(player->Money, 1100);
    w.Step(3, 0.125f);
    EXPECT_LT(player->Money, 1600);
    w.Step(1, 0.125f);
    EXPECT_EQ(player->Money, 1600);
    w.Step(4, 0.125f);
    EXPECT_EQ(player->Money, 1600);
}

TEST_F(CarryingTest, InstantChangeSetsBothValuesInTheSameCall) {
    player->Money = player->TempMoney = 1000;
    ASSERT_TRUE(player->AddMoneyRightNow(-300));
    EXPECT_EQ(player->Money, 700);
    EXPECT_EQ(player->TempMoney, 700);
    EXPECT_EQ(w.settings->GetString(Constant::Setting::UserMoney), "700");
    // Spending the whole balance is allowed.
    ASSERT_TRUE(player->AddMoneyRightNow(-700));
    EXPECT_EQ(player->Money, 0);
}

TEST_F(CarryingTest, ShownPurseEndsOnTheBalanceWhateverChangedItMeanwhile) {
    // A gain still counting when a panel takes a price at once: the purse on
    // screen must not keep running toward the balance from before the charge.
    player->Money = player->TempMoney = 1000;
    ASSERT_TRUE(player->AddMoney(100));
    w.Step(6, 1.0f / 60.0f);  // 0.1 s
    ASSERT_TRUE(player->AddMoneyRightNow(-300));
    EXPECT_EQ(player->TempMoney, 800);
    EXPECT_EQ(player->Money, 800);
    w.Step(120, 1.0f / 60.0f);
    EXPECT_EQ(player->Money, 800);

    // A spend counting down, then a gain: the shown purse ends on the last balance.
    ASSERT_TRUE(player->AddMoney(-500));
    w.Step(10, 1.0f / 60.0f);
    ASSERT_TRUE(player->AddMoney(40));
    w.Step(120, 1.0f / 60.0f);
    EXPECT_EQ(player->Money, 340);
    EXPECT_EQ(player->TempMoney, 340);
}

TEST_F(CarryingTest, PurseNearTheLimitSaturatesInsteadOfWrapping) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    player->Money = player->TempMoney = kMax - 5;
    ASSERT_TRUE(player->AddMoneyRightNow(100));
    EXPECT_EQ(player->TempMoney, kMax);
    EXPECT_EQ(w.settings->GetString(Constant::Setting::UserMoney), std::to_string(kMax));
    ASSERT_TRUE(player->AddMoney(kMax));
    EXPECT_EQ(player->TempMoney, kMax);
    // The most negative amount is a spend beyond any balance, not an overflow.
    player->Money = player->TempMoney = 10;
    EXPECT_FALSE(player->AddMoney(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(player->TempMoney, 10);
    EXPECT_EQ(CharacterComponent::SaturatingAdd(std::numeric_limits<int64_t>::min(), -1),
              std::numeric_limits<int64_t>::min());
}
