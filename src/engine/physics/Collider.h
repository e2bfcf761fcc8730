#pragma once
// Base of every collider. A collider is a shape attached to its object's
// transform (position, rotation, lossy scale). A trigger collider reports
// enter, stay and exit to both objects when a solid collider or a character
// controller of another object overlaps it; solid colliders block character
// controllers.
//
// A collider takes part in physics while it is enabled and its object is
// active in the hierarchy. It joins the current PhysicsWorld when it wakes
// and leaves it when it is destroyed.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsGeometry.h"
#include "engine/core/Reflect.h"

namespace sk {

class PhysicsWorld;

// Everything besides the transform that a collider's world shape is made
// from; equal values with an unchanged transform give the same shape.
struct ColliderShapeParams {
    Vector3 Center{};
    Vector3 Size{};
    float Radius = 0;
    float Height = 0;
    int Direction = 0;
    bool Trigger = false;
    bool operator==(const ColliderShapeParams&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    // Trigger volumes report overlaps and block nothing.
    bool IsTrigger = false;
    // Offset of the shape from the object's origin, in the object's local space.
    Vector3 Center{};

    // The shape where the object stands now (read from the transform on each call).
    WorldShape GetWorldShape() const;
    // The shape made from a world frame: where Center lands, the object's
    // world rotation and the per-axis magnitude of its lossy scale.
    WorldShape ShapeAt(const Vector3& center, const Quaternion& rotation, const Vector3& absScale) const {
        WorldShape s;
        PlaceShape(center, rotation, absScale, s);
        return s;
    }
    // The same shape written into `out` in place.
    virtual void PlaceShape(const Vector3& center, const Quaternion& rotation, const Vector3& absScale,
                            WorldShape& out) const = 0;
    // The collider's own values its shape is made from (see ColliderShapeParams).
    virtual ColliderShapeParams ShapeParams() const { return {Center, {}, 0, 0, 0, ActsAsTrigger()}; }
    // ShapeParams() == p, asked without copying the values out.
    virtual bool SameShapeParams(const ColliderShapeParams& p) const { return ShapeParams() == p; }
    // World-space bounding box of the shape.
    Bounds GetBounds() const { return GetWorldShape().GetBounds(); }
    // True for trigger colliders; a character controller never is one.
    bool ActsAsTrigger() const { return IsTrigger && !m_IsController; }
    bool IsCharacterController() const { return m_IsController; }
    // Enabled, on an active object, and not on its way out.
    bool Participates() const;
    // The object or one of its ancestors was asked to be destroyed, or the
    // collider itself was.
    bool BeingDestroyed() const;

    // What a world frame was made from: the parent's world frame, and what
    // the object's own rotation and scale made of it. While neither the
    // parent chain nor the object's own rotation and scale change, the frame
    // of a moved object follows from its local position alone, to the bit.
    struct FrameParts {
        Vector3 ParentPosition{};
        Quaternion ParentRotation{};
        Vector3 ParentScale{1, 1, 1};
        Vector3 Offset{};  // from the object's origin to Center, in the world
        bool Valid = false;  // false when the chain is too deep to walk at once
    };

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const char* TypeName() const override { return "Collider"; }
    static void Reflect(FieldList<Collider>& f);

protected:
    bool m_IsController = false;
    PhysicsWorld* World() const { return m_World; }
    // World position of Center, and the per-axis magnitude of the lossy scale.
    void WorldFrame(Vector3& center, Quaternion& rotation, Vector3& absScale) const {
        WorldFrame(center, rotation, absScale, nullptr);
    }

    void WorldFrame(Vector3& center, Quaternion& rotation, Vector3& absScale, FrameParts* parts) const;

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_World = nullptr;
    int32_t m_WorldIndex = -1;    // slot in the world's collider list
    int32_t m_ContactCount = 0;   // trigger pairs this collider is part of
    bool m_Awake = false;
    bool m_Moving = false;        // in the world's grid of colliders that move
    int32_t m_StillSteps = 0;     // steps since its shape last changed
    // Whether a parent was doomed, as of GameObject::DoomStamp() m_DoomCheckedAt.
    mutable uint64_t m_DoomCheckedAt = ~uint64_t{0};
    mutable bool m_ParentDoomed = false;
};

}  // namespace sk
