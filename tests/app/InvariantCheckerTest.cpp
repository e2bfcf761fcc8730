/*
 * Runs small simulated stores frame by frame and checks both sides of each rule: lawful play
 * raises no breach, and a planted fault is reported with the right text. Each test builds a
 * CharacterWorld from a layout, gives an InvariantChecker the one invariant it is about, and
 * advances the two together until the first breach. The frame counter belongs to the test and runs
 * on across calls, so it also tells when a breach came. Durations are written as 60 frames times
 * seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/InvariantChecker.h"
#include "app/StoreInvariants.h"
#include "game/characters/CharacterWorld.h"
#include "game/model/MoneyLedger.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::In;
using sk::test::StoreLayout;

namespace {

// The shelf stands at the origin and figures spawn 8 units away along z. The money tests pass 0,
// so the shelf has nothing to sell and money moves only where the test moves it.
StoreLayout OneShelf(int stocked) {
    StoreLayout s;
    s.Shelves = {{{0, 0, 0}, 8, stocked}};
    s.Spawn = {0, 0, -8};
    return s;
}

// Steps the world and runs the checks after every frame; the first breach.
std::optional<std::string> StepChecked(CharacterWorld& cw, InvariantChecker& checker, int frames, int64_t& frame) {
    // The frame number goes up before the check, so on a breach `frame` already counts the frame
    // that broke the rule.
    for (int i = 0; i < frames; ++i) {
        cw.Step();
        ++frame;
        if (auto b = checker.AfterFrame(nullptr, frame, cw.w.engine.clock().Time())) return b;
    }
    return std::nullopt;
}

}  // namespace

TEST(Invariants, AWaitAtATillNobodyWorksIsAllowedAWalkThatNeverArrivesIsNot) {
    // A shelf walled in on every side: the customer walks toward it for ever.
    StoreLayout s = OneShelf(3);
    // The blocks close a ring around the shelf: two walls at z = -3 and 3 run from x = -4 to 4,
    // and the side walls are 6.6 long (3 + 3 + the 0.6 thickness) so that no gap is left at the
    // corners.
    s.Blocks = {{{0, 0, -3}, {8, 2, 0.6f}}, {{0, 0, 3}, {8, 2, 0.6f}}, {{-4, 0, 0}, {0.6f, 2, 6.6f}}, {{4, 0, 0}, {0.6f, 2, 6.6f}}};
    CharacterWorld walled(s);
    InvariantChecker checker;
    checker.Add(std::make_unique<StateTimeInvariant>());
    Customer* c = walled.ShowCustomer(false, s.Spawn);
    ASSERT_NE(c, nullptr);
    int64_t frame = 0;
    // 130 s leaves ten seconds beyond the 120 s limit, so the breach has to fall inside this run.
    auto breach = StepChecked(walled, checker, 60 * 130, frame);
    ASSERT_TRUE(breach.has_value());
    EXPECT_NE(breach->find("state-time"), std::string::npos) << *breach;
    EXPECT_NE(breach->find("customer " + std::to_string(c->EntityId()) + " in CustomerFindShelfState at ("), std::string::npos)
        << *breach;
    // Just past the limit: 120 s and the frame or two before the walk began.
    EXPECT_GT(frame, 60 * 120);
    EXPECT_LT(frame, 60 * 121);

    CharacterWorld open(OneShelf(3));
    InvariantChecker patient;
    patient.Add(std::make_unique<StateTimeInvariant>());
    Customer* waiting = open.ShowCustomer(false, open.Layout().Spawn);
    frame = 0;
    EXPECT_EQ(StepChecked(open, patient, 60 * 200, frame), std::nullopt);
    EXPECT_TRUE(In<CustomerWaitCheckoutState>(waiting));
    // The wait itself has outlasted the 120 s that ended the walk above, so the silence of the
    // checker comes from the state the customer is in and not from too short a run.
    EXPECT_GT(waiting->Fsm->CurrentStateTime(), 150);
}

TEST(Invariants, MoneyMustKeepComingOnceTheFirstCustomerHasPaid) {
    CharacterWorld cw(OneShelf(0));
    InvariantChecker checker;
    checker.Add(std::make_unique<MoneyFlowInvariant>());
    int64_t frame = 0;
    // Nothing sold yet: any quiet is fine.
    EXPECT_EQ(StepChecked(cw, checker, 60 * 400, frame), std::nullopt);
    cw.Desk().Money += 20;
    // The first money on the desk starts the count; 250 s stays below the 300 s limit.
    EXPECT_EQ(StepChecked(cw, checker, 60 * 250, frame), std::nullopt);
    cw.World->MainCharacter->TempMoney += 20;  // collected: money reached the purse
    // 500 s have now passed since the desk was paid but only 250 s since the purse grew, so this
    // passes only if money reaching the purse restarts the count.
    EXPECT_EQ(StepChecked(cw, checker, 60 * 250, frame), std::nullopt);
    // 250 s + 60 s = 310 s of quiet, so the limit is crossed about 50 s into this call.
    auto breach = StepChecked(cw, checker, 60 * 60, frame);
    ASSERT_TRUE(breach.has_value());
    EXPECT_NE(breach->find("money-flow"), std::string::npos) << *breach;
    EXPECT_NE(breach->find("no money reached the desk or the purse for 300 s"), std::string::npos) << *breach;
}

TEST(Invariants, AFigureOffTheFloorInsideAFixtureOrAtNoFiniteSpotIsCaught) {
    struct Case {
        const char* name;
        Vector3 at;
        const char* what;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"floating", {0, 0.4f, -6}, "off the floor"},
        {"inside the shelf", {0, 0, 0}, "walks into Store/Shelf_1"},
        {"outside the level", {60, 0, 0}, "outside the level"},
        {"not a number", {nan, 0, 0}, "not a finite number"},
    };
    // Each case gets its own world and checker, so one misplaced figure cannot colour the next
    // case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterWorld cw(OneShelf(3));
        InvariantChecker checker;
        checker.Add(std::make_unique<FiguresOnTheFloorInvariant>());
        Assistant* a = cw.ShowAssistant({0, 0, -6});
        ASSERT_NE(a, nullptr);
        int64_t frame = 0;
        // Half a second of ordinary play must pass first, which ties the breach below to the move
        // alone.
        ASSERT_EQ(StepChecked(cw, checker, 30, frame), std::nullopt);
        a->transform().SetPosition(k.at);
        // The checker is called without stepping the world, so nothing can move the figure again
        // before it is looked at.
        auto breach = checker.AfterFrame(nullptr, frame, 1.0);
        ASSERT_TRUE(breach.has_value());
        EXPECT_NE(breach->find("assistant " + std::to_string(a->EntityId())), std::string::npos) << *breach;
        EXPECT_NE(breach->find(k.what), std::string::npos) << *breach;
    }
}

TEST(Invariants, MoneyIsOnlyMadeBySalesAndRewardsAndOnlyLostByPurchases) {
    CharacterWorld cw(OneShelf(0));
    InvariantChecker checker;
    checker.Add(std::make_unique<MoneyLedgerInvariant>());
    int64_t frame = 0;
    CharacterComponent& purse = *cw.World->MainCharacter;
    EXPECT_EQ(StepChecked(cw, checker, 5, frame), std::nullopt);
    // A sale on the desk, the desk collected, a purchase: all accounted for.
    cw.Desk().Money += 60;
    // The sale is entered before the next frame is checked; the 60 on the desk would otherwise
    // count as unexplained.
    MoneyLedger::Sale(60);
    EXPECT_EQ(StepChecked(cw, checker, 2, frame), std::nullopt);
    cw.Desk().Money -= 60;
    // Desk -60 and purse +60 leave the total as it was, so a collection needs no ledger entry.
    ASSERT_TRUE(purse.AddMoney(60));
    EXPECT_EQ(StepChecked(cw, checker, 2, frame), std::nullopt);
    ASSERT_TRUE(purse.AddMoneyRightNow(-25));
    MoneyLedger::Purchase(25);
    EXPECT_EQ(StepChecked(cw, checker, 2, frame), std::nullopt);

    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* unexplained;
    };
    // Both faults change money without telling the ledger, one on the desk and one in the purse.
    for (const Case& c : {Case{"money from nowhere on the desk", [&] { cw.Desk().Money += 20; }, "+20 unexplained"},
                          Case{"a charge that bought nothing", [&] { purse.AddMoneyRightNow(-5); }, "-5 unexplained"}}) {
        SCOPED_TRACE(c.what);
        c.fault();
        auto breach = StepChecked(cw, checker, 1, frame);
        ASSERT_TRUE(breach.has_value());
        EXPECT_NE(breach->find("money-ledger"), std::string::npos) << *breach;
        EXPECT_NE(breach->find(c.unexplained), std::string::npos) << *breach;
        // After a report the checker goes on from the new total. Were the first fault carried
        // over, the second would read +20 - 5 = +15 instead of -5.
        EXPECT_EQ(StepChecked(cw, checker, 1, frame), std::nullopt) << "one report per fault";
    }
}
