#include "game/characters/CameraFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

#include "engine/tween/Tween.h"

namespace sk::game {

void CameraFollower::Awake() {
    m_Camera = GetComponent<Camera>();
    MeasureDistance();
}

void CameraFollower::MeasureDistance() {
    GameObject* target = Target.Get();
    if (!target || m_Measured) return;
    const bool given = Offset.x != 0 || Offset.y != 0 || Offset.z != 0;
    Distance = given ? Offset : transform().Position() - target->transform().Position();
    m_Measured = true;
}

void CameraFollower::LateUpdate() {
    GameObject* target = Target.Get();
    if (!target || m_Guide) return;
    // A target given after creation is measured the first time it is seen.
    MeasureDistance();
    const Vector3 at = target->transform().Position();
    const float dt = Engine::Get().clock().DeltaTime();
    if (!m_HoldChecked) {
        m_HoldChecked = true;
        m_Holding = HoldStartView;
        m_HoldFrom = at;
    }
    if (m_Holding) {
        // A step away from where he was first seen ends the overview.
        Vector3 away = at - m_HoldFrom;
        away.y = 0;
        m_LastTarget = at;
        m_HasLastTarget = true;
        if (away.Magnitude() < 0.3f) return;
        m_Holding = false;
        m_Gliding = true;
    }
    UpdateLead(at, dt);
    Vector3 position = transform().Position();
    Vector3 goal = InRoom(at + m_Lead + Distance, at);
    float share = Mathf::Clamp01(T);
    if (m_Gliding) {
        // Eased by time, not by frame, so the overview glides in; a move made
        // by code with no time passing follows at once.
        if (dt > 0) share = std::min(share, 1 - std::exp(-dt / StartGlideSeconds));
        if (Vector3::Distance(goal, position) < 0.05f) m_Gliding = false;
    }
    transform().SetPosition(position + (goal - position) * share);
}

void CameraFollower::UpdateLead(const Vector3& at, float dt) {
    const bool seen = m_HasLastTarget;
    const Vector3 moved = at - m_LastTarget;
    m_LastTarget = at;
    m_HasLastTarget = true;
    if (!seen || dt <= 0) return;
    Vector3 step{moved.x, 0, moved.z};
    // Nobody walks 30 m a second: the player was put somewhere (a new level,
    // a restart), and the camera starts from him without a lead.
    constexpr float kFastestWalk = 30;
    if (step.Magnitude() > kFastestWalk * dt) {
        m_Lead = {};
        return;
    }
    Vector3 wanted = step * (std::max(LeadSeconds, 0.0f) / dt);
    const float most = std::max(LeadMax, 0.0f), length = wanted.Magnitude();
    if (length > most) wanted = wanted * (most / length);
    const float ease = LeadEase > 0 ? 1 - std::exp(-dt / LeadEase) : 1;
    m_Lead = m_Lead + (wanted - m_Lead) * ease;
}

Vector3 CameraFollower::KeepInRoom(const Vector3& goal, const Vector3 (&corners)[4], const Vector3& roomMin,
                                   const Vector3& roomMax) {
    const float drop = goal.y - roomMax.y;
    if (drop <= 0) return goal;
    // The corners' reach on the wall-top plane, relative to the camera.
    float loX = 0, hiX = 0, loZ = 0, hiZ = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector3& d = corners[i];
        if (d.y >= -1e-4f) return goal;  // this corner looks at or above the horizon
        const float t = drop / -d.y;
        const float x = d.x * t, z = d.z * t;
        if (i == 0 || x < loX) loX = x;
        if (i == 0 || x > hiX) hiX = x;
        if (i == 0 || z < loZ) loZ = z;
        if (i == 0 || z > hiZ) hiZ = z;
    }
    auto keep = [](float at, float lo, float hi, float roomLo, float roomHi) {
        const float least = roomLo - lo, most = roomHi - hi;
        if (least > most) return (roomLo + roomHi) * 0.5f - (lo + hi) * 0.5f;
        return std::clamp(at, least, most);
    };
    Vector3 kept = goal;
    kept.x = keep(goal.x, loX, hiX, roomMin.x, roomMax.x);
    kept.z = keep(goal.z, loZ, hiZ, roomMin.z, roomMax.z);
    return kept;
}

Vector3 CameraFollower::InRoom(const Vector3& goal, const Vector3& shown) {
    if (!HasRoom()) return goal;
    if (!m_Camera) m_Camera = GetComponent<Camera>();
    Camera* camera = m_Camera.Get();
    if (!camera) return goal;
    const float w = static_cast<float>(camera->ScreenWidth), h = static_cast<float>(camera->ScreenHeight);
    const Vector3 corners[4] = {camera->ScreenPointToRay({0, 0, 0}).Direction, camera->ScreenPointToRay({w, 0, 0}).Direction,
                                camera->ScreenPointToRay({0, h, 0}).Direction, camera->ScreenPointToRay({w, h, 0}).Direction};
    const Vector3 kept = KeepInRoom(goal, corners, RoomMin, RoomMax);
    // What is followed comes first: where the room and the picture disagree,
    // the camera stops short of the room's edge so the player (or the place
    // the guide shows) stays well inside the picture, with the floor ahead of
    // him in view whichever wall he walks to; past the walls the street shows.
    const Vector3 was = transform().Position(), player = shown + Vector3{0, 1.3f, 0};
    auto shows = [&](const Vector3& at) {
        transform().SetPosition(at);
        Vector3 v = camera->WorldToViewportPoint(player);
        return v.z > 0 && v.x >= 0.2f && v.x <= 0.8f && v.y >= 0.3f && v.y <= 0.8f;
    };
    Vector3 best = kept;
    if (!shows(kept)) {
        float lo = 0, hi = 1;  // share of the way from goal to kept
        for (int i = 0; i < 12; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (shows(goal + (kept - goal) * mid) ? lo : hi) = mid;
        }
        best = goal + (kept - goal) * lo;
    }
    transform().SetPosition(was);
    return best;
}

void CameraFollower::SetGuideTarget(Transform* target) {
    if (!target) return;
    m_Guide = true;
    m_Holding = false;
    m_Gliding = false;
    m_HoldChecked = true;
    Sequence flight = Tweens::NewSequence();
    flight.Append(DOMove(transform(), InRoom(target->Position() + Distance, target->Position()), GuideFlightSeconds));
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
