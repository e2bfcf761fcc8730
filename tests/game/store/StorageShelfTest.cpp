// Goods flow between the storage, the player and the shelves, through real
// trigger volumes and fixed steps.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/characters/Customer.h"
#include "game/store/CharacterComponent.h"
#include "game/model/PlayerChargeEvent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/EntityManager.h"
#include "support/TestWorld.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::StoreScene;
using sk::test::StoreLayout;
using sk::test::TestWorld;

namespace {

// The three spots lie far apart compared with the trigger boxes, which are 2 wide. Standing at one
// never touches another, so a move between them is a clean exit or enter.
const Vector3 kAway{50, 0, 50};
const Vector3 kStorageAt{10, 0, 0};
const Vector3 kShelfAt{-10, 0, 0};

// Centred 1 up with height 2, the box spans 0 to 2 above its object, the same span as the player's
// body in Store(). A player put at the object's position therefore overlaps it.
json TriggerBox() { return {{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 2, 2}}, {"Center", {0, 1, 0}}}; }

// The store of the world tests, with a player that has a body and twenty
// bag slots, and trigger volumes on the storage and the first shelf.
json Store() {
    // Objects are picked by index: 0 must be the player and 1 the parent of the storage and
    // shelves. Reordering the layout would dress the wrong objects.
    json doc = StoreScene(StoreLayout{});
    json& player = doc["objects"][0];
    player["position"] = {kAway.x, kAway.y, kAway.z};
    player["components"].push_back({{"type", "BoxCollider"}, {"Size", {0.6, 2, 0.6}}, {"Center", {0, 1, 0}}});
    json bags = json::array();
    // The slots are stacked 0.2 apart, from height 1 up to 4.8, and share one name.
    for (int i = 0; i < 20; ++i) bags.push_back({{"name", "Bag_1"}, {"position", {0, 1 + 0.2 * i, -0.4}}});
    player["children"] = {{{"name", "Back"}, {"children", bags}}};
    for (json& o : doc["objects"][1]["children"]) {
        if (o["name"] == "Storage") {
            o["position"] = {kStorageAt.x, kStorageAt.y, kStorageAt.z};
            // Assigning replaces the component list the layout gave the object, while the player's
            // list above is appended to.
            o["components"] = {TriggerBox()};
        } else if (o["name"] == "Shelf_1") {
            o["position"] = {kShelfAt.x, kShelfAt.y, kShelfAt.z};
            o["components"] = {TriggerBox()};
        }
    }
    return doc;
}

// SetUp loads the scene into the world and keeps raw pointers into it, so they are valid only
// while w lives. Tests then move the player by hand, step the world, and read counts, flags and
// the recorded stop events.
struct GoodsFlowTest : ::testing::Test {
    TestWorld w;
    ShoppingGame* game = nullptr;
    CharacterComponent* player = nullptr;
    StorageComponent* storage = nullptr;
    ShelfComponent* shelf = nullptr;
    // Delivered events in order of arrival. The handler only gets a reference, so its values are
    // copied for reading after the step.
    std::vector<std::shared_ptr<PlayerChargeEvent>> stops;
    int stopToken = 0;

    // The scene the test plays in; a fixture may dress it differently.
    virtual json Scene() { return Store(); }

    void SetUp() override {
        w.LoadScene(Scene().dump());
        game = GameEntry::ShoppingGame;
        ASSERT_NE(game, nullptr);
        player = game->MainCharacter.Get();
        storage = game->Storage.Get();
        shelf = game->Shelfs.at(0).Get();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // these pointers unchecked.
        ASSERT_TRUE(player && storage && shelf);
        stopToken = w.events.Subscribe(PlayerChargeEvent::EventId(), [this](const void* sender, const EventArgs& e) {
            auto& c = static_cast<const PlayerChargeEvent&>(e);
            // The sender is the event id cast to a pointer, not an object's address, so it may be
            // compared but not dereferenced.
            EXPECT_EQ(sender, reinterpret_cast<const void*>(static_cast<intptr_t>(PlayerChargeEvent::EventId())));
            auto copy = std::make_shared<PlayerChargeEvent>();
            copy->Show = c.Show;
            copy->Progress = c.Progress;
            stops.push_back(copy);
        });
    }
    // The handler captures this, so it must be off the bus before the fixture goes away.
    void TearDown() override { w.events.Unsubscribe(PlayerChargeEvent::EventId(), stopToken); }

