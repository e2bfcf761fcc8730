/*
 * Turns the collider into a world-space sphere and registers its radius as a content field; Radius
 * 0.5 under scale (1, 2, 3) gives 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace sk {

void SphereCollider::PlaceShape(const Vector3& c, const Quaternion&, const Vector3& s, WorldShape& out) const {
    out.SetSphere(c, Radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::Reflect(FieldList<SphereCollider>& f) {
    f.Inherit<Collider>()("Radius", &SphereCollider::Radius);
}

}  // namespace sk
