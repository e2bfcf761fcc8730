#pragma once
// The game's money journal: every amount that enters the store's money
// (sales at the desk and at the vending machines, rewards: tips, pickups,
// advert money) and every amount that leaves it (purchases: panel items and
// finished unlock plates). Moving money between the purse, the desk, a till
// and a plate is no entry. The --check ledger compares what the store holds
// with these totals every frame; the game itself never reads them.
#include <cstdint>

namespace sk::game {

struct MoneyLedger {
    static void Sale(int64_t amount) { s_In += amount; }
    static void Reward(int64_t amount) { s_In += amount; }
    static void Purchase(int64_t amount) { s_Out += amount; }
    // Everything that came in, less everything that went out, since the run began.
    static int64_t Net() { return s_In - s_Out; }

private:
    static inline int64_t s_In = 0;
    static inline int64_t s_Out = 0;
};

}  // namespace sk::game