    // Sets the position at once, without a path. The triggers notice at the next fixed step, so
    // each move needs a step before its effect can be checked.
    void MoveTo(const Vector3& p) { w.engine.Find("Player")->transform().SetPosition(p); }
    // One fixed step per frame.
    void UseSteps(float seconds) { w.engine.clock().SetFixedDeltaTime(seconds); }
    // Pass the same length as the last UseSteps. Otherwise a frame no longer holds exactly one
    // fixed step, and the tests that count stays go wrong.
    void StepOnce(float seconds) { w.Step(1, seconds); }
    bool RingShown() const { return storage->ProgressbarTransform->ActiveSelf(); }
    GameObject* Place(int i) const { return shelf->GoodsList.at(static_cast<size_t>(i)).Get(); }
    // Stock is held in the active flags of the places, so this sets the shelf's count directly:
    // ShowPlaces(2) on six places reads as "2/6".
    void ShowPlaces(int shown) {
        for (int i = 0; i < shelf->Capacity(); ++i) Place(i)->SetActive(i < shown);
    }
};

}  // namespace

TEST_F(GoodsFlowTest, StorageHandsOutAGoodEveryIntervalWithTheRemainderCarried) {
    // The table of expected counts below rests on this interval. Both 0.25 and 0.5 are exact in
    // binary, so the comparison at exactly 0.5 is not blurred by rounding.
    ASSERT_FLOAT_EQ(player->ChargeSpeed, 0.5f);
    UseSteps(0.25f);
    StepOnce(0.25f);
    MoveTo(kStorageAt);
    StepOnce(0.25f);  // enter
    EXPECT_TRUE(RingShown());
    EXPECT_FLOAT_EQ(player->ChargeTick, 0.0f);
    // The tick runs 0.25, 0.5 (not yet), 0.75: a good, and 0.25 carried.
    const int expected[] = {0, 0, 1, 1, 2, 2, 3};
    // The first good takes three stays, the later ones two, because each starts with 0.25 carried:
    // 0.5 is not enough, 0.75 is. Goods come at stays 3, 5 and 7, which leaves 0.25 on the tick.
    for (int i = 0; i < 7; ++i) {
        StepOnce(0.25f);
        EXPECT_EQ(player->Capacity, expected[i]) << "stay step " << i + 1;
        if (i == 0) {
            EXPECT_FLOAT_EQ(storage->ProgressbarRenderer->GetFloat("_Angle"), 180.5f);
        }
    }
    EXPECT_FLOAT_EQ(player->ChargeTick, 0.25f);
    // Every counted good is shown in a slot.
    int shown = 0;
    for (auto& b : player->Bags) shown += b->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 3);
}

// A step of 2 s covers four intervals of 0.5 s, yet the count rises by one per stay.
TEST_F(GoodsFlowTest, AtMostOneGoodPerStepHoweverLongTheStep) {
    UseSteps(2.0f);
    StepOnce(2.0f);
    MoveTo(kStorageAt);
    StepOnce(2.0f);  // enter
    for (int i = 1; i <= 3; ++i) {
        StepOnce(2.0f);
        EXPECT_EQ(player->Capacity, i);
    }
}

// The player leaves with the tick at 0.5, one stay short of a good. If that tick survived, the
// first stay after coming back would already hand one out; instead it takes three again.
TEST_F(GoodsFlowTest, LeavingAndComingBackStartsTheIntervalAgain) {
    UseSteps(0.25f);
    StepOnce(0.25f);
    MoveTo(kStorageAt);
    StepOnce(0.25f);
    StepOnce(0.25f);
    StepOnce(0.25f);  // tick at 0.5, no good yet
    EXPECT_EQ(player->Capacity, 0);
    MoveTo(kAway);
    StepOnce(0.25f);
    EXPECT_FLOAT_EQ(player->ChargeTick, 0.0f);
    EXPECT_FALSE(RingShown());
    w.Step(1, 0.25f);  // the bus delivers in the update after
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(stops[0]->Show);
    EXPECT_FLOAT_EQ(stops[0]->Progress, 0.0f);

    MoveTo(kStorageAt);
    StepOnce(0.25f);  // enter
    StepOnce(0.25f);
    StepOnce(0.25f);
    EXPECT_EQ(player->Capacity, 0);
    StepOnce(0.25f);
    EXPECT_EQ(player->Capacity, 1);
}

