#include "game/store/CashierComponent.h"

#include "engine/core/GameObject.h"
#include "game/services/Extensions.h"

namespace sk::game {

void CashierComponent::Awake() {
    // The figure shares its model with the customers; the cashier holds no bags.
    for (Transform* bag : Extensions::FindAllChild(&transform(), "Bag_1")) bag->gameObject().SetActive(false);
    AnimationController = gameObject().GetComponentInChildren<Animator>(true);
    if (Animator* a = AnimationController.Get()) a->Play("Ani_NPCStand1");
}

}  // namespace sk::game
