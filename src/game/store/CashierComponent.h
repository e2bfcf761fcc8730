#pragma once
// The hired cashier figure behind the checkstand. It carries nothing and
// stands until a checkout begins; the paying customer plays the collecting
// animation on its controller.
#include "engine/scene3d/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CashierComponent : public Component {
public:
    // The first animation controller among the figure's objects.
    Ref<Animator> AnimationController;

    void Awake() override;

    const char* TypeName() const override { return "CashierComponent"; }
    static void Reflect(FieldList<CashierComponent>&) {}
};

}  // namespace sk::game
