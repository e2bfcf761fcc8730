#pragma once
// Collider shapes placed in the world, and the two questions physics asks of
// them: do two shapes overlap (trigger volumes), and how far must a capsule
// move to stop penetrating a shape (the character controller).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace sk {

// Axis-aligned box in world space.
struct Bounds {
    Vector3 Min{};
    Vector3 Max{};

    Vector3 Center() const { return (Min + Max) * 0.5f; }
    Vector3 Size() const { return Max - Min; }
    Vector3 Extents() const { return Size() * 0.5f; }
    // Closed intervals: boxes that share a face meet.
    bool Intersects(const Bounds& o) const {
        return Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y &&
               Min.z <= o.Max.z && o.Min.z <= Max.z;
    }
    bool Contains(const Vector3& p) const {
        return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y && p.z >= Min.z && p.z <= Max.z;
    }
    Bounds Expanded(float by) const { return {Min - Vector3{by, by, by}, Max + Vector3{by, by, by}}; }
    Bounds Union(const Bounds& o) const {
        return {{std::min(Min.x, o.Min.x), std::min(Min.y, o.Min.y), std::min(Min.z, o.Min.z)},
                {std::max(Max.x, o.Max.x), std::max(Max.y, o.Max.y), std::max(Max.z, o.Max.z)}};
    }
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// One collider's shape in world space: an oriented box, a sphere, or a
// capsule (every point within Radius of the segment A-B).
struct WorldShape {
    ShapeKind Kind = ShapeKind::Box;
    Vector3 Center{};                                  // box, sphere; capsule midpoint
    Vector3 Axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box axes, unit length
    Vector3 HalfExtents{};                             // box, along its axes
    float Radius = 0;                                  // sphere, capsule
    Vector3 A{}, B{};                                  // capsule segment

    static WorldShape MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
    static WorldShape MakeSphere(const Vector3& center, float radius);
    static WorldShape MakeCapsule(const Vector3& a, const Vector3& b, float radius);
    // The same shapes made in place; values the kind does not use stay as they were.
    void SetBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
    void SetSphere(const Vector3& center, float radius) {
        Kind = ShapeKind::Sphere;
        Center = center;
        Radius = std::fabs(radius);
    }
    void SetCapsule(const Vector3& a, const Vector3& b, float radius) {
        Kind = ShapeKind::Capsule;
        Center = (a + b) * 0.5f;
        A = a;
        B = b;
        Radius = std::fabs(radius);
    }

    [[gnu::always_inline]] Bounds GetBounds() const {
        switch (Kind) {
            case ShapeKind::Box: {
                Vector3 e;
                for (int j = 0; j < 3; ++j)
                    e[j] = std::fabs(Axis[0][j]) * HalfExtents.x + std::fabs(Axis[1][j]) * HalfExtents.y +
                           std::fabs(Axis[2][j]) * HalfExtents.z;
                return {Center - e, Center + e};
            }
            case ShapeKind::Sphere: {
                Vector3 r{Radius, Radius, Radius};
                return {Center - r, Center + r};
            }
            case ShapeKind::Capsule: {
                Vector3 r{Radius, Radius, Radius};
                Bounds b{{std::min(A.x, B.x), std::min(A.y, B.y), std::min(A.z, B.z)},
                         {std::max(A.x, B.x), std::max(A.y, B.y), std::max(A.z, B.z)}};
                return {b.Min - r, b.Max + r};
            }
        }
        return {};
    }
};

// How a capsule leaves a shape: move it by Normal * Depth. Normal points from
// the shape toward the capsule.
struct Contact {
    Vector3 Normal{0, 1, 0};
    float Depth = 0;
};

// True when the shapes share interior points; shapes that only touch do not
// overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

// True when the capsule (segment a-b, radius r) penetrates the shape.
bool CapsulePenetration(const Vector3& a, const Vector3& b, float r, const WorldShape& shape, Contact& out);

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
// Closest points p (on a0-a1) and q (on b0-b1); returns their squared distance.
float ClosestPointsSegmentSegment(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1,
                                  Vector3& p, Vector3& q);
// Closest points p (on the segment) and q (in the box); returns their squared
// distance, 0 when the segment enters the box.
float ClosestPointsSegmentBox(const Vector3& a, const Vector3& b, const WorldShape& box, Vector3& p, Vector3& q);

}  // namespace sk
