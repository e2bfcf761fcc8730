/*
 * Polls the animator every frame and, once the state named by CheckoutAnimation has played through
 * to normalized time 1, fades to standing; a missing animator or another current state is ignored.
 */
#include "game/store/CashierAnimationController.h"

#include "engine/core/GameObject.h"

namespace sk::game {

void CashierAnimationController::Awake() { AnimationController = GetComponent<Animator>(); }

void CashierAnimationController::Update() {
    Animator* a = AnimationController.Get();
    if (!a || CheckoutAnimation.empty() || a->CurrentState() != CheckoutAnimation) return;
    if (a->NormalizedTime() >= 1.0f) CheckoutCompelte();
}

void CashierAnimationController::CheckoutCompelte() {
    if (Animator* a = AnimationController.Get()) a->CrossFade("Ani_NPCStand1", 0.2f);
}

}  // namespace sk::game