TEST_F(GoodsFlowTest, AFullStackGetsNoRingAndStayingSignalsTheStop) {
    // Only the count is set, no bag slots are shown, so this test must not compare the count with
    // the slots.
    player->Capacity = player->MaxCapacity;
    UseSteps(0.25f);
    StepOnce(0.25f);
    // Hidden by hand first, so a ring seen after the enter could only have been switched on by it.
    storage->ProgressbarTransform->SetActive(false);
    MoveTo(kStorageAt);
    StepOnce(0.25f);  // enter
    EXPECT_FALSE(RingShown());
    StepOnce(0.25f);  // stay
    StepOnce(0.25f);  // stay, and the first stop is delivered
    EXPECT_FALSE(RingShown());
    // Staying may signal repeatedly, so the number of stops is left open.
    EXPECT_GE(stops.size(), 1u);
    EXPECT_EQ(player->Capacity, player->MaxCapacity);
    EXPECT_FLOAT_EQ(player->ChargeTick, 0.0f);
}

// Entering still shows the ring on a disabled component, but the stays do not advance the tick.
// Eight stays of 0.25 s would otherwise be worth several goods.
TEST_F(GoodsFlowTest, ADisabledStorageShowsItsRingButHandsOutNothing) {
    storage->SetEnabled(false);
    storage->ProgressbarTransform->SetActive(false);
    UseSteps(0.25f);
    StepOnce(0.25f);
    MoveTo(kStorageAt);
    StepOnce(0.25f);
    EXPECT_TRUE(RingShown());
    for (int i = 0; i < 8; ++i) StepOnce(0.25f);
    EXPECT_EQ(player->Capacity, 0);
    EXPECT_FLOAT_EQ(player->ChargeTick, 0.0f);
}

TEST_F(GoodsFlowTest, AHandedGoodFliesIntoItsSlotAndGrowsThere) {
    UseSteps(0.25f);
    StepOnce(0.25f);
    MoveTo(kStorageAt);
    for (int i = 0; i < 4; ++i) StepOnce(0.25f);  // enter and three stays: one good
    ASSERT_EQ(player->Capacity, 1);
    GameObject* slot = player->Bags.front().Get();
    EXPECT_TRUE(slot->ActiveSelf());
    // The slot is active and counted as soon as the good is handed out, but stays at a tenth of
    // its size while the good is in flight.
    EXPECT_FLOAT_EQ(slot->transform().LocalScale().x, 0.1f);
    // Leaving stops further goods, so the slot and entity checks below concern this one alone.
    MoveTo(kAway);
    UseSteps(0.02f);
    // 0.3 s of flight, then 0.1 s of growth.
    w.Step(20, 0.025f);
    EXPECT_FLOAT_EQ(slot->transform().LocalScale().x, 1.0f);
    // The flying good is an entity of its own and must be gone once it has landed.
    EXPECT_TRUE(w.entities->GetAllLoadedEntities().empty());
}

TEST_F(GoodsFlowTest, PlayerStocksTheFreePlacesAndKeepsTheRest) {
    // Loads three goods without visiting the storage. Two will fit on the shelf, so one must
    // remain.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(player->Charging());
        player->AddBag();
    }
    ShowPlaces(4);  // two free places of six
    UseSteps(0.02f);
    w.Step(1, 0.02f);
    MoveTo(kShelfAt);
    // Enter, then one good per goods-fly interval at most.
    std::vector<int> stepsWithAMove;
    int before = player->Capacity;
    // 100 steps of 0.02 s are 2 s, room for several more moves. The full shelf, not the time, is
    // what stops the stocking at two.
    for (int step = 0; step < 100; ++step) {
        w.Step(1, 0.02f);
        if (player->Capacity != before) stepsWithAMove.push_back(step);
        EXPECT_GE(player->Capacity, before - 1);
        before = player->Capacity;
    }
    ASSERT_EQ(stepsWithAMove.size(), 2u);
    EXPECT_GE(stepsWithAMove[1] - stepsWithAMove[0], 15);  // 0.3 s of 0.02 s steps
    EXPECT_EQ(player->Capacity, 1);
    EXPECT_TRUE(shelf->IsFull());
    EXPECT_EQ(shelf->GoodsCount(), 6);
    int shown = 0;
    for (auto& b : player->Bags) shown += b->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(GoodsFlowTest, ThePlayerWithNothingLeftRestartsTheShelfTimer) {
    ShowPlaces(0);
    UseSteps(0.02f);
    w.Step(1, 0.02f);
    MoveTo(kShelfAt);
    // One enter and 16 stays of 0.02 s add up to 0.32 s. A tick still below 0.3 shows that it was
    // restarted, not left running.
    w.Step(17, 0.02f);  // enter and past one interval
    EXPECT_LT(shelf->PlayerChargeTick(), 0.3f);
    EXPECT_EQ(shelf->GoodsCount(), 0);
}

