/*
 * Follows customers through a visit: choosing a shelf, buying, a VIP's tip, waiting at the till,
 * paying and leaving. The tests show a customer at the door, step until it enters the state of
 * interest and often count frames from there, because the timing is part of what is checked. The
 * states are tied together by the customer's Capacity, which counts the goods it carries, by the
 * shelf's claim in CurrentCustomer and by the money on the desk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CharacterWorld.h"
#include "game/store/FlyingEntities.h"
#include "game/store/MoneyPileComponent.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::In;
using sk::test::StoreLayout;

namespace {

// With a single shelf the customer has no choice to make, and with `stocked` at 0 it has nowhere
// to shop at all.
StoreLayout OneShelf(int stocked) {
    StoreLayout s;
    s.Shelves = {{{0, 0, 0}, 8, stocked}};
    s.Spawn = {0, 0, -8};
    return s;
}

}  // namespace

TEST(CustomerBuy, TakesAGoodEveryTenthFrameUntilTheShelfOrTheHandsRunOut) {
    struct Case {
        const char* name;
        int stocked;
        bool vip;
        std::vector<int> takes;  // frames after arriving at the shelf
        int leaveFrame;
        bool toTips;  // else to the checkstand
    };
    // Full hands end the buying on the very frame of the last take, so three goods leave at 30. An
    // empty shelf is noticed only at the next tenth frame: one good is taken at 10 and the
    // customer leaves at 20, seven are taken by 70 and it leaves at 80.
    const Case cases[] = {
        {"hands full at capacity 3", 5, false, {10, 20, 30}, 30, false},
        {"shelf runs out first", 1, false, {10}, 20, false},
        {"a VIP takes all seven", 7, true, {10, 20, 30, 40, 50, 60, 70}, 80, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterWorld cw(OneShelf(k.stocked));
        Customer* c = cw.ShowCustomer(k.vip, cw.Layout().Spawn);
        ASSERT_NE(c, nullptr);
        ASSERT_GT(cw.StepUntil([&] { return In<CustomerBuyState>(c); }), 0);
        // The shelf is claimed by the time the customer arrives, which keeps it from counting as
        // free for others.
        EXPECT_EQ(cw.Shelf(0).CurrentCustomer.Get(), c);

        std::vector<int> takes;
        int leave = -1;
        // If the customer never leaves the state within 200 frames, `leave` stays -1 and the check
        // on it fails.
        for (int f = 1; f <= 200 && leave < 0; ++f) {
            int before = c->Capacity;
            cw.Step();
            if (c->Capacity > before) takes.push_back(f);
            if (!In<CustomerBuyState>(c)) leave = f;
        }
        EXPECT_EQ(takes, k.takes);
        EXPECT_EQ(leave, k.leaveFrame);
        EXPECT_EQ(c->Capacity, static_cast<int>(k.takes.size()));
        // Goods only change hands: 5 stocked and 3 taken must leave 2 on the shelf.
        EXPECT_EQ(cw.Shelf(0).GoodsCount(), k.stocked - static_cast<int>(k.takes.size()));
        if (k.toTips) {
            EXPECT_TRUE(In<VipCustomerPutTipsState>(c));
            EXPECT_EQ(cw.Shelf(0).CurrentCustomer.Get(), c);  // still held while tipping
        } else {
            EXPECT_TRUE(In<CustomerGotoCheckstandState>(c));
            EXPECT_EQ(cw.Shelf(0).CurrentCustomer.Get(), nullptr);  // given free on the way to pay
        }
    }
}

TEST(CustomerBuy, AVipTipsOnItsThirtiethFrameNearTheShelfAndGoesToPayOnTheFiftyFirst) {
    CharacterWorld cw(OneShelf(2));
    Customer* c = cw.ShowCustomer(true, cw.Layout().Spawn);
    ASSERT_GT(cw.StepUntil([&] { return In<VipCustomerPutTipsState>(c); }), 0);
    int tipFrame = cw.StepUntil([&] { return cw.CountShown<Tips>() > 0; }, 100);
    // Asked for on the 30th frame, on screen once the entity manager has shown it.
    EXPECT_GE(tipFrame, 30);
    EXPECT_LE(tipFrame, 31);
    Tips* tip = nullptr;
    for (EntityLogic* l : cw.w.entities->GetAllLoadedEntities())
        if (auto* t = dynamic_cast<Tips*>(l)) tip = t;
    ASSERT_TRUE(tip && tip->Data);
    Vector3 op = cw.Shelf(0).OperatePosition;
    // The tip lands a whole number of units from the operating spot along x, from -3 to 2, and
    // level with it in z.
    float dx = tip->Data->Center.x - op.x;
    EXPECT_FLOAT_EQ(dx, std::round(dx));
    EXPECT_GE(dx, -3.0f);
    EXPECT_LE(dx, 2.0f);
    EXPECT_FLOAT_EQ(tip->Data->Center.z, op.z);
    // StepUntil counts from here, so the frames already spent waiting for the tip are taken off: a
    // tip seen on frame 31 leaves 20 to go.
    EXPECT_EQ(cw.StepUntil([&] { return In<CustomerGotoCheckstandState>(c); }, 100), 51 - tipFrame);
}

TEST(CustomerCheckout, PlacesAPileEveryThirdFrameForAtMostHundredFrames) {
    struct Case {
        const char* name;
        int64_t price;
        int carried;
        int piles;
        int leaveFrame;
    };
    // A pile is worth 20. Three goods at 60 make 3 * 3 = 9 piles, the last on frame 27, when the
    // customer leaves. Fifty piles do not fit: every third frame up to 99 gives 33, and frame 100
    // ends it. Goods at 10 make no pile, because the division is done for each good; the total of
    // 30 would have made one.
    const Case cases[] = {
        {"three goods at 60", 60, 3, 9, 27},
        {"owing fifty piles", 20, 50, 33, 100},
        {"owing nothing", 10, 3, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterWorld cw(OneShelf(3));
        Customer* c = cw.ShowCustomer(false, cw.Layout().Spawn);
        ASSERT_GT(cw.StepUntil([&] { return In<CustomerWaitCheckoutState>(c); }), 0);
        // Nobody at the till: the customer waits.
        cw.Step(300);
        // Still waiting after 300 frames shows that time alone does not open the checkout.
        ASSERT_TRUE(In<CustomerWaitCheckoutState>(c));

        // Price and load are replaced while the customer still waits, so they are in place before
        // the checkout state is entered.
        cw.World->GoodsPrice = k.price;
        c->Capacity = k.carried;
        cw.Desk().PlayerTakeon = true;
        ASSERT_TRUE(cw.StepUntil([&] { return In<CustomerCheckoutState>(c); }, 2) > 0);

        std::vector<int> placed;
        int leave = -1;
        for (int f = 1; f <= 150 && leave < 0; ++f) {
            int32_t before = cw.Desk().Money;
            cw.Step();
            if (cw.Desk().Money > before) placed.push_back(f);
            if (!In<CustomerCheckoutState>(c)) leave = f;
        }
        // Must be an ASSERT, since the loop below indexes `placed` up to the expected number of
        // piles.
        ASSERT_EQ(static_cast<int>(placed.size()), k.piles);
        for (int i = 0; i < k.piles; ++i) EXPECT_EQ(placed[i], 3 * (i + 1));
        EXPECT_EQ(leave, k.leaveFrame);
        EXPECT_EQ(cw.Desk().Money, 20 * k.piles);
        auto* pile = cw.World->MoneyPileOnDesk->GetComponent<MoneyPileComponent>();
        ASSERT_NE(pile, nullptr);
        EXPECT_EQ(pile->MoneyIndex, k.piles);
        EXPECT_TRUE(In<CustomerGotoOutsideState>(c));

        // Back out through the door, then gone.
        ASSERT_GT(cw.StepUntil([&] { return !c->Working; }), 0);
        EXPECT_LT(Vector3::Distance(c->transform().Position(), cw.Layout().Spawn), 3.0f);
        EXPECT_TRUE(cw.Manager().CustomerEntities.empty());
    }
}

TEST(CustomerLifecycle, NoFreeShelfSendsItStraightOutAndAShowAgainStartsAfresh) {
    CharacterWorld cw(OneShelf(0));
    Customer* c = cw.ShowCustomer(false, cw.Layout().Spawn);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Fsm->Name(), Customer::FsmName(c->EntityId()));
    EXPECT_EQ(cw.Manager().CustomerEntities.size(), 1u);
    ASSERT_GT(cw.StepUntil([&] { return !c->Working; }, 10), 0);
    // Leaving also destroys the state machine; the count of 0 further down shows that none is left
    // registered.
    EXPECT_EQ(c->Fsm, nullptr);
    EXPECT_EQ(cw.Desk().Money, 0);
    EXPECT_TRUE(cw.Manager().CustomerEntities.empty());
    EXPECT_EQ(cw.w.fsm.Count(), 0u);

    // The pooled object comes back empty-handed with a machine named after its new id.
    c->Capacity = 4;
    // Leaves the hidden object dirty on purpose, with goods in hand and a bag visible, so the
    // checks below prove that showing it resets both.
    c->Bags.front()->SetActive(true);
    cw.Stock(0, 3);
    Customer* again = cw.ShowCustomer(false, cw.Layout().Spawn);
    // The same object has to come back from the pool, or the reset checks would pass on a fresh
    // one.
    ASSERT_EQ(again, c);
    EXPECT_EQ(again->Capacity, 0);
    for (auto& bag : again->Bags) EXPECT_FALSE(bag->ActiveSelf());
    ASSERT_NE(again->Fsm, nullptr);
    EXPECT_EQ(again->Fsm->Name(), Customer::FsmName(again->EntityId()));
    EXPECT_TRUE(again->Working);
}

TEST(CustomerLifecycle, AShelfFoundEmptyOnArrivalIsLetGoAndAnotherChosen) {
    StoreLayout s;
    s.Shelves = {{{-4, 0, 0}, 6, 2}, {{4, 0, 0}, 6, 2}};
    s.Spawn = {0, 0, -8};
    CharacterWorld cw(s);
    Customer* c = cw.ShowCustomer(false, s.Spawn);
    cw.Step();
    ASSERT_TRUE(In<CustomerFindShelfState>(c));
    ShelfComponent* first = c->TargetShelf.Get();
    ASSERT_NE(first, nullptr);
    // Either shelf may be picked, so the test notes which one it was; 1 - firstIndex is then the
    // other.
    size_t firstIndex = first == &cw.Shelf(0) ? 0 : 1;
    cw.Stock(firstIndex, 0);  // emptied by somebody else on the way
    ASSERT_GT(cw.StepUntil([&] { return c->TargetShelf.Get() != first; }), 0);
    EXPECT_EQ(c->TargetShelf.Get(), &cw.Shelf(1 - firstIndex));
    // The claim on the empty shelf must be dropped, or it would stay barred to others once
    // restocked.
    EXPECT_EQ(first->CurrentCustomer.Get(), nullptr);
    EXPECT_EQ(cw.Shelf(1 - firstIndex).CurrentCustomer.Get(), c);
}
