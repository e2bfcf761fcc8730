/*
 * Keeps two pairs of values that change separately: the carried count beside the visible bag
 * slots, and the true balance beside the shown purse. Charging and AddBag raise count and slots in
 * separate calls, while Takeoff lowers both. Both money methods pass through ApplyToBalance, then
 * stop any running count before they touch the shown purse, and save the true balance.
 */
#include "game/store/CharacterComponent.h"

#include <limits>
#include <string>

#include "game/services/GameEntry.h"
#include "engine/core/Log.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/framework/SettingsStore.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {

// Searches depth first, the slot itself before its children, and returns the first renderer found.
MeshRenderer* SlotRenderer(GameObject& slot) {
    if (auto* r = slot.GetComponent<MeshRenderer>()) return r;
    Transform& t = slot.transform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (auto* r = SlotRenderer(t.GetChild(i)->gameObject())) return r;
    return nullptr;
}

}  // namespace

void CharacterComponent::Awake() {
    std::vector<Transform*> found = Extensions::FindAllChild(&transform(), "Bag_1");
    // With 20 slots the turn is 13, so found[13] fills first and found[12] last. With exactly 13
    // the remainder is 0 and the found order stands, as it does with fewer.
    const size_t n = found.size();
    // The model's slots are laid out so that the thirteenth one is the first to fill.
    const size_t turn = n >= static_cast<size_t>(BagRotation) ? static_cast<size_t>(BagRotation) % n : 0;
    if (n > 0 && n < static_cast<size_t>(BagRotation))
        Log::Warning("The player's model has {0} bag slots; at least {1} are expected.", n, BagRotation);
    Bags.Assign(found, turn);
    Bags.HideAll();

    AnimationController = GetComponent<Animator>();
    if (Animator* a = AnimationController.Get()) a->Play("Ani_NPCStand1");
}

void CharacterComponent::Start() {
    IStoreContext* store = GameEntry::Store;
    if (!store || store->BagMaterial().empty()) return;
    auto material = Materials::Get(store->BagMaterial());
    for (auto& bag : Bags)
        if (bag)
            if (MeshRenderer* r = SlotRenderer(*bag)) r->SharedMaterial = material;
}

bool CharacterComponent::Charging() {
    if (Capacity >= MaxCapacity) return false;
    ++Capacity;
    return true;
}

GameObject* CharacterComponent::AddBag() { return Bags.ShowNext(0.1f); }

// The count drops even if no slot is visible, so a null result alone does not prove that the count
// was already zero.
GameObject* CharacterComponent::Takeoff() {
    if (Capacity <= 0) return nullptr;
    --Capacity;
    return TakeBag();
}

GameObject* CharacterComponent::TakeBag() { return Bags.HideLast(); }

int64_t CharacterComponent::SaturatingAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // Two numbers overflow only when they share a sign, so the sign of b tells which limit was
    // passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool CharacterComponent::ApplyToBalance(int64_t amount) {
    if (amount == 0) return false;
    // A purse near the limit stays full rather than wrapping round to a debt.
    const int64_t total = SaturatingAdd(TempMoney, amount);
    // With a balance of 50, a change of -80 gives -30 and is refused with the balance untouched,
    // while -50 gives 0 and is accepted.
    if (total < 0) return false;
    TempMoney = total;
    return true;
}

void CharacterComponent::SaveBalance() const {
    if (GameEntry::Setting.Need()) GameEntry::Setting->SetString(Constant::Setting::UserMoney, std::to_string(TempMoney));
}

bool CharacterComponent::AddMoney(int64_t amount) {
    if (!ApplyToBalance(amount)) return false;
    // One count at a time, from where the purse stands to the balance now: an
    // older count would otherwise keep writing toward a balance that is gone.
    m_Count.Kill();
    Ref<CharacterComponent> self(this);
    m_Count = Tweens::ToInt64([self] { return self ? self->Money : 0; },
                              [self](int64_t v) {
                                  if (self) self->Money = v;
                              },
                              TempMoney, MoneyCountSeconds)
                  .SetTarget(this);
    // Saves TempMoney at once, so the stored value does not depend on the count reaching its end.
    SaveBalance();
    return true;
}

bool CharacterComponent::AddMoneyRightNow(int64_t amount) {
    if (!ApplyToBalance(amount)) return false;
    // A count still running would write its own values over the purse set on the next line.
    m_Count.Kill();
    Money = TempMoney;
    SaveBalance();
    return true;
}

}  // namespace sk::game
