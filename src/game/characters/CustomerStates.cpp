/*
 * Carries a customer through the store, each state handing over to the next: wait, find a shelf,
 * buy, walk to the checkstand, wait for service, pay, leave. A VIP tips between buying and
 * walking, and a shelf found empty on arrival leads back to the search. The states share the
 * customer itself: TargetShelf and the shelf's CurrentCustomer hold the claim from the search
 * until the walk to the checkstand begins, and Capacity sets the size of the payment.
 */
#include "game/characters/CustomerStates.h"

#include <random>
#include <vector>

#include "game/store/CashierComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/services/GameEntry.h"
#include "engine/tween/Tween.h"
#include "game/services/Extensions.h"
#include "game/characters/EntityExtension.h"
#include "game/services/IStoreContext.h"
#include "game/model/MoneyLedger.h"

namespace sk::game {

namespace {

IStoreContext* World() { return GameEntry::Store; }

// Lets go of the shelf if this customer holds it.
void ReleaseShelf(Customer& c) {
    // The owner check keeps a release from wiping out another customer's claim.
    if (ShelfComponent* shelf = c.TargetShelf.Get())
        if (shelf->CurrentCustomer == &c) shelf->CurrentCustomer = nullptr;
}

ShelfComponent* ChooseShelf() {
    IStoreContext* world = World();
    if (!world) return nullptr;
    std::vector<ShelfComponent*> free;
    for (auto& ref : world->ShelfList()) {
        ShelfComponent* shelf = ref.Get();
        if (shelf && shelf->gameObject().ActiveInHierarchy() && !shelf->CurrentCustomer && !shelf->IsEmpty())
            free.push_back(shelf);
    }
    return Extensions::Random(free).value_or(nullptr);
}

// A whole number of units in [lo, hi).
int RandomOffset(int lo, int hi) {
    std::mt19937 generator(Extensions::FreshSeed());
    // The standard distribution includes both ends, hence hi - 1: (-3, 3) gives -3 to 2. lo must
    // be below hi.
    return std::uniform_int_distribution<int>(lo, hi - 1)(generator);
}

}  // namespace

void CustomerWaitState::OnUpdate(CustomerFsm& fsm, float, float) { ChangeState<CustomerFindShelfState>(fsm); }

void CustomerFindShelfState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    // A shelf found empty on arrival is let go before another is chosen, so
    // it is free for the next customer once it is stocked again.
    ReleaseShelf(c);
    ShelfComponent* shelf = ChooseShelf();
    c.TargetShelf = shelf;
    if (!shelf) {
        ChangeState<CustomerGotoOutsideState>(fsm);
        return;
    }
    // Claimed when chosen, not on arrival, so that ChooseShelf gives it to nobody else while this
    // customer is on the way.
    shelf->CurrentCustomer = &c;
    c.Agent().SetDestination(shelf->OperatePosition);
    c.Move();
}

void CustomerFindShelfState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    ShelfComponent* shelf = c.TargetShelf.Get();
    if (!shelf) {
        ChangeState<CustomerGotoOutsideState>(fsm);
        return;
    }
    if (c.HasArrived(shelf->OperatePosition, ArriveDistance)) {
        ChangeState<CustomerBuyState>(fsm);
        return;
    }
    c.WalkTo(shelf->OperatePosition, true);
}

void CustomerBuyState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    // This state can be entered again after another search, so the count restarts and the first
    // good is tried for on the tenth update.
    m_Tick = 0;
    ShelfComponent* shelf = c.TargetShelf.Get();
    if (!shelf || shelf->IsEmpty()) {
        ChangeState<CustomerFindShelfState>(fsm);
        return;
    }
    c.Stop();
    if (Animator* a = c.AnimationController.Get()) a->Play(c.IsVip() ? "Ani_VIPPayUp1" : "Ani_NPCPayup2");
}

void CustomerBuyState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    ++m_Tick;
    if (m_Tick % BuyTime != 0) return;
    ShelfComponent* shelf = c.TargetShelf.Get();
    GameObject* good = shelf ? shelf->Takeoff(&c) : nullptr;
    // A missing shelf or an empty-handed Takeoff ends the buying. The shelf stays claimed until
    // CustomerGotoCheckstandState, also while a VIP tips.
    if (!good) {
        if (c.IsVip())
            ChangeState<VipCustomerPutTipsState>(fsm);
        else
            ChangeState<CustomerGotoCheckstandState>(fsm);
        return;
    }
    IStoreContext* world = World();
    if (!c.IsVip() && world && c.Capacity >= world->Tuning().CustomerCapacity) ChangeState<CustomerGotoCheckstandState>(fsm);
}

void VipCustomerPutTipsState::OnEnter(CustomerFsm& fsm) {
    if (Animator* a = fsm.Owner()->AnimationController.Get()) a->CrossFade("Ani_VIPPayUp1", 0.1f);
}

void VipCustomerPutTipsState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    ++m_Tick;
    // Equality makes the tip appear once, on frame 30; the VIP then lingers until frame 51. The
    // count needs no reset, since no state leads back here within one appearance.
    if (m_Tick == TipFrame) {
        auto tip = std::make_shared<TipsData>();
        GameObject* hand = c.LeftHand.Get();
        tip->SetPosition(hand ? hand->transform().Position() : c.transform().Position());
        Vector3 center = c.TargetShelf ? c.TargetShelf->OperatePosition : c.transform().Position();
        center.x += static_cast<float>(RandomOffset(-3, 3));
        tip->Center = center;
        EntityExtension::ShowTips(GameEntry::Entity.Need(), tip);
        return;
    }
    if (m_Tick >= LeaveFrame) ChangeState<CustomerGotoCheckstandState>(fsm);
}