// The label's text is only written when something it shows changed: each
// way the count or the capacity can change must still reach it.
TEST_F(GoodsFlowTest, TheLabelFollowsEveryChangeOfCountAndCapacity) {
    ShowPlaces(2);
    w.Step(1);
    ASSERT_EQ(shelf->CapacityLabel->Text, "2/6");
    TextMesh* label = shelf->CapacityLabel.Get();
    GameObject* first = shelf->GoodsList[0].Get();
    ASSERT_NE(first, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* reads;
    };
    // The cases run in order, each on the state the last one left. The dropped place is the hidden
    // sixth, so the count stays 2. The added one is the first place again, which is shown and so
    // counted twice: 3 of 6.
    const Case cases[] = {
        {"a good taken", [&] { first->SetActive(false); }, "1/6"},
        {"a good put back", [&] { first->SetActive(true); }, "2/6"},
        {"a place dropped from the list", [&] { shelf->GoodsList.pop_back(); }, "2/5"},
        {"a place added to the list", [&] { shelf->GoodsList.emplace_back(first); }, "3/6"},
    };
    for (const Case& c : cases) {
        c.change();
        w.Step(1);
        EXPECT_EQ(label->Text, c.reads) << c.what;
    }
}

TEST_F(GoodsFlowTest, TheLabelShowsTheCountWhileThePlayerIsThere) {
    ShowPlaces(0);
    w.Step(1);
    EXPECT_EQ(shelf->CapacityLabel->Text, "0/6");
    EXPECT_TRUE(shelf->EmptyIcon->ActiveSelf());
    MoveTo(kShelfAt);
    // The first step enters and the second catches the label while it is still growing; the 20
    // steps after that give it 0.4 s to reach full size.
    w.Step(2, 0.02f);
    GameObject& label = shelf->CapacityLabel->gameObject();
    EXPECT_TRUE(label.ActiveSelf());
    EXPECT_LT(label.transform().LocalScale().x, 1.0f);
    w.Step(20, 0.02f);
    EXPECT_FLOAT_EQ(label.transform().LocalScale().x, 1.0f);
    // A good put on without a bag slot counts as well, and the label follows while the player
    // stands there.
    ASSERT_TRUE(shelf->Takeon(nullptr));
    w.Step(1, 0.02f);
    EXPECT_EQ(shelf->CapacityLabel->Text, "1/6");
    EXPECT_FALSE(shelf->EmptyIcon->ActiveSelf());
    MoveTo(kAway);
    w.Step(2, 0.02f);
    EXPECT_FALSE(label.ActiveSelf());
    EXPECT_FLOAT_EQ(shelf->PlayerChargeTick(), 0.0f);
}

TEST_F(GoodsFlowTest, PlacesFillFromTheFrontAndAreTakenFromTheFront) {
    ShowPlaces(2);
    GameObject* bagSlot = player->Bags.front().Get();
    // The place is active, and so counted, at once, but it has size zero until the package lands.
    // A second call before then would pick the next place.
    ASSERT_TRUE(shelf->Takeon(bagSlot));
    EXPECT_TRUE(Place(2)->ActiveSelf());
    EXPECT_FLOAT_EQ(Place(2)->transform().LocalScale().x, 0.0f);
    EXPECT_FALSE(Place(3)->ActiveSelf());

    int32_t carried = 0;
    GameObject* fallback = w.engine.Find("Spawn");
    // The carried count is passed by reference and raised by the call. The place is hidden and
    // returned, and the others do not move up, so a gap stays at the front.
    EXPECT_EQ(shelf->Takeoff(false, carried, [] { return static_cast<GameObject*>(nullptr); }, fallback), Place(0));
    EXPECT_EQ(carried, 1);
    EXPECT_FALSE(Place(0)->ActiveSelf());
    EXPECT_TRUE(Place(1)->ActiveSelf());
    // The good grows in place when its package lands: 0.3 s of flight and 0.2 s of growth.
    w.Step(25, 0.025f);
    EXPECT_FLOAT_EQ(Place(2)->transform().LocalScale().x, 1.0f);
}

