#pragma once
// The checkstand: where customers pay and money piles up on the desk. A
// waiting customer starts paying as soon as a cashier works the desk or the
// player stands at it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CheckstandComponent : public Component {
public:
    Vector3 OperatePosition{};
    // Money lying on the desk, not yet collected (saved with the shelves).
    int32_t Money = 0;
    // Once a cashier is hired it stays at the desk for the rest of the level.
    bool CashierTakeon = false;
    // True while the player stands in the desk's trigger volume.
    bool PlayerTakeon = false;

    // Empties the desk: no money and every money model of the desk pile hidden.
    void ResetMoney();
    // Times the desk was emptied this level; a bundle sent before the latest
    // emptying brings money that is already in the purse.
    int64_t EmptiedCount() const { return m_Emptied; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    const char* TypeName() const override { return "CheckstandComponent"; }
    static void Reflect(FieldList<CheckstandComponent>& f) {
        f("OperatePosition", &CheckstandComponent::OperatePosition)("Money", &CheckstandComponent::Money)(
            "CashierTakeon", &CheckstandComponent::CashierTakeon);
    }

private:
    int64_t m_Emptied = 0;
};

}  // namespace sk::game
