#pragma once
// A sphere collider. Its radius grows with the largest axis of the lossy scale.
#include "engine/physics/Collider.h"

namespace sk {

class SphereCollider : public Collider {
public:
    float Radius = 0.5f;

    void PlaceShape(const Vector3& c, const Quaternion&, const Vector3& s, WorldShape& out) const override;
    ColliderShapeParams ShapeParams() const override {
        ColliderShapeParams p = Collider::ShapeParams();
        p.Radius = Radius;
        return p;
    }
    bool SameShapeParams(const ColliderShapeParams& p) const override { return SphereCollider::ShapeParams() == p; }

    const char* TypeName() const override { return "SphereCollider"; }
    static void Reflect(FieldList<SphereCollider>& f);
};

}  // namespace sk
