/*
 * Checks the order in which a figure's bag slots fill and empty. Slots are shown one by one from a
 * chosen first slot, wrapping at the end, and hidden again from the last one shown. Null comes
 * back when none is left to show or hide, and a slot whose object has been destroyed is passed
 * over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "game/store/BagSlots.h"

using namespace sk;
using namespace sk::game;

namespace {
// All the slots have the same name, so tests tell them apart by pointer, through the index they
// share in both lists.
struct Figure {
    Engine engine;
    std::vector<GameObject*> slots;
    std::vector<Transform*> found;
    explicit Figure(int n) {
        Scene& s = engine.CreateScene("s");
        GameObject* root = s.CreateGameObject("Figure");
        for (int i = 0; i < n; ++i) {
            slots.push_back(s.CreateGameObject("Bag_1", root));
            found.push_back(&slots.back()->transform());
        }
    }
};
}  // namespace

TEST(BagSlots, FillFromTheTurnedFirstSlotAndEmptyFromTheLastFull) {
    struct Case {
        int slots;
        // The index of the slot that fills first, taken modulo the slot count: a turn of 4 on 3
        // slots starts at 1 and gives 1, 2, 0.
        size_t turn;
        std::vector<int> fillOrder;  // indexes into the found slots
    } cases[] = {
        {4, 0, {0, 1, 2, 3}},
        {4, 1, {1, 2, 3, 0}},
        {3, 4, {1, 2, 0}},  // a turn past the end wraps
    };
    for (const Case& c : cases) {
        Figure f(c.slots);
        BagSlots bags;
        bags.Assign(f.found, c.turn);
        bags.HideAll();
        ASSERT_EQ(bags.size(), static_cast<size_t>(c.slots));
        for (int expected : c.fillOrder) EXPECT_EQ(bags.ShowNext(0.1f), f.slots[expected]) << c.turn;
        EXPECT_EQ(bags.ShowNext(0.1f), nullptr);  // all full
        EXPECT_EQ(bags.ShownCount(), c.slots);
        EXPECT_FLOAT_EQ(f.slots[c.fillOrder[0]]->transform().LocalScale().x, 0.1f);
        // Walks the fill order backwards, since the last slot filled must be the first one
        // emptied.
        for (auto it = c.fillOrder.rbegin(); it != c.fillOrder.rend(); ++it) EXPECT_EQ(bags.HideLast(), f.slots[*it]);
        EXPECT_EQ(bags.HideLast(), nullptr);  // all empty
        EXPECT_EQ(bags.ShownCount(), 0);
    }
}

TEST(BagSlots, ASlotDestroyedWithItsModelIsSkipped) {
    Figure f(3);
    BagSlots bags;
    bags.Assign(f.found);
    bags.HideAll();
    f.slots[0]->Destroy();
    // The frame lets the destruction take effect before the slots are used, while the bag list
    // still has its entry for the lost slot.
    f.engine.Frame(0.016f);
    EXPECT_EQ(bags.ShowNext(1.0f), f.slots[1]);
    EXPECT_EQ(bags.HideLast(), f.slots[1]);
    EXPECT_EQ(bags.HideLast(), nullptr);
}
