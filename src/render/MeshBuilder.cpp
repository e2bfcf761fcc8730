/*
 * Builds the built-in shapes on the CPU as vertices and 16-bit indices. Shapes are composed from
 * quads, discs and surfaces of revolution, and all of them go through AddVertex and AddTriangle,
 * which normalise the normals and settle the winding. A caller may therefore give a triangle's
 * corners in either order, but has to supply normals that point outward. The public builders
 * choose a shape in full or reduced detail, and the ring is an arc covering a share of the circle.
 */
#include "render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace sk::render {

uint16_t MeshData::AddVertex(const Vector3& p, const Vector3& n) {
    Vertices.push_back({p, n.Normalized()});
    // An index has 16 bits, so one mesh can address at most 65536 vertices; the default sphere
    // uses 17 rows of 25, which is 425.
    return static_cast<uint16_t>(Vertices.size() - 1);
}

void MeshData::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
    const MeshVertex &va = Vertices[a], &vb = Vertices[b], &vc = Vertices[c];
    Vector3 n = Vector3::Cross(vb.Position - va.Position, vc.Position - va.Position);
    // The cross product is as long as twice the triangle's area, so this drops areas below about
    // 5e-8. Such slivers arise at a sphere's poles, where a whole row of vertices shrinks to a
    // point.
    if (n.SqrMagnitude() < 1e-14f) return;
    // Exchanging two corners reverses the winding, so the front ends up on the side the three
    // normals point to.
    if (Vector3::Dot(n, va.Normal + vb.Normal + vc.Normal) < 0) std::swap(b, c);
    Indices.push_back(a);
    Indices.push_back(b);
    Indices.push_back(c);
}

namespace {

void AddQuad(MeshData& m, const Vector3& center, const Vector3& u, const Vector3& v, const Vector3& n) {
    uint16_t a = m.AddVertex(center - u - v, n);
    uint16_t b = m.AddVertex(center + u - v, n);
    uint16_t c = m.AddVertex(center + u + v, n);
    uint16_t d = m.AddVertex(center - u + v, n);
    m.AddTriangle(a, b, c);
    m.AddTriangle(a, c, d);
}

MeshData Box() {
    MeshData m;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        // For i = 0 the normal is x and the half edges are y and z; then the axes rotate. Each
        // face gets its own four vertices, 24 in all, so the edges stay sharp.
        Vector3 n = axes[i], u = axes[(i + 1) % 3] * 0.5f, v = axes[(i + 2) % 3] * 0.5f;
        AddQuad(m, n * 0.5f, u, v, n);
        AddQuad(m, n * -0.5f, u, v, -n);
    }
    return m;
}

// A surface of revolution about y: `profile` gives (radius, height, normal
// radius, normal height) from bottom to top.
struct ProfilePoint {
    float r, y, nr, ny;
};
void AddRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint16_t base = static_cast<uint16_t>(m.Vertices.size());
    int rows = static_cast<int>(profile.size());
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            // s = segments comes back to the angle of s = 0, so each row stores its first point
            // twice; hence the stride of segments + 1 below.
            float a = 2 * kPi * s / segments;
            float cx = std::sin(a), cz = std::cos(a);
            m.AddVertex({p.r * cx, p.y, p.r * cz}, {p.nr * cx, p.ny, p.nr * cz});
        }
    int stride = segments + 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            auto idx = [&](int rr, int ss) { return static_cast<uint16_t>(base + rr * stride + ss); };
            m.AddTriangle(idx(r, s), idx(r, s + 1), idx(r + 1, s + 1));
            m.AddTriangle(idx(r, s), idx(r + 1, s + 1), idx(r + 1, s));
        }
}

void AddDisc(MeshData& m, float y, float radius, float ny, int segments) {
    // The disc has its own vertices with vertical normals; sharing those of a cylinder's side
    // would shade the edge as if it were round.
    uint16_t center = m.AddVertex({0, y, 0}, {0, ny, 0});
    uint16_t first = static_cast<uint16_t>(m.Vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        m.AddVertex({radius * std::sin(a), y, radius * std::cos(a)}, {0, ny, 0});
    }
    for (int s = 0; s < segments; ++s)
        m.AddTriangle(center, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1));
}

// Half a sphere of `radius` centred at height `cy`, upper (dir 1) or lower (-1).
void AppendHemisphere(std::vector<ProfilePoint>& p, float radius, float cy, int dir, int rings, bool upward) {
    for (int i = 0; i <= rings; ++i) {
        // With 8 rings and upward false, i = 0 gives k = 8, the pole, and i = 8 gives the equator.
        int k = upward ? i : rings - i;
        float t = static_cast<float>(k) / rings * (kPi * 0.5f);  // 0 at the equator
        float nr = std::cos(t), ny = std::sin(t) * dir;
        p.push_back({radius * nr, cy + radius * ny, nr, ny});
    }
}

