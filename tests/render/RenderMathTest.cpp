// The renderer's CPU side: shape meshes, the progress ring's arc, blob
// shadows and the soft sprite. No GPU needed, but it lives in the window
// library, so it runs where that library is built.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <cmath>
#include <limits>

#include "render/BlobShadow.h"
#include "render/MeshBuilder.h"
#include "render/Texture.h"

using namespace sk;
using namespace sk::render;

namespace {
// The bounds test loops over this list, so a shape is covered there only once it is added here.
constexpr PrimitiveShape kAllShapes[] = {PrimitiveShape::Box,   PrimitiveShape::Cylinder, PrimitiveShape::Sphere,
                                         PrimitiveShape::Capsule, PrimitiveShape::Plane,  PrimitiveShape::Quad,
                                         PrimitiveShape::Ring};
}

TEST(MeshBuilderTest, ShapesAreWellFormedAndFitTheirBounds) {
    for (PrimitiveShape shape : kAllShapes) {
        SCOPED_TRACE(PrimitiveShapeName(shape));
        MeshData m = BuildPrimitive(shape);
        ASSERT_FALSE(m.Indices.empty());
        ASSERT_EQ(m.Indices.size() % 3, 0u);
        // Both corners start inside out, so the first vertex replaces every component of each.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : m.Vertices) {
            EXPECT_NEAR(v.Normal.Magnitude(), 1, 1e-4f);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v.Position[i]);
                hi[i] = std::max(hi[i], v.Position[i]);
            }
        }
        // The winding test below reads vertices through these indices without a check of its own.
        // Being 16 bits wide, they can address at most 65536 vertices.
        for (uint16_t i : m.Indices) ASSERT_LT(i, m.Vertices.size());
        Vector3 h = PrimitiveHalfExtents(shape);
        // Both sides are compared, so a mesh must be centred on the origin and fill its half
        // extents exactly, not just stay within them. A half extent of 0 requires every vertex to
        // lie at 0 on that axis.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(hi[i], h[i], 1e-4f) << "axis " << i;
            EXPECT_NEAR(lo[i], -h[i], 1e-4f) << "axis " << i;
        }
    }
}

