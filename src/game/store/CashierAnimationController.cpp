#include "game/store/CashierAnimationController.h"

#include "engine/core/GameObject.h"

namespace sk::game {

void CashierAnimationController::Awake() { AnimationController = GetComponent<Animator>(); }

void CashierAnimationController::CheckoutCompelte() {
    if (Animator* a = AnimationController.Get()) a->CrossFade("Ani_NPCStand1", 0.2f);
}

}  // namespace sk::game
