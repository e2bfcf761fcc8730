#pragma once
// A box collider: Size along the object's local axes, scaled by the lossy
// scale and turned with the object's full rotation (an oriented box). Center
// and Size may change at any time; the next physics step uses the new box.
#include "engine/physics/Collider.h"

namespace sk {

class BoxCollider : public Collider {
public:
    Vector3 Size{1, 1, 1};

    void PlaceShape(const Vector3& c, const Quaternion& r, const Vector3& s, WorldShape& out) const override;
    ColliderShapeParams ShapeParams() const override {
        ColliderShapeParams p = Collider::ShapeParams();
        p.Size = Size;
        return p;
    }
    bool SameShapeParams(const ColliderShapeParams& p) const override { return BoxCollider::ShapeParams() == p; }

    const char* TypeName() const override { return "BoxCollider"; }
    static void Reflect(FieldList<BoxCollider>& f);
};

}  // namespace sk
