#pragma once
// The store's invariants for --check (see InvariantChecker.h).
#include <map>
#include <vector>

#include "app/InvariantChecker.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sk::game {

class ShoppingGame;

// Nobody stays in one state longer than StateLimit seconds of game time,
// unless the state's own rule keeps it there for a reason one can see: a
// customer waiting at a till nobody works, an assistant with nothing to stock.
class StateTimeInvariant : public Invariant {
public:
    static constexpr double StateLimit = 120;
    const char* Name() const override { return "state-time"; }
    std::optional<Breach> Check(const CheckFrame& frame) override;
};

// Once the first customer has paid, money reaches the desk or the purse at
// least once in every QuietLimit seconds of game time.
class MoneyFlowInvariant : public Invariant {
public:
    static constexpr double QuietLimit = 300;
    const char* Name() const override { return "money-flow"; }
    std::optional<Breach> Check(const CheckFrame& frame) override;

private:
    Ref<ShoppingGame> m_World;
    bool m_Paid = false;
    double m_LastMoney = 0;
    int64_t m_Desk = 0, m_Purse = 0;
};

// Every figure stands on the floor, inside the level, with finite numbers,
// and no customer or assistant stands inside a fixture.
class FiguresOnTheFloorInvariant : public Invariant {
public:
    static constexpr float FloorTolerance = 0.05f;
    // How near a fixture's outline the middle of a figure may come: the floor
    // ends some 0.4 m from every fixture, and a figure is 0.35 m wide.
    static constexpr float FixtureClearance = 0.3f;
    const char* Name() const override { return "on-the-floor"; }
    std::optional<Breach> Check(const CheckFrame& frame) override;

private:
    void Survey();
    Ref<ShoppingGame> m_World;
    struct Footprint {
        std::string Path;
        Vector3 Min, Max;
    };
    std::vector<Footprint> m_Fixtures;
};

// Pools and counts stay bounded: no more customers than shelves, and a cap on
// entities, state machines and running tweens.
class BoundedCountsInvariant : public Invariant {
public:
    static constexpr size_t MaxEntities = 600;
    static constexpr size_t MaxStateMachines = 120;
    static constexpr size_t MaxTweens = 3000;
    const char* Name() const override { return "bounded"; }
    std::optional<Breach> Check(const CheckFrame& frame) override;
};

// Money is neither made nor lost. What the open store holds (the purse, the
// desk, the vending tills and what was paid into unfinished plates; a bundle
// in flight is already counted on the desk or till it flies to) changes from
// one frame to the next exactly by the sales, rewards and purchases of the
// money journal (game/model/MoneyLedger.h).
class MoneyLedgerInvariant : public Invariant {
public:
    const char* Name() const override { return "money-ledger"; }
    std::optional<Breach> Check(const CheckFrame& frame) override;

    struct Holdings {
        int64_t Purse = 0, Desk = 0, Tills = 0, Plates = 0;
        int64_t Total() const { return Purse + Desk + Tills + Plates; }
    };
    static Holdings Count(ShoppingGame& world);

private:
    Ref<ShoppingGame> m_World;
    int64_t m_Held = 0, m_Net = 0;
};

}  // namespace sk::game
