#pragma once
// Sits next to the cashier's animation controller. The scene binds the end of
// the cashier's collecting animation to CheckoutCompelte, which brings the
// figure back to standing: `CheckoutAnimation` names the state whose end
// calls it (empty: nothing is bound).
#include <string>

#include "engine/scene3d/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CashierAnimationController : public Component {
public:
    // The controller on this object.
    Ref<Animator> AnimationController;
    std::string CheckoutAnimation;

    void Awake() override;
    void Update() override;
    // Cross-fades to the standing animation over 0.2 second.
    void CheckoutCompelte();

    const char* TypeName() const override { return "CashierAnimationController"; }
    static void Reflect(FieldList<CashierAnimationController>& f) {
        f("CheckoutAnimation", &CashierAnimationController::CheckoutAnimation);
    }
};

}  // namespace sk::game
