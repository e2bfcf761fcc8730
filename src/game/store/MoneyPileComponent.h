#pragma once
// A pile of money models the player collects by standing on it: the desk
// pile of the checkstand, the pile of a vending machine, or a single pickup
// placed in the level (neither link set). The money models are the direct
// children of the pile's object, in child order.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class VendingMachineComponent;
class CheckstandComponent;

class MoneyPileComponent : public Component {
public:
    // Models past this index send no money icon to the HUD when collected.
    static constexpr int MaxIconIndex = 50;

    Ref<game::VendingMachineComponent> VendingMachineComponent;
    Ref<game::CheckstandComponent> CheckstandComponent;
    // Amount of a single pickup.
    int32_t Money = 0;
    // Next desk model a paying customer's bundle lands on.
    int32_t MoneyIndex = 0;
    // Function id of a single pickup; recorded as unlocked once collected.
    int32_t Id = 0;

    // The shown models that send an icon when the pile is collected: those
    // with a child index up to MaxIconIndex.
    std::vector<GameObject*> IconModels() const;

    void Start() override;
    void OnTriggerStay(Collider& other) override;

    const char* TypeName() const override { return "MoneyPileComponent"; }
    static void Reflect(FieldList<MoneyPileComponent>& f);

private:
    void CollectMachine(const Vector3& playerPosition);
    void CollectDesk(const Vector3& playerPosition);
    void CollectSingle(const Vector3& playerPosition);
    // Coins from the shown models to the HUD, bringing `paid` between them
    // (the purse on screen counts up as they land), then the pile and its
    // owner emptied.
    void FlyAndReset(int64_t paid);
};

}  // namespace sk::game