MeshData Sphere(int rings = 16, int segments = 24) {
    MeshData m;
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= rings; ++i) {
        float t = -kPi * 0.5f + kPi * i / rings;
        float nr = std::cos(t), ny = std::sin(t);
        p.push_back({0.5f * nr, 0.5f * ny, nr, ny});
    }
    AddRevolution(m, p, segments);
    return m;
}

MeshData Cylinder(int segments = 24) {
    MeshData m;
    AddRevolution(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
    AddDisc(m, 1, 0.5f, 1, segments);
    AddDisc(m, -1, 0.5f, -1, segments);
    return m;
}

MeshData Capsule(int rings = 8, int segments = 20) {
    MeshData m;
    std::vector<ProfilePoint> p;
    // The two equator rows are neighbours in the profile, so joining them forms the straight side
    // from y = -0.5 to 0.5.
    AppendHemisphere(p, 0.5f, -0.5f, -1, rings, false);  // south pole up to the equator
    AppendHemisphere(p, 0.5f, 0.5f, 1, rings, true);     // equator up to the north pole
    AddRevolution(m, p, segments);
    return m;
}

MeshData Plane() {
    MeshData m;
    AddQuad(m, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
    return m;
}

MeshData Quad() {
    MeshData m;
    AddQuad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return m;
}

}  // namespace

float RingFractionFromAngle(float angle) {
    if (!std::isfinite(angle)) return 0;
    // 180.5 gives half a ring and 361 a whole one; 360 gives about 0.997, which leaves a thin gap.
    return std::clamp(angle / 361.0f, 0.0f, 1.0f);
}

MeshData BuildRingArc(float fraction, float innerRadius, float outerRadius, int fullSegments) {
    MeshData m;
    // std::clamp would let NaN through, so it is caught first; the mesh is then empty.
    if (!std::isfinite(fraction)) return m;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= 0) return m;
    fullSegments = std::max(fullSegments, 3);
    // A quarter ring at 72 gets 18 segments, and a tiny share still gets one.
    int segments = std::max(1, static_cast<int>(std::ceil(fraction * fullSegments)));
    float sweep = 2 * kPi * fraction;
    Vector3 up{0, 1, 0};
    for (int s = 0; s <= segments; ++s) {
        float a = sweep * s / segments;
        float x = std::sin(a), z = std::cos(a);
        m.AddVertex({innerRadius * x, 0, innerRadius * z}, up);
        m.AddVertex({outerRadius * x, 0, outerRadius * z}, up);
    }
    for (int s = 0; s < segments; ++s) {
        // Even indices lie on the inner radius and odd ones on the outer, so i to i + 3 are the
        // corners of one segment.
        auto i = static_cast<uint16_t>(s * 2);
        m.AddTriangle(i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 3));
        m.AddTriangle(i, static_cast<uint16_t>(i + 3), static_cast<uint16_t>(i + 2));
    }
    return m;
}

MeshData BuildPrimitive(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return Box();
        case PrimitiveShape::Cylinder: return Cylinder();
        case PrimitiveShape::Sphere: return Sphere();
        case PrimitiveShape::Capsule: return Capsule();
        case PrimitiveShape::Plane: return Plane();
        case PrimitiveShape::Quad: return Quad();
        case PrimitiveShape::Ring: return BuildRingArc(1);
    }
    return Box();
}

MeshData BuildLowPoly(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Cylinder: return Cylinder(8);
        case PrimitiveShape::Sphere: return Sphere(5, 8);
        case PrimitiveShape::Capsule: return Capsule(2, 8);
        case PrimitiveShape::Ring: return BuildRingArc(1, 0.4f, 0.5f, 40);
        default: return BuildPrimitive(shape);
    }
}

// These repeat by hand the sizes built into the shapes above, so a change to one needs the same
// change in the other.
Vector3 PrimitiveHalfExtents(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
        case PrimitiveShape::Sphere: return {0.5f, 0.5f, 0.5f};
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Capsule: return {0.5f, 1, 0.5f};
        case PrimitiveShape::Plane: return {5, 0, 5};
        case PrimitiveShape::Quad: return {0.5f, 0.5f, 0};
        case PrimitiveShape::Ring: return {0.5f, 0, 0.5f};
    }
    return {0.5f, 0.5f, 0.5f};
}

}  // namespace sk::render
