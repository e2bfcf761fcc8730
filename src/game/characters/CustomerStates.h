#pragma once
// The customer's state machine: from the door to a shelf, goods into the
// bags, to the checkstand, a wait until somebody serves, money piles onto the
// desk and back out. Every count here is of frames, not seconds.
#include <cstdint>

#include "game/characters/Customer.h"
#include "engine/framework/Fsm.h"
#include "engine/core/GameObject.h"

namespace sk::game {

class MoneyPileComponent;

using CustomerFsm = sk::Fsm<Customer>;

// One frame at the door.
class CustomerWaitState : public FsmState<Customer> {
public:
    int32_t CheckInterval = 0;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
};

// Picks a free stocked shelf and walks to it; leaves when there is none.
class CustomerFindShelfState : public FsmState<Customer> {
public:
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
    static constexpr float ArriveDistance = 2.0f;
};

// Takes one good every BuyTime frames until the shelf runs out or, for a
// normal customer, the hands are full.
class CustomerBuyState : public FsmState<Customer> {
public:
    int32_t m_Tick = 0;
    int32_t NextStateTime = 100;
    int32_t BuyTime = 10;
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
};

// A VIP leaves a tip near the shelf before going to pay.
class VipCustomerPutTipsState : public FsmState<Customer> {
public:
    int32_t m_Tick = 0;
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
    static constexpr int32_t TipFrame = 30;
    static constexpr int32_t LeaveFrame = 51;
};

// Walks to a checkstand's operate point and gives the shelf free.
class CustomerGotoCheckstandState : public FsmState<Customer> {
public:
    Ref<GameObject> Checkstand;
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
    static constexpr float ArriveDistance = 1.0f;
};

// Waits, for as long as it takes, until a cashier or the player is at the till.
class CustomerWaitCheckoutState : public FsmState<Customer> {
public:
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
};

// Pays in money piles, one every third frame, for at most 100 frames.
class CustomerCheckoutState : public FsmState<Customer> {
public:
    int32_t m_Tick = 0;
    int64_t m_MoneyCount = 0;
    int32_t m_MoneyIndex = 0;
    Ref<game::MoneyPileComponent> MoneyPileComponent;
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
    static constexpr int32_t PileInterval = 3;
    static constexpr int32_t MaxFrames = 100;
};

// Walks back to the door and is hidden there.
class CustomerGotoOutsideState : public FsmState<Customer> {
public:
    void OnEnter(CustomerFsm& fsm) override;
    void OnUpdate(CustomerFsm& fsm, float, float) override;
    static constexpr float ArriveDistance = 3.0f;
};

}  // namespace sk::game
