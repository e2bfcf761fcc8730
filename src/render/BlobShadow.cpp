/*
 * Derives a shadow disc on the ground from a shape's world bounding box: its width gives the
 * radius and its height above ground the strength. Flat shapes, boxes wholly below ground and
 * those too high or too small get none.
 */
#include "render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "render/MeshBuilder.h"

namespace sk::render {

std::optional<BlobShadowDisc> ComputeBlobShadow(const Matrix4& world, PrimitiveShape shape,
                                                const BlobShadowSettings& s) {
    if (shape == PrimitiveShape::Plane || shape == PrimitiveShape::Quad || shape == PrimitiveShape::Ring)
        return std::nullopt;
    Vector3 h = PrimitiveHalfExtents(shape);
    // World half extents of the shape's bounding box.
    Vector3 e;
    // Absolute values make the box cover any rotation: a unit half-extent cube turned 45 degrees
    // about y gets e.x = 0.707 + 0.707 = 1.414.
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(world.At(row, 0)) * h.x + std::fabs(world.At(row, 1)) * h.y +
                 std::fabs(world.At(row, 2)) * h.z;
    Vector3 c{world.At(0, 3), world.At(1, 3), world.At(2, 3)};
    float bottom = c.y - e.y - s.GroundY;
    if (c.y + e.y < s.GroundY || bottom >= s.FadeHeight) return std::nullopt;
    float radius = std::max(e.x, e.z) * s.RadiusScale;
    if (radius < 1e-4f) return std::nullopt;
    // With FadeHeight 2, a bottom at 0.5 gives 0.75; a partly sunken shape clamps to 0 and gets
    // full strength.
    float fade = 1 - std::clamp(bottom, 0.0f, s.FadeHeight) / s.FadeHeight;
    BlobShadowDisc d;
    d.Center = {c.x, s.GroundY + s.Lift, c.z};
    d.Radius = radius;
    d.Alpha = s.Darkness * fade;
    return d;
}

}  // namespace sk::render
