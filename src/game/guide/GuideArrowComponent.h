#pragma once
// Makes a guide marker bob up and down around where it was placed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class GuideArrowComponent : public Component {
public:
    float Speed = 0.08f;  // phase added per frame (radians)
    float S = 0.25f;      // amplitude (world units)

    void Awake() override;
    void Update() override;

    float Phase() const { return m_Phase; }
    const Vector3& RestPosition() const { return m_RestPosition; }

    const char* TypeName() const override { return "GuideArrowComponent"; }
    static void Reflect(FieldList<GuideArrowComponent>& f) {
        f("Speed", &GuideArrowComponent::Speed)("S", &GuideArrowComponent::S);
    }

private:
    float m_Phase = 0;
    // Local, so a marker under a moving object bobs along with it.
    Vector3 m_RestPosition{};
};

}  // namespace sk::game