TEST(MeshBuilderTest, ClosedShapesWindOutward) {
    // The renderer culls back faces: every triangle of a closed convex shape
    // must wind so its normal points away from the centre.
    for (PrimitiveShape shape : {PrimitiveShape::Box, PrimitiveShape::Cylinder, PrimitiveShape::Sphere,
                                 PrimitiveShape::Capsule}) {
        SCOPED_TRACE(PrimitiveShapeName(shape));
        MeshData m = BuildPrimitive(shape);
        int inward = 0;
        for (size_t t = 0; t < m.Indices.size(); t += 3) {
            Vector3 a = m.Vertices[m.Indices[t]].Position, b = m.Vertices[m.Indices[t + 1]].Position,
                    c = m.Vertices[m.Indices[t + 2]].Position;
            // The direction follows the index order: edges (0, 0, 1) and (1, 0, 0) give (0, 1, 0),
            // and swapping b and c would flip it.
            Vector3 n = Vector3::Cross(b - a, c - a);
            // The triangle's centroid serves as the outward direction, which holds because these
            // shapes are convex and surround the origin. A triangle without area gives 0 and
            // counts as inward too.
            if (Vector3::Dot(n, (a + b + c) / 3) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // Flat shapes face their documented side.
    auto facing = [](PrimitiveShape s) {
        // Only the first triangle is sampled, so this relies on the rest of a flat mesh winding
        // the same way.
        MeshData m = BuildPrimitive(s);
        Vector3 a = m.Vertices[m.Indices[0]].Position, b = m.Vertices[m.Indices[1]].Position,
                c = m.Vertices[m.Indices[2]].Position;
        return Vector3::Cross(b - a, c - a).Normalized();
    };
    EXPECT_NEAR(facing(PrimitiveShape::Plane).y, 1, 1e-5f);
    EXPECT_NEAR(facing(PrimitiveShape::Ring).y, 1, 1e-5f);
    EXPECT_NEAR(facing(PrimitiveShape::Quad).z, -1, 1e-5f);
}

TEST(RingTest, AngleSelectsTheShareOfTheCircle) {
    struct Case {
        // A full circle is 361, not 360: 180.5 / 361 = 0.5 and 90.25 / 361 = 0.25. Results are
        // clamped to 0..1, and NaN must come out as 0.
        float angle, fraction;
    } cases[] = {{361, 1}, {0, 0}, {180.5f, 0.5f}, {90.25f, 0.25f}, {-20, 0}, {1000, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_NEAR(RingFractionFromAngle(c.angle), c.fraction, 1e-6f) << c.angle;
}

TEST(RingTest, ArcStartsAtForwardAndRunsClockwiseFromAbove) {
    EXPECT_TRUE(BuildRingArc(0).Indices.empty());
    EXPECT_TRUE(BuildRingArc(-1).Indices.empty());

    // The outer edge's last vertex shows where the arc ends.
    struct Case {
        float fraction;
        // Forward is +z, so a quarter turn ends at +x and a half turn at -z. A fraction of 2 is
        // clamped to the full ring, which ends where it started.
        Vector3 end;
    } cases[] = {{0.25f, {0.5f, 0, 0}}, {0.5f, {0, 0, -0.5f}}, {0.75f, {-0.5f, 0, 0}}, {1, {0, 0, 0.5f}},
                 {2, {0, 0, 0.5f}}};
    for (const Case& c : cases) {
        MeshData m = BuildRingArc(c.fraction);
        // One segment needs two inner and outer pairs, hence four vertices. The reads below depend
        // on the outer vertex coming second in its pair: index 1 is the first outer one, the last
        // vertex the final one.
        ASSERT_GE(m.Vertices.size(), 4u);
        Vector3 start = m.Vertices[1].Position, end = m.Vertices.back().Position;
        EXPECT_NEAR(start.z, 0.5f, 1e-5f) << c.fraction;
        EXPECT_NEAR(end.x, c.end.x, 1e-5f) << c.fraction;
        EXPECT_NEAR(end.z, c.end.z, 1e-5f) << c.fraction;
        for (const MeshVertex& v : m.Vertices) {
            float r = std::hypot(v.Position.x, v.Position.z);
            EXPECT_TRUE(std::fabs(r - 0.4f) < 1e-5f || std::fabs(r - 0.5f) < 1e-5f) << r;
        }
    }
    // A sliver of the ring still gets at least one segment; more of it, more segments.
    EXPECT_EQ(BuildRingArc(0.001f).Indices.size(), 6u);
    EXPECT_LT(BuildRingArc(0.3f).Indices.size(), BuildRingArc(0.6f).Indices.size());
}

TEST(BlobShadowTest, DiscsSitUnderCastersAndFadeWithHeight) {
    BlobShadowSettings s;
    struct Case {
        const char* what;
        PrimitiveShape shape;
        Matrix4 world;
        bool casts;
        // Expected values derive from the settings, so retuning the defaults keeps the rows valid.
        // Radius is the widest horizontal reach times RadiusScale: 0.5 * 0.8 = 0.4 for the
        // capsule, 0.5 * sqrt(2) for the turned box.
        float radius;
        // Fading is measured from the caster's underside: a sphere centred at 0.5 + FadeHeight / 2
        // has its bottom at half the fade, so half the darkness remains. At the full FadeHeight
        // there is no shadow at all.
        float alpha;
    } cases[] = {
        {"unit box on the floor", PrimitiveShape::Box, Matrix4::Translation({2, 0.5f, 3}), true, 0.5f * s.RadiusScale,
         s.Darkness},
        {"capsule figure standing on the floor", PrimitiveShape::Capsule,
         Matrix4::TRS({0, 1, 0}, Quaternion::Identity(), {0.8f, 1, 0.8f}), true, 0.4f * s.RadiusScale, s.Darkness},
        {"box turned 45 degrees is wider", PrimitiveShape::Box,
         Matrix4::TRS({0, 0.5f, 0}, Quaternion::Euler(0, 45, 0), Vector3::One()), true,
         0.5f * std::sqrt(2.0f) * s.RadiusScale, s.Darkness},
        {"halfway up the fade", PrimitiveShape::Sphere, Matrix4::Translation({0, 0.5f + s.FadeHeight / 2, 0}), true,
         0.5f * s.RadiusScale, s.Darkness / 2},
        {"too high", PrimitiveShape::Sphere, Matrix4::Translation({0, 0.5f + s.FadeHeight, 0}), false, 0, 0},
        {"under the floor", PrimitiveShape::Box, Matrix4::Translation({0, -2, 0}), false, 0, 0},
        {"the floor itself", PrimitiveShape::Plane, Matrix4::Identity(), false, 0, 0},
        {"a progress ring", PrimitiveShape::Ring, Matrix4::Translation({0, 0.05f, 0}), false, 0, 0},
    };
    for (const Case& c : cases) {
        auto d = ComputeBlobShadow(c.world, c.shape, s);
        ASSERT_EQ(d.has_value(), c.casts) << c.what;
        if (!d) continue;
        EXPECT_NEAR(d->Radius, c.radius, 1e-4f) << c.what;
        EXPECT_NEAR(d->Alpha, c.alpha, 1e-4f) << c.what;
        // Column 3 of the matrix holds the translation, so the disc stays centred below the
        // caster, while its height comes from the ground and Lift alone.
        EXPECT_NEAR(d->Center.x, c.world.At(0, 3), 1e-5f) << c.what;
        EXPECT_NEAR(d->Center.z, c.world.At(2, 3), 1e-5f) << c.what;
        EXPECT_NEAR(d->Center.y, s.GroundY + s.Lift, 1e-6f) << c.what;
    }
}

TEST(TextureTest, SoftDiscFadesFromTheMiddleToTheRim) {
    const int n = 32;
    auto px = SoftDiscPixels(n);
    ASSERT_EQ(px.size(), static_cast<size_t>(n * n * 4));
    // Pixels are stored row by row with four bytes each, alpha last: (16, 16) at n = 32 reads byte
    // (16 * 32 + 16) * 4 + 3 = 2115.
    auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * n + x) * 4 + 3]; };
    // With an even size no pixel sits exactly in the middle, so the peak is only required to be
    // close to 255.
    EXPECT_GT(alpha(n / 2, n / 2), 240);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(n - 1, 0), 0);
    EXPECT_LT(alpha(0, n / 2), 20);
    // Equal neighbours are allowed, since rounding to 8 bits can give two pixels the same alpha.
    // The x + 1 bound keeps the second read within the row.
    for (int x = n / 2; x + 1 < n; ++x) EXPECT_GE(alpha(x, n / 2), alpha(x + 1, n / 2)) << x;
    // This is the red byte of the corner, whose alpha is 0: clear pixels stay white as well, so
    // filtering across the rim brings in no dark fringe.
    EXPECT_EQ(px[0], 255) << "the colour is white; the tint colours it";
}

#else
TEST(RenderMathTest, NeedsTheWindowLibrary) { GTEST_SKIP() << "built without the window renderer"; }
#endif
