#include <gtest/gtest.h>

#include "CharacterWorld.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::In;
using sk::test::InsideFootprint;
using sk::test::StoreLayout;

namespace {

// Every solid box of the layout: shelves, the desk, the storage and the blocks.
bool InsideAnyObstacle(const StoreLayout& s, const Vector3& p) {
    for (auto& sh : s.Shelves)
        if (InsideFootprint(p, sh.Position, sk::test::kShelfSize)) return true;
    if (InsideFootprint(p, s.Checkstand, sk::test::kDeskSize)) return true;
    if (InsideFootprint(p, s.Storage, sk::test::kStorageSize)) return true;
    for (auto& b : s.Blocks)
        if (InsideFootprint(p, b.Center, b.Size)) return true;
    return false;
}

}  // namespace

TEST(WalkAroundObstacles, ACustomerGoesRoundAWallToItsShelfAndRoundTheDeskToPay) {
    StoreLayout s;
    s.Spawn = {0, 0, -10};
    s.Shelves = {{{0, 0, 6}, 6, 2}};           // operate point at z = 4.4, behind the wall
    s.Blocks = {{{0, 0, 0}, {14, 2, 1}}};       // a wall straight across the way
    s.Checkstand = {0, 0, -4};                  // operate point at z = -5.6: the desk is in the way back
    CharacterWorld cw(s);
    cw.Desk().PlayerTakeon = true;
    Customer* c = cw.ShowCustomer(false, s.Spawn);
    ASSERT_NE(c, nullptr);
    bool bought = false, paid = false;
    float widest = 0;
    for (int f = 0; f < 3000 && c->Working; ++f) {
        cw.Step();
        Vector3 p = c->transform().Position();
        ASSERT_FALSE(InsideAnyObstacle(s, p)) << "frame " << f << " at " << p.x << ", " << p.z;
        widest = std::max(widest, std::fabs(p.x));
        bought = bought || In<CustomerBuyState>(c);
        paid = paid || In<CustomerCheckoutState>(c);
    }
    EXPECT_TRUE(bought);
    EXPECT_TRUE(paid);
    EXPECT_FALSE(c->Working);
    EXPECT_GT(widest, 7.0f);  // it went round the end of the wall
}

TEST(WalkAroundObstacles, AnAssistantGoesRoundAShelfToTheStorage) {
    StoreLayout s;
    s.Storage = {0, 0, 10};
    s.Shelves = {{{0, 0, 5}, 4, 4}, {{-3, 0, 5}, 4, 4}, {{3, 0, 5}, 4, 4}};
    s.Blocks = {{{0, 0, 5}, {12, 2, 1}}};
    CharacterWorld cw(s);
    Assistant* a = cw.ShowAssistant({0, 0, -2});
    ASSERT_NE(a, nullptr);
    int frames = 0;
    for (; frames < 3000 && !In<AssistantChargeState>(a); ++frames) {
        cw.Step();
        Vector3 p = a->transform().Position();
        ASSERT_FALSE(InsideAnyObstacle(s, p)) << "frame " << frames << " at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(In<AssistantChargeState>(a));
    EXPECT_LT(Vector3::Distance(a->transform().Position(), s.Storage), 3.0f);
}
