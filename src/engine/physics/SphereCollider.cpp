#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace sk {

WorldShape SphereCollider::ShapeAt(const Vector3& c, const Quaternion&, const Vector3& s) const {
    return WorldShape::MakeSphere(c, Radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::Reflect(FieldList<SphereCollider>& f) {
    f.Inherit<Collider>()("Radius", &SphereCollider::Radius);
}

}  // namespace sk