void CustomerGotoCheckstandState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    Checkstand = nullptr;
    if (IStoreContext* world = World()) {
        std::vector<const ActivityConfig*> desks;
        for (auto& a : world->Activities())
            if (a.ActivityType == "Checkstand") desks.push_back(&a);
        if (auto pick = Extensions::Random(desks)) Checkstand = (*pick)->CheckstandConfig.WaitingPoint();
    }
    c.Move();
    // Given up on setting off, so the next customer can claim the shelf while this one is still
    // walking and paying.
    ReleaseShelf(c);
}

void CustomerGotoCheckstandState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    GameObject* point = Checkstand.Get();
    if (!point) return;
    Vector3 target = point->transform().Position();
    if (c.HasArrived(target, ArriveDistance)) {
        ChangeState<CustomerWaitCheckoutState>(fsm);
        return;
    }
    // Move only touches the animator; WalkTo is what clears the stop left over from buying and
    // sends the agent off.
    c.WalkTo(target, false);
}

void CustomerWaitCheckoutState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    IStoreContext* world = World();
    if (CheckstandComponent* desk = world ? world->Desk() : nullptr)
        DOLookAt(c.transform(), desk->transform().Position(), 0.5f);
    c.Stop();
}

void CustomerWaitCheckoutState::OnUpdate(CustomerFsm& fsm, float, float) {
    IStoreContext* world = World();
    CheckstandComponent* desk = world ? world->Desk() : nullptr;
    // Each waiting customer checks this for itself, so there is no queue order: all of them go on
    // to pay once the desk is staffed.
    if (desk && (desk->CashierTakeon || desk->PlayerTakeon)) ChangeState<CustomerCheckoutState>(fsm);
}

void CustomerCheckoutState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    IStoreContext* world = World();
    m_MoneyIndex = 0;
    m_MoneyCount = 0;
    const StoreTuning t = world ? world->Tuning() : StoreTuning{};
    // Guards the division; with a count of 0 the first update already ends the state. Otherwise a
    // price of 10 plus 2 extra in piles of 4 makes 3 piles per good, so 9 for a Capacity of 3.
    if (world && t.SingleMoneyPileAmount != 0)
        m_MoneyCount = ((t.GoodsPrice + t.ExtraMoney) / static_cast<int64_t>(t.SingleMoneyPileAmount)) *
                       static_cast<int64_t>(c.Capacity);
    c.Stop();
    if (Animator* a = c.AnimationController.Get()) a->Play("Ani_NPCPayUp1");
    if (!world) return;
    if (CashierComponent* cashier = world->DeskCashier())
        if (Animator* a = cashier->AnimationController.Get()) a->Play("Ani_NPCCollect1", 0, 0.0f);
    if (!MoneyPileComponent)
        if (GameObject* desk = world->DeskMoneyPile()) MoneyPileComponent = desk->GetComponent<game::MoneyPileComponent>();
}

void CustomerCheckoutState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    IStoreContext* world = World();
    ++m_Tick;
    if (m_Tick % PileInterval == 0 && world) {
        GameObject* desk = world->DeskMoneyPile();
        game::MoneyPileComponent* pile = MoneyPileComponent.Get();
        GameObject* slot = desk;
        if (pile) {
            // The index belongs to the pile, not to this customer, so the next payer goes on where
            // the last one ended. Past the last child the money flies to the desk object itself.
            if (desk && pile->MoneyIndex < desk->transform().ChildCount())
                slot = &desk->transform().GetChild(pile->MoneyIndex)->gameObject();
            ++pile->MoneyIndex;
        }
        ++m_MoneyIndex;
        if (CheckstandComponent* checkstand = world->Desk()) {
            // The sum is booked when the pile is launched, not when it lands.
            checkstand->Money += world->Tuning().SingleMoneyPileAmount;
            MoneyLedger::Sale(world->Tuning().SingleMoneyPileAmount);
        }
        auto money = std::make_shared<MoneyData>(EntityExtension::GenerateSerialId(GameEntry::Entity.Need()));
        money->SetPosition(c.transform().Position());
        money->TargetObject = slot;
        money->MoveCase = 2;
        if (CheckstandComponent* checkstand = world->Desk()) {
            Ref<CheckstandComponent> desk(checkstand);
            // Remembers the desk's emptied count at launch. If that count has changed when this is
            // asked, or the desk is gone, the answer is false.
            money->StillOnPile = [desk, round = checkstand->EmptiedCount()] {
                return desk && desk->EmptiedCount() == round;
            };
        }
        EntityExtension::ShowMoney(GameEntry::Entity.Need(), money);
    }
    // At one pile every three frames the cap of 100 leaves room for 33, so a customer due to pay
    // 40 still leaves then.
    if (m_MoneyIndex >= m_MoneyCount || m_Tick == MaxFrames) ChangeState<CustomerGotoOutsideState>(fsm);
}

void CustomerGotoOutsideState::OnEnter(CustomerFsm& fsm) {
    Customer& c = *fsm.Owner();
    c.Move();
    c.Agent().Radius = 0.1f;
}

void CustomerGotoOutsideState::OnUpdate(CustomerFsm& fsm, float, float) {
    Customer& c = *fsm.Owner();
    c.WalkTo(c.BornPosition, false);
    // A customer that found no free shelf at the door is already within 3 units and vanishes
    // almost at once. OnHide destroys this state machine, so hiding stays the last step.
    if (c.HasArrived(c.BornPosition, ArriveDistance)) EntityExtension::HideEntity(GameEntry::Entity.Need(), &c);
}

}  // namespace sk::game
