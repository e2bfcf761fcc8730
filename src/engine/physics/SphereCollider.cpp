#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace sk {

WorldShape SphereCollider::GetWorldShape() const {
    Vector3 c, s;
    Quaternion r;
    WorldFrame(c, r, s);
    return WorldShape::MakeSphere(c, Radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::Reflect(FieldList<SphereCollider>& f) {
    f.Inherit<Collider>()("Radius", &SphereCollider::Radius);
}

}  // namespace sk
