/*
 * Drives the customer spawner in a small test store and checks when it lets a customer in, when
 * that customer is a VIP and how far apart spawns lie. Some tests call the manager's refresh
 * directly to judge one attempt; the pacing test steps frames and lets the manager decide for
 * itself. An attempt is judged either by the loading count right after it, or one step later by
 * whether the manager's customer list grew.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CharacterWorld.h"
#include "game/store/FlyingEntities.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::StoreLayout;

namespace {

// Shelves stand three units apart from x = -15, so twelve of them end at x = 18. Passing 0 for
// `stocked` leaves them all empty for a test to fill by index.
StoreLayout Shelves(int count, int stocked) {
    StoreLayout s;
    for (int i = 0; i < count; ++i) s.Shelves.push_back({{-15.0f + 3.0f * static_cast<float>(i), 0, 5}, 6, stocked});
    s.Spawn = {0, 0, -12};
    return s;
}

// Relies on new customers being appended to the manager's list; an empty list gives null.
Customer* NewestCustomer(CharacterWorld& cw) {
    auto& list = cw.Manager().CustomerEntities;
    return list.empty() ? nullptr : list.back().Get();
}

// One spawn attempt outside the frame pacing; the show lands a frame later.
Customer* Refresh(CharacterWorld& cw) {
    // The size is taken before the attempt so that a refused spawn gives null and not the customer
    // who was already last in the list.
    size_t before = cw.Manager().CustomerEntities.size();
    cw.Manager().RefreshCumtomer();
    cw.Step();
    return cw.Manager().CustomerEntities.size() > before ? NewestCustomer(cw) : nullptr;
}

}  // namespace

// The comparison is strict: with four stocked shelves and one claimed, three are free, and three
// customers already in keep a fourth out. Without the claim, 3 < 4 lets one more in.
TEST(CustomerSpawner, ComesOnlyWhileFewerCustomersThanFreeStockedShelves) {
    struct Case {
        const char* name;
        int stocked;
        int claimed;
        int present;
        bool spawns;
    };
    const Case cases[] = {
        {"three free shelves, three customers", 3, 0, 3, false},
        {"four free shelves, three customers", 4, 0, 3, true},
        {"four stocked, one claimed, three customers", 4, 1, 3, false},
        {"no stocked shelf, nobody in", 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterWorld cw(Shelves(5, 0));
        for (int i = 0; i < k.stocked; ++i) cw.Stock(static_cast<size_t>(i), 2);
        Scene& scene = *cw.w.engine.GetScene("test");
        // Customers at the checkstand: in the store, holding no shelf.
        for (int i = 0; i < k.present; ++i) {
            // These customers are added by hand and bypass the entity manager, so the loading
            // count below sees only what the attempt asked for.
            auto* c = scene.CreateGameObject("Waiting")->AddComponent<Customer>();
            cw.Manager().CustomerEntities.emplace_back(c);
            if (i < k.claimed) cw.Shelf(static_cast<size_t>(i)).CurrentCustomer = c;
        }
        // No step may come between the attempt and the check, since the show would land and leave
        // the loading count.
        cw.Manager().RefreshCumtomer();
        EXPECT_EQ(cw.w.entities->LoadingCount(), k.spawns ? 1u : 0u);
    }
}

TEST(CustomerSpawner, OneVipPerWindowWhileVipCountIsOne) {
    CharacterWorld cw(Shelves(12, 3));
    cw.Manager().RefreshCustomerInterval = 1'000'000;  // only the attempts made here
    cw.Manager().VipCount = 1;

    Customer* first = Refresh(cw);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVip());
    EXPECT_EQ(first->Data->TypeId(), Customer::VipTypeId);
    cw.Step();
    int labels = 0;
    for (EntityLogic* l : cw.w.entities->GetAllLoadedEntities())
        if (auto* v = dynamic_cast<VipLabelEntity*>(l); v && v->Data && v->Data->Target.Get() == first) ++labels;
    EXPECT_EQ(labels, 1);

    struct Step {
        int64_t msAfterVipShow;
        bool vip;
    };
    // The first VIP is still in the store, so the 25 second window is measured from this time: it
    // blocks another VIP at 24.9 s and no longer at 25.1 s.
    const int64_t shown = first->HideTime;
    for (Step s : {Step{5'000, false}, Step{24'900, false}, Step{25'100, true}}) {
        SCOPED_TRACE(s.msAfterVipShow);
        // Set, not Advance: each offset counts from the same moment, whatever the earlier attempts
        // took.
        cw.Clock->Set(shown + s.msAfterVipShow);
        Customer* c = Refresh(cw);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->IsVip(), s.vip);
        EXPECT_EQ(c->Data->TypeId(), s.vip ? Customer::VipTypeId : CustomerData::EntityTypeId());
    }
    EXPECT_EQ(cw.Manager().VipCustomerEntities.size(), 2u);
}

TEST(CustomerSpawner, AVipThatLeftCountsForTwentyFiveSecondsAfterLeaving) {
    CharacterWorld cw(Shelves(12, 3));
    cw.Manager().RefreshCustomerInterval = 1'000'000;
    cw.Manager().VipCount = 1;
    Customer* vip = Refresh(cw);
    ASSERT_TRUE(vip && vip->IsVip());
    cw.Clock->Advance(20'000);
    // Leaving starts the window afresh. 44 s after the show would be long enough, yet 24 s after
    // leaving is not; the 2 s added later make it 26.
    EntityExtension::HideEntity(cw.w.entities.get(), vip);
    EXPECT_FALSE(vip->Working);
    cw.Clock->Advance(24'000);  // 44 s after the show, 24 s after leaving
    Customer* c = Refresh(cw);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsVip());
    cw.Clock->Advance(2'000);
    c = Refresh(cw);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsVip());
}

TEST(CustomerSpawner, WithoutVipCountEveryCustomerIsNormal) {
    CharacterWorld cw(Shelves(12, 3));
    cw.Manager().RefreshCustomerInterval = 1'000'000;
    for (int i = 0; i < 4; ++i) {
        // Longer than the 25 second VIP window, so the window cannot be what keeps VIPs away here.
        cw.Clock->Advance(30'000);
        Customer* c = Refresh(cw);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->IsVip());
    }
    EXPECT_TRUE(cw.Manager().VipCustomerEntities.empty());
}

TEST(CustomerSpawner, SpawnsAreAtLeastOneWallClockSecondApartAtAnyFrameRate) {
    for (int frameMs : {10, 50, 400}) {
        SCOPED_TRACE(frameMs);
        CharacterWorld cw(Shelves(12, 3));
        std::vector<int64_t> spawns;
        int64_t last = cw.Manager().LastRefreshTime();
        // The frame cap makes a spawner that stalls fail the count check below instead of looping
        // for ever.
        for (int f = 0; f < 4000 && spawns.size() < 4; ++f) {
            cw.Clock->Advance(frameMs);
            // The frame's delta time matches the clock's advance, so game time and wall clock run
            // together.
            cw.w.Step(1, static_cast<float>(frameMs) / 1000.0f);
            if (cw.Manager().LastRefreshTime() != last) spawns.push_back(last = cw.Manager().LastRefreshTime());
        }
        ASSERT_EQ(spawns.size(), 4u);
        for (size_t i = 1; i < spawns.size(); ++i) {
            // At 10 ms a frame the gap may be 1000 to 1100 ms, at 400 ms a frame up to 5000.
            int64_t gap = spawns[i] - spawns[i - 1];
            EXPECT_GE(gap, 1000);
            // After the quiet second, an attempt every tenth frame; all succeed here.
            EXPECT_LE(gap, 1000 + 10 * frameMs);
        }
    }
}

TEST(CustomerSpawner, AMissingCustomerConfigurationStopsSpawningWithAWarning) {
    CharacterWorld cw(Shelves(3, 3));
    cw.World->OtherConfig.CustomerConfig.BornPosition.Reset();
    cw.w.log.Clear();
    for (int i = 0; i < 3; ++i) cw.Manager().RefreshCumtomer();
    // Each attempt warns, not just the first; the log was cleared above so that only these three
    // count.
    EXPECT_EQ(cw.w.log.CountWarning("缺少顾客配置"), 3);
    EXPECT_EQ(cw.w.entities->LoadingCount(), 0u);
}
