#pragma once
// Sits next to the cashier's animation controller. The scene binds the end of
// the cashier's collecting animation to CheckoutCompelte, which brings the
// figure back to standing.
#include "engine/scene3d/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CashierAnimationController : public Component {
public:
    // The controller on this object.
    Ref<Animator> AnimationController;

    void Awake() override;
    // Cross-fades to the standing animation over 0.2 second.
    void CheckoutCompelte();

    const char* TypeName() const override { return "CashierAnimationController"; }
    static void Reflect(FieldList<CashierAnimationController>&) {}
};

}  // namespace sk::game
