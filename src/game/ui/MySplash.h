#pragma once
// A start-up cover: stays as shown for 4 seconds after it starts, then
// fades its canvas group out over 1 second and removes itself.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class MySplash : public sk::Component {
public:
    static constexpr float ShowSeconds = 4;
    static constexpr float FadeSeconds = 1;

    void Start() override;
    const char* TypeName() const override { return "MySplash"; }
    static void Reflect(FieldList<MySplash>&) {}
};

}  // namespace sk::game
