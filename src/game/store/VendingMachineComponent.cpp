/*
 * Earns money on a timer until Capacity is reached and shows each earning as a bundle flying to
 * the pile. Update raises Money first and then calls AddMoney, which leaves Money alone and
 * handles the display; ResetMoney empties the machine and starts the pile again from its first
 * model.
 */
#include "game/store/VendingMachineComponent.h"

#include <memory>

#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"
#include "game/model/EntityData.h"
#include "game/store/EntityShow.h"
#include "game/services/IStoreContext.h"
#include "game/model/MoneyLedger.h"

namespace sk::game {

namespace {
// The store's earning per interval when the level does not set its own.
constexpr int32_t kDefaultMachineMoneySpeed = 10;

int32_t MachineEarning() {
    if (IStoreContext* store = GameEntry::Store) return store->Tuning().MachineMoneySpeed;
    return kDefaultMachineMoneySpeed;
}
}  // namespace

void VendingMachineComponent::OnEnable() { RefreshMoney(); }

void VendingMachineComponent::Update() {
    // Puts the count back each frame, so a machine emptied since the last one loses its full sign;
    // the full branch must come after it.
    RefreshMoney();
    // With the timer held at 0, an emptied machine needs a whole Speed interval before it earns
    // again.
    if (Money >= Capacity) {
        // A full machine shows the full sign instead of the count.
        m_EarningTimer = 0;
        if (GameObject* icon = FullIcon.Get()) icon->SetActive(true);
        if (TextMesh* label = MoneyLabel.Get()) label->gameObject().SetActive(false);
        return;
    }
    m_EarningTimer += Time::deltaTime();
    if (m_EarningTimer > Speed) {
        // At most one earning a frame; the rest of the timer carries over.
        m_EarningTimer -= Speed;
        // Money may pass Capacity: 95 of 100 plus 10 gives 105, which the >= test above still
        // takes as full.
        Money += MachineEarning();
        MoneyLedger::Sale(MachineEarning());
        AddMoney();
    }
}

bool VendingMachineComponent::AddMoney() {
    GameObject* pile = MoneyPile.Get();
    if (!pile || pile->Children().empty()) {
        Log::Warning("The vending machine '{}' has no money models on its pile.", gameObject().name());
    } else {
        const auto& models = pile->Children();
        // Past the last model the bundles keep landing on it.
        size_t index = MoneyModelIndex >= 0 && static_cast<size_t>(MoneyModelIndex) < models.size()
                           ? static_cast<size_t>(MoneyModelIndex)
                           : models.size() - 1;
        auto data = std::make_shared<MoneyData>(EntityShow::GenerateSerialId(GameEntry::Entity.Need()));
        data->SetPosition(transform().Position());
        data->TargetObject = models[index].get();
        Ref<VendingMachineComponent> self(this);
        // m_Emptied is copied at launch, so a bundle still flying when ResetMoney raises it can be
        // told from a current one.
        data->StillOnPile = [self, round = m_Emptied] { return self && self->EmptiedCount() == round; };
        EntityShow::ShowMoney(GameEntry::Entity.Need(), data);
    }
    // Moves on even without models, as the earning is already in Money.
    ++MoneyModelIndex;
    RefreshMoney();
    return true;
}

// Read Money before calling this, since the amount is dropped here without being paid to anyone.
void VendingMachineComponent::ResetMoney() {
    Money = 0;
    ++m_Emptied;
    MoneyModelIndex = 0;
    if (GameObject* pile = MoneyPile.Get())
        for (auto& ch : pile->Children()) ch->SetActive(false);
}

void VendingMachineComponent::RefreshMoney() {
    if (TextMesh* label = MoneyLabel.Get()) {
        label->Text = Extensions::FormatNumber(Money, 0) + "/" + Extensions::FormatNumber(Capacity, 0);
        label->gameObject().SetActive(true);
    }
    if (GameObject* icon = FullIcon.Get()) icon->SetActive(false);
}

}  // namespace sk::game
