#include "game/characters/CameraFollower.h"

#include "engine/tween/Tween.h"

namespace sk::game {

void CameraFollower::Awake() {
    m_Camera = GetComponent<Camera>();
    MeasureDistance();
}

void CameraFollower::MeasureDistance() {
    GameObject* target = Target.Get();
    if (!target || m_Measured) return;
    Distance = transform().Position() - target->transform().Position();
    m_Measured = true;
}

void CameraFollower::LateUpdate() {
    GameObject* target = Target.Get();
    if (!target || m_Guide) return;
    // A target given after creation is measured the first time it is seen.
    MeasureDistance();
    Vector3 position = transform().Position();
    Vector3 goal = target->transform().Position() + Distance;
    transform().SetPosition(position + (goal - position) * Mathf::Clamp01(T));
}

void CameraFollower::SetGuideTarget(Transform* target) {
    if (!target) return;
    m_Guide = true;
    Sequence flight = Tweens::NewSequence();
    flight.Append(DOMove(transform(), target->Position() + Distance, GuideFlightSeconds));
    flight.AppendInterval(GuideHoldSeconds);
    flight.AppendCallback([this] { m_Guide = false; });
    // Ends quietly with the camera, so the callback never outlives it.
    flight.SetTarget(&gameObject());
}

void CameraFollower::ChangeView(float newView) {
    if (newView < m_TargetView) return;
    m_TargetView = newView;
    // The store world may widen the view before this follower woke.
    if (!m_Camera) m_Camera = GetComponent<Camera>();
    Camera* camera = m_Camera.Get();
    if (!camera || camera->FieldOfView >= m_TargetView) return;
    Tweens::KillTarget(camera);
    Ref<Camera> cam(camera);
    DOFieldOfView([cam] { return cam ? cam->FieldOfView : 0.0f; },
                  [cam](float v) {
                      if (cam) cam->FieldOfView = v;
                  },
                  m_TargetView, ViewChangeSeconds)
        .SetTarget(camera);
}

}  // namespace sk::game
