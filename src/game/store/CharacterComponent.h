#pragma once
// The player's carrying stack and purse. Carried goods are shown through a
// fixed set of bag slots on the model ("Bag_1" objects); money is held as the
// true balance (TempMoney) and the value on screen (Money), which counts up
// toward the balance over one second.
#include <cstdint>
#include <vector>

#include "game/store/BagSlots.h"
#include "engine/scene3d/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Tween.h"

namespace sk::game {

class CharacterComponent : public Component {
public:
    int64_t Money = 0;       // purse as shown
    int32_t Capacity = 0;    // goods carried now
    int32_t MaxCapacity = 0;
    float ChargeSpeed = 0;   // seconds per good at the storage
    BagSlots Bags;  // bag slots in carrying order
    float ChargeTick = 0;    // time gathered at the storage toward the next good
    Ref<Animator> AnimationController;
    int64_t TempMoney = 0;   // true balance; the value that is saved

    // Counts one more good when there is room; shows no slot.
    bool Charging();
    // Shows the first hidden slot at a tenth of its size; null when none is hidden.
    GameObject* AddBag();
    // Drops one carried good: the last shown slot, hidden; null when nothing is carried.
    GameObject* Takeoff();
    // Hides and returns the last shown slot; null when none is shown.
    GameObject* TakeBag();
    // Changes the balance and lets the shown purse count toward it over one
    // second. Refuses 0 and any change that would go below zero.
    bool AddMoney(int64_t amount);
    // Changes the balance and the shown purse at once; same refusals.
    bool AddMoneyRightNow(int64_t amount);
    // a + b, held at the 64-bit limits instead of overflowing.
    static int64_t SaturatingAdd(int64_t a, int64_t b);

    // Seconds the shown purse takes to reach the balance.
    static constexpr float MoneyCountSeconds = 1.0f;
    // How far the found slot list is turned before it becomes the carrying order.
    static constexpr int BagRotation = 13;

    void Awake() override;
    void Start() override;

    const char* TypeName() const override { return "CharacterComponent"; }
    static void Reflect(FieldList<CharacterComponent>& f) {
        f("Money", &CharacterComponent::Money)("Capacity", &CharacterComponent::Capacity)(
            "MaxCapacity", &CharacterComponent::MaxCapacity)("ChargeSpeed", &CharacterComponent::ChargeSpeed)(
            "TempMoney", &CharacterComponent::TempMoney);
    }

private:
    // False for a refused change; otherwise the balance holds the new total.
    bool ApplyToBalance(int64_t amount);
    void SaveBalance() const;

    // The running count of the shown purse toward the balance.
    Tween m_Count;
};

// The kind the player object carries.
class DefaultCharacter : public CharacterComponent {
public:
    const char* TypeName() const override { return "DefaultCharacter"; }
    static void Reflect(FieldList<DefaultCharacter>& f) { f.template Inherit<CharacterComponent>(); }
};

}  // namespace sk::game
