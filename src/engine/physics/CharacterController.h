#pragma once
// Moves an upright capsule through the level: Move slides it along the solid
// colliders of other objects instead of passing through them, steps it up
// onto ledges no higher than StepOffset, and remembers whether it ended
// standing on something.
//
// The capsule stays upright whatever the object's rotation. Its height
// follows the lossy y scale, its radius the larger of the x and z scales.
// The capsule is resolved at its true radius; SkinWidth is the gap within
// which something below still counts as ground, so a figure that stands on
// a floor keeps reporting IsGrounded while it walks.
//
// The controller ignores colliders on its own object and its descendants,
// and all trigger colliders. For trigger volumes it is a solid collider:
// triggers report it like any other.
#include <cstdint>

#include "engine/physics/Collider.h"

namespace sk {

enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool HasFlag(CollisionFlags flags, CollisionFlags bit) { return (flags & bit) != CollisionFlags::None; }

class CharacterController : public Collider {
public:
    CharacterController() { m_IsController = true; }

    float Radius = 0.5f;
    float Height = 2.0f;  // caps included
    float SkinWidth = 0.08f;
    float StepOffset = 0.3f;

    // Moves the object by `motion` (world units), sliding along what blocks
    // it. Returns which sides of the capsule touched something on the way.
    CollisionFlags Move(const Vector3& motion);

    // The last Move ended with ground under the capsule (a solid collider or
    // the world's ground plane within SkinWidth, below the capsule).
    bool IsGrounded() const { return m_Grounded; }
    CollisionFlags LastCollisionFlags() const { return m_Flags; }
    // Distance actually covered by the last Move, per second of that frame.
    Vector3 Velocity() const { return m_Velocity; }

    void PlaceShape(const Vector3& c, const Quaternion&, const Vector3& s, WorldShape& out) const override;
    ColliderShapeParams ShapeParams() const override {
        ColliderShapeParams p = Collider::ShapeParams();
        p.Radius = Radius;
        p.Height = Height;
        return p;
    }
    bool SameShapeParams(const ColliderShapeParams& p) const override { return CharacterController::ShapeParams() == p; }

    const char* TypeName() const override { return "CharacterController"; }
    static void Reflect(FieldList<CharacterController>& f);

private:
    bool m_Grounded = false;
    CollisionFlags m_Flags = CollisionFlags::None;
    Vector3 m_Velocity{};
};

}  // namespace sk
