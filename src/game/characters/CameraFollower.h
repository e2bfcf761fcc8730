#pragma once
// Sits on the main camera: keeps it at a fixed offset from the player after
// all per-frame work, flies it to a point of interest for the new-player
// guide, and widens the field of view as the store grows. A level may give the
// room the picture has to stay inside (RoomMin: the floor's corner, RoomMax:
// the opposite corner at the top of the walls); the camera then stops short
// of showing the empty world past the walls, and is centred on the room
// wherever the room is narrower than the picture. The player is never pushed
// out of the picture for it: near a corner the camera goes only as far as he
// stays well inside, and some of the world past the walls may show there.
// While the player walks the camera looks a little ahead of him (Lead), the
// lead growing and fading smoothly so turning or stopping never jerks it.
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
    // The room the picture stays inside; none when RoomMax is not beyond RoomMin
    // on the floor (the camera then keeps its offset everywhere).
    Vector3 RoomMin{};
    Vector3 RoomMax{};
    // Camera minus target as the level sets it; when left out (all zero) it
    // is measured from where the scene puts the camera and the player.
    Vector3 Offset{};
    // How far ahead of a walking player the camera looks: LeadSeconds of his
    // walk, at most LeadMax metres, eased in and out over LeadEase seconds.
    float LeadSeconds = 0.35f;
    float LeadMax = 2.5f;
    float LeadEase = 0.6f;
    // The lead now (world metres on the floor).
    const Vector3& CurrentLead() const { return m_Lead; }
    // The level opens on the camera's scene place (an overview), held until
    // the player first steps away or a guide flight starts; the camera then
    // glides in to its offset (Offset gives the offset then, as the scene
    // places are the overview's).
    bool HoldStartView = false;
    bool HoldingStartView() const { return m_Holding; }
    static constexpr float StartGlideSeconds = 0.25f;  // the glide's time constant

    bool HasRoom() const { return RoomMax.x > RoomMin.x && RoomMax.z > RoomMin.z; }
    // Where a camera at `goal` looking along the four picture-corner
    // directions `corners` has to stand so that where those corner rays cross
    // the height of the wall tops (roomMax.y) stays within the room on the
    // floor; in a direction where the room is narrower it is centred on the
    // room. Unchanged when a corner ray does not go down past that height.
    static Vector3 KeepInRoom(const Vector3& goal, const Vector3 (&corners)[4], const Vector3& roomMin,
                              const Vector3& roomMax);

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
    static void Reflect(FieldList<CameraFollower>& f) { 
        f("Target", &CameraFollower::Target)("T", &CameraFollower::T)("RoomMin", &CameraFollower::RoomMin)(
            "RoomMax", &CameraFollower::RoomMax)("Offset", &CameraFollower::Offset)(
            "LeadSeconds", &CameraFollower::LeadSeconds)("LeadMax", &CameraFollower::LeadMax)(
            "LeadEase", &CameraFollower::LeadEase)("HoldStartView", &CameraFollower::HoldStartView);
    }

private:
    void MeasureDistance();
    // Moves the lead toward where the target's walk of the last frame points.
    void UpdateLead(const Vector3& targetPosition, float dt);
    // `goal` kept inside the room with this camera's view, as far as `shown`
    // stays well inside the picture; `goal` itself without a room.
    Vector3 InRoom(const Vector3& goal, const Vector3& shown);

    bool m_Guide = false;
    Ref<Camera> m_Camera;
    float m_TargetView = 0;
    bool m_Measured = false;
    Vector3 m_Lead{};
    bool m_Holding = false, m_Gliding = false, m_HoldChecked = false;
    Vector3 m_HoldFrom{};
    Vector3 m_LastTarget{};
    bool m_HasLastTarget = false;
};

}  // namespace sk::game
