/*
 * Reduces the scaled capsule to a world-space segment and radius, and lists its reflected fields.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

namespace sk {

void CapsuleCollider::PlaceShape(const Vector3& c, const Quaternion& r, const Vector3& s, WorldShape& out) const {
    // Direction is a freely set field; clamping keeps the indexing below in range.
    int axis = std::clamp(Direction, 0, 2);
    float radius = Radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Centre to cap centre: height 2, radius 0.5, unscaled, gives 0.5.
    float half = std::max(0.0f, Height * s[axis] * 0.5f - radius);
    Vector3 local{};
    local[axis] = 1;
    Vector3 d = r * local * half;
    out.SetCapsule(c - d, c + d, radius);
}

void CapsuleCollider::Reflect(FieldList<CapsuleCollider>& f) {
    f.Inherit<Collider>()("Radius", &CapsuleCollider::Radius)("Height", &CapsuleCollider::Height)(
        "Direction", &CapsuleCollider::Direction);
}

}  // namespace sk
