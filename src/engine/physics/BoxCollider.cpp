/*
 * Places the scaled, turned box in world space and lists its reflected field.
 */
#include "engine/physics/BoxCollider.h"

namespace sk {

void BoxCollider::PlaceShape(const Vector3& c, const Quaternion& r, const Vector3& s, WorldShape& out) const {
    // SetBox gets half extents: Size 2 at scale 3 gives 3.
    out.SetBox(c, r, Vector3::Scale(Size, s) * 0.5f);
}

void BoxCollider::Reflect(FieldList<BoxCollider>& f) { f.Inherit<Collider>()("Size", &BoxCollider::Size); }

}  // namespace sk
