/*
 * Empties a pile of money into the player's purse for as long as the player stands in its trigger.
 * The linked owner decides the route: a vending machine, a checkstand, or the pile's own Money
 * when neither is set. Each route pays the purse first, then has FlyAndReset send coins to the HUD
 * and reset the linked owner. Labels and the pending sum go through ParticleManager and are
 * display only, so collecting also works without one.
 */
#include "game/store/MoneyPileComponent.h"

#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ParticleManager.h"
#include "game/store/VendingMachineComponent.h"
#include "game/services/GameEntry.h"
#include "engine/physics/Collider.h"
#include "game/services/IStoreContext.h"
#include "game/model/MoneyLedger.h"

namespace sk::game {

namespace {
CharacterComponent* Purse() {
    // Looked up on each call and null without a store; PayPlayer then reports the amount as not
    // taken.
    IStoreContext* store = GameEntry::Store;
    return store ? store->Player() : nullptr;
}

// True when the purse took the amount (a zero amount is refused by the purse itself).
bool PayPlayer(int64_t amount) {
    CharacterComponent* purse = Purse();
    return purse && purse->AddMoney(amount);
}

void AddPending(int64_t amount) {
    if (ParticleManager* pm = GameEntry::ParticleManager) pm->TempMoney += amount;
}

void RisingLabel(const Vector3& at, int64_t amount) {
    if (ParticleManager* pm = GameEntry::ParticleManager) pm->ShowUIMoneyLabel(at, amount);
}
}  // namespace

void MoneyPileComponent::Reflect(FieldList<MoneyPileComponent>& f) {
    f("VendingMachineComponent", &MoneyPileComponent::VendingMachineComponent)(
        "CheckstandComponent", &MoneyPileComponent::CheckstandComponent)("Money", &MoneyPileComponent::Money)(
        "MoneyIndex", &MoneyPileComponent::MoneyIndex)("Id", &MoneyPileComponent::Id);
}

// The check covers linked piles too, so their Id must not be one the store reports as unlocked.
void MoneyPileComponent::Start() {
    // A single pickup collected on an earlier visit stays gone.
    if (IStoreContext* store = GameEntry::Store)
        if (store->IsUnlocked(Id)) gameObject().SetActive(false);
}

void MoneyPileComponent::OnTriggerStay(Collider& other) {
    if (other.gameObject().name() != "Player") return;
    Vector3 at = other.gameObject().transform().Position();
    // The machine link is tested first and wins if both are set.
    if (VendingMachineComponent) {
        CollectMachine(at);
    } else if (CheckstandComponent) {
        CollectDesk(at);
    } else {
        CollectSingle(at);
    }
}

void MoneyPileComponent::CollectMachine(const Vector3& at) {
    game::VendingMachineComponent* machine = VendingMachineComponent.Get();
    // Copied before FlyAndReset, which resets the machine that holds the amount.
    int64_t m = machine->Money;
    const bool paid = PayPlayer(m);
    AddPending(m);
    if (m > 0) RisingLabel(at, m);
    // Coins carry the amount only if the purse took it; otherwise they fly with 0, so the purse on
    // screen holds nothing back.
    FlyAndReset(paid ? m : 0);
    machine->RefreshMoney();
}

void MoneyPileComponent::CollectDesk(const Vector3& at) {
    int64_t m = CheckstandComponent->Money;
    const bool paid = PayPlayer(m);
    if (m > 0) {
        RisingLabel(at, m);
        AddPending(m);
    }
    FlyAndReset(paid ? m : 0);
}

void MoneyPileComponent::CollectSingle(const Vector3& at) {
    const bool paid = PayPlayer(Money);
    if (paid) MoneyLedger::Reward(Money);
    FlyAndReset(paid ? Money : 0);
    gameObject().SetActive(false);
    // A pickup keeps its Money after collection, so it is ended by being switched off, and the
    // recorded Id lets Start hide it on later visits.
    if (IStoreContext* store = GameEntry::Store) store->UnlockFunction(Id);
    RisingLabel(at, Money);
    AddPending(Money);
}

std::vector<GameObject*> MoneyPileComponent::IconModels() const {
    std::vector<GameObject*> out;
    const auto& models = gameObject().Children();
    for (size_t i = 0; i < models.size(); ++i) {
        GameObject* model = models[i].get();
        if (!model->IsAlive() || !model->ActiveSelf()) continue;
        // The bound is on the child index, not on the icons gathered: hidden children use up
        // places, and indexes 0 to 50 allow at most 51 icons.
        if (i > static_cast<size_t>(MaxIconIndex)) break;
        out.push_back(model);
    }
    return out;
}

void MoneyPileComponent::FlyAndReset(int64_t paid) {
    if (ParticleManager* pm = GameEntry::ParticleManager) {
        std::vector<Vector3> from;
        for (GameObject* model : IconModels()) from.push_back(model->transform().Position());
        pm->ShowUIMoney(from, paid);
    }
    // The next customer's bundle starts again from the first model.
    MoneyIndex = 0;
    if (game::VendingMachineComponent* machine = VendingMachineComponent.Get()) machine->ResetMoney();
    if (game::CheckstandComponent* desk = CheckstandComponent.Get()) desk->ResetMoney();
}

}  // namespace sk::game
