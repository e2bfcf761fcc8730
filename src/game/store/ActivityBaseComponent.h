#pragma once
// A fixture that stands for one function of the level: its function id and
// the price still to pay for it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class ActivityBaseComponent : public Component {
public:
    int32_t Id = 0;
    int64_t Price = 0;

    const char* TypeName() const override { return "ActivityBaseComponent"; }
    static void Reflect(FieldList<ActivityBaseComponent>& f) {
        f("Id", &ActivityBaseComponent::Id)("Price", &ActivityBaseComponent::Price);
    }
};

}  // namespace sk::game
