#pragma once
// A trigger volume around the play area: whatever leaves it is put away.
// Entities go back to their pool; anything else is destroyed with a warning.
#include "engine/physics/Collider.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class HideByBoundary : public Component {
public:
    void OnTriggerExit(Collider& other) override;
    const char* TypeName() const override { return "HideByBoundary"; }
    static void Reflect(FieldList<HideByBoundary>&) {}
};

}  // namespace sk::game
