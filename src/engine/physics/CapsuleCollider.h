#pragma once
// A capsule collider: Height (caps included) along the local axis Direction
// (0 = x, 1 = y, 2 = z), Radius around it. The height follows the lossy scale
// of that axis, the radius the larger scale of the other two; the capsule
// turns with the object. A height below twice the radius makes a sphere.
#include "engine/physics/Collider.h"

namespace sk {

class CapsuleCollider : public Collider {
public:
    float Radius = 0.5f;
    float Height = 2.0f;
    int Direction = 1;

    void PlaceShape(const Vector3& c, const Quaternion& r, const Vector3& s, WorldShape& out) const override;
    ColliderShapeParams ShapeParams() const override {
        ColliderShapeParams p = Collider::ShapeParams();
        p.Radius = Radius;
        p.Height = Height;
        p.Direction = Direction;
        return p;
    }
    bool SameShapeParams(const ColliderShapeParams& p) const override { return CapsuleCollider::ShapeParams() == p; }

    const char* TypeName() const override { return "CapsuleCollider"; }
    static void Reflect(FieldList<CapsuleCollider>& f);
};

}  // namespace sk
