#pragma once
// A machine that earns money by itself: every `Speed` seconds it adds the
// store's machine earning to its till and sends a bundle flying onto its
// pile, until the till reaches `Capacity`. The player empties it by stepping
// onto the pile (a MoneyPileComponent linked to the machine).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/scene3d/TextMesh.h"

namespace sk::game {

class VendingMachineComponent : public Component {
public:
    // The till; not saved, a level load starts every machine empty.
    int64_t Money = 0;
    // Till limit: the machine stops earning once Money reaches it.
    int64_t Capacity = 100000;
    // Seconds between two earnings; lower is faster.
    float Speed = 1;
    // Its direct children are the bundle models, in child order.
    Ref<GameObject> MoneyPile;
    Ref<TextMesh> MoneyLabel;
    Ref<GameObject> FullIcon;
    int32_t MoneyModelIndex = 0;  // next bundle model of the pile to show

    // Sends one bundle flying onto the next model of the pile; always true.
    bool AddMoney();
    // Empties the till and hides every bundle of the pile.
    void ResetMoney();
    // Times the till was emptied; a bundle sent before the latest emptying
    // brings money that is already in the purse.
    int64_t EmptiedCount() const { return m_Emptied; }
    // Puts "till/capacity" on the label and hides the full sign.
    void RefreshMoney();

    // Seconds gathered toward the next earning.
    float EarningTimer() const { return m_EarningTimer; }

    void OnEnable() override;
    void Update() override;

    const char* TypeName() const override { return "VendingMachineComponent"; }
    static void Reflect(FieldList<VendingMachineComponent>& f) {
        f("Money", &VendingMachineComponent::Money)("Capacity", &VendingMachineComponent::Capacity)(
            "Speed", &VendingMachineComponent::Speed)("MoneyPile", &VendingMachineComponent::MoneyPile)(
            "MoneyLabel", &VendingMachineComponent::MoneyLabel)("FullIcon", &VendingMachineComponent::FullIcon);
    }

private:
    int64_t m_Emptied = 0;
    float m_EarningTimer = 0;
};

}  // namespace sk::game
