/*
 * Steps assistants between the storage and the shelves and pins down the timing, the goods counts
 * and the choice of shelf. The charging, unloading and two-assistant tests show figures in a
 * CharacterWorld and watch their state frame by frame. The choice test calls GetFreeShelf directly
 * and steps no frames, so stock and positions stay as it sets them. Shelf stock is the lever
 * throughout: a full store keeps a loaded assistant waiting, and free places send it off.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CharacterWorld.h"

using namespace sk;
using namespace sk::game;
using sk::test::CharacterWorld;
using sk::test::In;
using sk::test::StoreLayout;

namespace {

constexpr float kFrame = 1.0f / 64;  // exact in binary, so half a second is 32 frames

}  // namespace

TEST(AssistantCharge, GainsAGoodPerChargeIntervalAndWaitsWhenFull) {
    StoreLayout s;
    s.Shelves = {{{0, 0, 0}, 4, 4}};  // full: nothing to take goods to
    CharacterWorld cw(s);
    // Seconds for one good: at 1/64 s a frame, 0.5 s is 32 frames, hence gains at 32, 64, 96 and
    // 128.
    cw.World->MainCharacter->ChargeSpeed = 0.5f;
    cw.World->AssistantCapacity = 4;
    Assistant* a = cw.ShowAssistant(s.Storage + Vector3{0, 0, -2.5f});
    ASSERT_NE(a, nullptr);
    ASSERT_GT(cw.StepUntil([&] { return In<AssistantChargeState>(a); }, 10), 0);

    std::vector<int> gains;
    // Runs well past the fourth gain at frame 128, so a fifth at 160 would show if the limit were
    // not kept.
    for (int f = 1; f <= 200; ++f) {
        int before = a->Capacity;
        cw.w.Step(1, kFrame);
        if (a->Capacity > before) gains.push_back(f);
    }
    EXPECT_EQ(gains, (std::vector<int>{32, 64, 96, 128}));
    EXPECT_EQ(a->Capacity, 4);
    EXPECT_TRUE(In<AssistantWaitState>(a));
    int shown = 0;
    for (auto& bag : a->Bags) shown += bag->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(a->Charging(), false);  // at the limit
}

TEST(AssistantUnload, OneGoodEveryTenthFrameAndARefusedGoodGoesBackIntoTheHands) {
    struct Case {
        const char* name;
        int stocked;  // of 6 places
        int carried;
        int carriedAfter;
    };
    const Case cases[] = {
        {"two free places, four goods", 4, 4, 2},
        {"room for all, two goods", 0, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoreLayout s;
        // Full at first, so the assistant loads up and has to wait; Stock then opens the places
        // the case asks for.
        s.Shelves = {{{0, 0, 0}, 6, 6}};
        CharacterWorld cw(s);
        cw.World->MainCharacter->ChargeSpeed = 0.05f;
        cw.World->AssistantCapacity = k.carried;
        Assistant* a = cw.ShowAssistant(s.Storage + Vector3{0, 0, -2.5f});
        ASSERT_GT(cw.StepUntil([&] { return In<AssistantWaitState>(a); }), 0);
        cw.Stock(0, k.stocked);
        ASSERT_GT(cw.StepUntil([&] { return In<AssistantFindShelfState>(a); }, 2), 0);
        EXPECT_EQ(cw.Shelf(0).CurrentAssistant.Get(), a);
        ASSERT_GT(cw.StepUntil([&] { return In<AssistantTakeonState>(a); }), 0);
        EXPECT_EQ(cw.Shelf(0).CurrentAssistant.Get(), nullptr);  // unloads without a claim

        // Frames count from the one after the unloading state was first seen. With two free places
        // and four goods, frames 10 and 20 place one each and the try at 30 is refused, leaving
        // two in hand. With two goods the hands are empty after frame 20, and the state still ends
        // at 30.
        std::vector<int> unloads;
        int leave = -1;
        for (int f = 1; f <= 100 && leave < 0; ++f) {
            int before = cw.Shelf(0).GoodsCount();
            cw.Step();
            if (cw.Shelf(0).GoodsCount() > before) unloads.push_back(f);
            if (!In<AssistantTakeonState>(a)) leave = f;
        }
        EXPECT_EQ(unloads, (std::vector<int>{10, 20}));
        EXPECT_EQ(leave, 30);
        EXPECT_EQ(a->Capacity, k.carriedAfter);
        int shown = 0;
        for (auto& bag : a->Bags) shown += bag->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, k.carriedAfter);
        // The only shelf is full now (or the hands are empty): back to the storage.
        EXPECT_TRUE(In<AssistantFindStorageState>(a));
    }
}

TEST(AssistantShelfChoice, PrefersEmptyShelvesAndPicksAmongTheFiveNearest) {
    StoreLayout s;
    // Seven shelves in a row along x; the assistant stands at the left end.
    for (int i = 0; i < 7; ++i) s.Shelves.push_back({{-15.0f + 4.0f * static_cast<float>(i), 0, 0}, 4, 0});
    CharacterWorld cw(s);
    Scene& scene = *cw.w.engine.GetScene("test");
    GameObject* figure = scene.CreateGameObject("Assistant");
    // The shelves stand at x -15 to 9, which is 4 m to 28 m from here, so index order is also
    // order of distance.
    figure->transform().SetPosition({-19, 0, 0});
    auto* a = figure->AddComponent<Assistant>();

    // Choices may differ from call to call, so they are gathered in a set. Comparing sets shows
    // both a shelf that should not turn up, null included, and an expected one left out.
    auto picks = [&](int n) {
        std::set<ShelfComponent*> seen;
        for (int i = 0; i < n; ++i) seen.insert(a->GetFreeShelf());
        return seen;
    };
    auto shelves = [&](std::initializer_list<size_t> idx) {
        std::set<ShelfComponent*> out;
        for (size_t i : idx) out.insert(&cw.Shelf(i));
        return out;
    };

    // Seven empty: the two farthest are never chosen.
    cw.Stock(6, 0);
    EXPECT_EQ(picks(300), shelves({0, 1, 2, 3, 4}));

    // Two empty, the rest half full or full: always an empty one.
    for (size_t i = 0; i < 7; ++i) cw.Stock(i, i == 1 || i == 5 ? 0 : 2);
    // Shelf 5 is the sixth nearest of the row and is still chosen: the limit of five applies among
    // the empty shelves, not the whole row.
    EXPECT_EQ(picks(100), shelves({1, 5}));

    // Claimed and inactive shelves are skipped; with no empty one left, any not full.
    cw.Shelf(1).CurrentAssistant = a;
    cw.Shelf(5).gameObject().SetActive(false);
    for (size_t i : {0u, 2u, 3u}) cw.Stock(i, 4);
    EXPECT_EQ(picks(100), shelves({4, 6}));

    for (size_t i : {4u, 6u}) cw.Stock(i, 4);
    EXPECT_EQ(a->GetFreeShelf(), nullptr);
}

TEST(AssistantShelfChoice, TwoAssistantsNeverHeadForTheSameShelf) {
    StoreLayout s;
    s.Shelves = {{{-4, 0, 0}, 4, 0}, {{4, 0, 0}, 4, 0}};
    CharacterWorld cw(s);
    cw.World->MainCharacter->ChargeSpeed = 0.05f;
    cw.World->AssistantCapacity = 2;
    Assistant* a = cw.ShowAssistant(s.Storage + Vector3{1, 0, -2.5f}, 900001);
    Assistant* b = cw.ShowAssistant(s.Storage + Vector3{-1, 0, -2.5f}, 900002);
    int together = 0;
    for (int f = 0; f < 600; ++f) {
        cw.Step();
        if (In<AssistantFindShelfState>(a) && In<AssistantFindShelfState>(b)) {
            ++together;
            ASSERT_NE(a->TargetShelf.Get(), b->TargetShelf.Get()) << "frame " << f;
        }
    }
    EXPECT_GT(together, 0);  // both were on their way at once
}
