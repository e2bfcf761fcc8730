#include "engine/physics/BoxCollider.h"

namespace sk {

WorldShape BoxCollider::GetWorldShape() const {
    Vector3 c, s;
    Quaternion r;
    WorldFrame(c, r, s);
    return WorldShape::MakeBox(c, r, Vector3::Scale(Size, s) * 0.5f);
}

void BoxCollider::Reflect(FieldList<BoxCollider>& f) { f.Inherit<Collider>()("Size", &BoxCollider::Size); }

}  // namespace sk
