#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CharacterWorld.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::In;
using sk::test::StoreLayout;

namespace {

// Six stocked shelves in two rows and the till to one side, as in a full store.
StoreLayout FullStore(bool cashier) {
    StoreLayout s;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            s.Shelves.push_back({{-6.0f + 6.0f * static_cast<float>(col), 0, 6.0f - 6.0f * static_cast<float>(row)}, 6, 6});
    s.Spawn = {0, 0, -12};
    s.Checkstand = {8, 0, -6};
    s.Cashier = cashier;
    return s;
}

struct Crowd {
    std::vector<Customer*> Customers;
    int32_t Paid = 0;  // desk money gained
};

// Shows one customer a second at the door until six are in the store, then
// steps `seconds`, checking that every figure keeps its feet on the floor.
Crowd RunCrowd(CharacterWorld& cw, float seconds) {
    Crowd crowd;
    int32_t before = cw.Desk().Money;
    const int frames = static_cast<int>(seconds * 60);
    for (int f = 0; f < frames; ++f) {
        if (f % 60 == 0 && crowd.Customers.size() < 6) crowd.Customers.push_back(cw.ShowCustomer(false, cw.Layout().Spawn));
        cw.Step();
        for (Customer* c : crowd.Customers)
            if (c && c->Working) {
                EXPECT_NEAR(c->transform().Position().y, 0.0f, 0.01f) << "a customer floats or sinks on frame " << f;
                if (std::fabs(c->transform().Position().y) > 0.01f) return crowd;
            }
    }
    crowd.Paid = cw.Desk().Money - before;
    return crowd;
}

}  // namespace

TEST(CrowdAtTheTill, SixCustomersArrivingTogetherAreAllServedByTheCashier) {
    CharacterWorld cw(FullStore(true));
    ASSERT_TRUE(cw.Desk().CashierTakeon);
    Crowd crowd = RunCrowd(cw, 90);
    ASSERT_EQ(crowd.Customers.size(), 6u);
    for (Customer* c : crowd.Customers) {
        ASSERT_NE(c, nullptr);
        std::string state = c->Fsm ? c->Fsm->CurrentStateName() : "gone";
        EXPECT_FALSE(In<CustomerGotoCheckstandState>(c) && c->Fsm->CurrentStateTime() > 20)
            << "customer " << c->EntityId() << " still walks to the till after " << c->Fsm->CurrentStateTime() << " s";
    }
    // Three goods each at three piles of 20 a good.
    EXPECT_EQ(crowd.Paid, 6 * 3 * 3 * 20);
}

// The shelves the customers pick, and so the order they reach the till in,
// follow the seed. Besides the usual one: seeds whose crowd once left a
// customer wedged at the desk's corner behind the others, still walking, its
// neighbours a little farther off than touching.
class CrowdAtTheTillSeeded : public ::testing::TestWithParam<uint64_t> {};

TEST_P(CrowdAtTheTillSeeded, CustomersHeldBackByOthersWaitAndPayOnceThePlayerComes) {
    CharacterWorld cw(FullStore(false), GetParam());
    RunCrowd(cw, 60);
    // Nobody at the till: every customer gets as near as the crowd lets it and waits there.
    int waiting = 0;
    std::string states;
    for (EntityLogic* l : cw.w.entities->GetAllLoadedEntities())
        if (auto* c = dynamic_cast<Customer*>(l); c && c->Working) {
            waiting += In<CustomerWaitCheckoutState>(c);
            Vector3 p = c->transform().Position();
            states += c->Fsm->CurrentStateName() + " at " + std::to_string(p.x) + ", " + std::to_string(p.z) + "; ";
        }
    EXPECT_EQ(waiting, 6) << states;
    EXPECT_EQ(cw.Desk().Money, 0);
    cw.Desk().PlayerTakeon = true;
    cw.Step(60 * 15);
    EXPECT_EQ(cw.Desk().Money, 6 * 3 * 3 * 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrowdAtTheTillSeeded, ::testing::Values(sk::test::TestWorld::kSeed, 5, 15, 16, 18));

// The seed is the whole of the crowd's chance: the same seed walks every
// customer the same way to the same place, another seed sends them elsewhere.
TEST(CrowdAtTheTill, TheSameSeedPlaysTheSameCrowdFrameForFrame) {
    auto play = [](uint64_t seed) {
        CharacterWorld cw(FullStore(false), seed);
        std::vector<Vector3> track;
        std::vector<Customer*> customers;
        for (int f = 0; f < 30 * 60; ++f) {
            if (f % 60 == 0 && customers.size() < 6) customers.push_back(cw.ShowCustomer(false, cw.Layout().Spawn));
            cw.Step();
            for (Customer* c : customers)
                if (c) track.push_back(c->transform().Position());
        }
        return track;
    };
    auto same = [](const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
        return true;
    };
    std::vector<Vector3> first = play(15), again = play(15), other = play(16);
    EXPECT_TRUE(same(first, again)) << "two runs with seed 15 parted";
    EXPECT_FALSE(same(first, other)) << "seeds 15 and 16 played the same crowd";
}
