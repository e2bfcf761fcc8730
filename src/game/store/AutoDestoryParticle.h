#pragma once
// A one-shot effect (such as the unlock burst): plays once and removes its
// object when the particle system has finished.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class AutoDestoryParticle : public Component {
public:
    void Start() override;
    const char* TypeName() const override { return "AutoDestoryParticle"; }
    static void Reflect(FieldList<AutoDestoryParticle>&) {}
};

}  // namespace sk::game