// A shelf whose places are small boxes, as every shipped level builds them.
struct SmallGoodsTest : GoodsFlowTest {
    static constexpr float kSmall[3] = {0.4f, 0.35f, 0.3f};
    json Scene() override {
        json doc = Store();
        for (json& o : doc["objects"][1]["children"])
            if (o["name"] == "Shelf_1")
                for (json& goods : o["children"])
                    if (goods["name"] == "Goods")
                        for (json& item : goods["children"]) item["scale"] = {kSmall[0], kSmall[1], kSmall[2]};
        return doc;
    }
    void ExpectSmall(int i) {
        const Vector3 s = Place(i)->transform().LocalScale();
        EXPECT_NEAR(s.x, kSmall[0], 1e-4f) << "place " << i;
        EXPECT_NEAR(s.y, kSmall[1], 1e-4f) << "place " << i;
        EXPECT_NEAR(s.z, kSmall[2], 1e-4f) << "place " << i;
    }
};

TEST_F(SmallGoodsTest, AGoodPutOnAShelfGrowsToItsPlaceSizeEveryTime) {
    ShowPlaces(2);
    GameObject* bagSlot = player->Bags.front().Get();
    ASSERT_TRUE(shelf->Takeon(bagSlot));
    EXPECT_FLOAT_EQ(Place(2)->transform().LocalScale().x, 0.0f);
    float biggest = 0;
    // The size is sampled after every frame to catch the peak between landing and settling. For a
    // side of 0.35 it must lie between 0.3605 and 0.42.
    for (int i = 0; i < 25; ++i) {
        w.Step(1, 0.025f);
        biggest = std::max(biggest, Place(2)->transform().LocalScale().y);
    }
    EXPECT_GT(biggest, kSmall[1] * 1.03f) << "it pops in a little bigger";
    EXPECT_LT(biggest, kSmall[1] * 1.2f);
    ExpectSmall(2);
    // Taken by a customer and stocked again, while a fresh one lands beside it.
    int32_t carried = 0;
    GameObject* fallback = w.engine.Find("Spawn");
    auto none = [] { return static_cast<GameObject*>(nullptr); };
    // Places 0, 1 and 2 are shown here. Taking one frees place 0, so the next two calls fill place
    // 0 and then place 3, and both grow at the same time.
    ASSERT_EQ(shelf->Takeoff(false, carried, none, fallback), Place(0));
    ASSERT_TRUE(shelf->Takeon(bagSlot));  // the front place again
    ASSERT_TRUE(shelf->Takeon(bagSlot));  // the fourth
    w.Step(25, 0.025f);
    for (int i : {0, 1, 2, 3}) ExpectSmall(i);
}

TEST_F(GoodsFlowTest, OnlyVipCustomersBuyBeyondTheCarryingLimit) {
    // With a limit of at least 1, the "room left" case starts at zero or more.
    ASSERT_GT(game->CustomerCapacity, 0);
    struct Case {
        const char* name;
        bool vip;
        int32_t carried;
        bool gets;
    };
    const int32_t limit = game->CustomerCapacity;
    const Case cases[] = {
        {"room left", false, limit - 1, true},
        {"at the limit", false, limit, false},
        {"vip at the limit", true, limit, true},
        {"vip far beyond", true, limit + 10, true},
    };
    Customer* customer = w.engine.Find("Spawn")->AddComponent<Customer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shelf is refilled for each case, so a count of 5 or 6 comes from that case alone.
        ShowPlaces(6);
        customer->SetIsVip(c.vip);
        customer->Capacity = c.carried;
        GameObject* got = shelf->Takeoff(customer);
        EXPECT_EQ(got != nullptr, c.gets);
        EXPECT_EQ(customer->Capacity, c.gets ? c.carried + 1 : c.carried);
        EXPECT_EQ(shelf->GoodsCount(), c.gets ? 5 : 6);
    }
    // An empty shelf has nothing even for a VIP.
    ShowPlaces(0);
    // The customer is still a VIP from the last case and now carries nothing, so only the empty
    // shelf can be the reason for getting no good.
    customer->Capacity = 0;
    EXPECT_EQ(shelf->Takeoff(customer), nullptr);
    EXPECT_EQ(customer->Capacity, 0);
}

TEST_F(GoodsFlowTest, AFullShelfTakesNothingAndAShelfWithoutPlacesIsEmptyNotFull) {
    ShowPlaces(6);
    EXPECT_FALSE(shelf->Takeon(nullptr));
    EXPECT_TRUE(shelf->IsFull());
    // A component added this way has no places, so its count equals its capacity at zero. Fullness
    // must not be judged by that equality alone, or this shelf would be full and empty at once.
    ShelfComponent* bare = w.engine.Find("Spawn")->AddComponent<ShelfComponent>();
    EXPECT_FALSE(bare->IsFull());
    EXPECT_TRUE(bare->IsEmpty());
    EXPECT_FALSE(bare->Takeon(nullptr));
}
