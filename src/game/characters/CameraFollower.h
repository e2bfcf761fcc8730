#pragma once
// Sits on the main camera: keeps it at a fixed offset from the player after
// all per-frame work, flies it to a point of interest for the new-player
// guide, and widens the field of view as the store grows.
#include "engine/scene3d/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CameraFollower : public Component {
public:
    Ref<GameObject> Target;  // the player figure
    Vector3 Distance{};      // camera minus target, measured once
    float T = 0.5f;          // share of the remaining way covered per frame

    // Shows `target` from the usual offset for three seconds, then follows again.
    void SetGuideTarget(Transform* target);
    // Widens the field of view to `newView` degrees; it never shrinks.
    void ChangeView(float newView);

    bool Guiding() const { return m_Guide; }
    float TargetView() const { return m_TargetView; }

    static constexpr float GuideFlightSeconds = 1.5f;
    static constexpr float GuideHoldSeconds = 1.5f;
    static constexpr float ViewChangeSeconds = 1.0f;

    void Awake() override;
    void LateUpdate() override;

    const char* TypeName() const override { return "CameraFollower"; }
    static void Reflect(FieldList<CameraFollower>& f) { f("Target", &CameraFollower::Target)("T", &CameraFollower::T); }

private:
    void MeasureDistance();

    bool m_Guide = false;
    Ref<Camera> m_Camera;
    float m_TargetView = 0;
    bool m_Measured = false;
};

}  // namespace sk::game
