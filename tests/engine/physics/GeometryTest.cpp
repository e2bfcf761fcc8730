/*
 * Checks the shape geometry behind collision: overlap tests, closest points between a segment and
 * a box, capsule penetration and bounds. Small helpers build the shapes, and the tests work in two
 * ways. Some run tables with answers worked out by hand; others draw random shapes and compare the
 * result with a slower check, such as points sampled along a segment or inside a box. The random
 * tests use fixed seeds and also count or bound their results so that a one-sided answer is
 * noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/physics/PhysicsGeometry.h"

using namespace sk;

namespace {

// `size` holds full side lengths, halved here because the shape stores half extents. Yaw comes
// before pitch in this parameter list but after it in the Euler call, so `Box(c, size, 0, 45)` is
// a pitched box.
WorldShape Box(Vector3 c, Vector3 size, float yaw = 0, float pitch = 0) {
    return WorldShape::MakeBox(c, Quaternion::Euler(pitch, yaw, 0), size * 0.5f);
}
WorldShape Sphere(Vector3 c, float r) { return WorldShape::MakeSphere(c, r); }
WorldShape Capsule(Vector3 a, Vector3 b, float r) { return WorldShape::MakeCapsule(a, b, r); }

// Distance from a point to a shape, by the shape's definition.
float PointDistance(const WorldShape& s, const Vector3& p) {
    switch (s.Kind) {
        // Clamping at zero makes each point inside the shape count as distance 0.
        case ShapeKind::Sphere: return std::max(0.0f, Vector3::Distance(p, s.Center) - s.Radius);
        case ShapeKind::Capsule:
            return std::max(0.0f, Vector3::Distance(p, ClosestPointOnSegment(p, s.A, s.B)) - s.Radius);
        case ShapeKind::Box: {
            // Projecting the offset on the box axes gives the point's local coordinates. Each axis
            // adds only what exceeds the half extent: a point 3 along an axis with half extent 1
            // gives 2, and a point inside gives 0 on all three.
            Vector3 d = p - s.Center, out;
            for (int i = 0; i < 3; ++i) {
                float x = Vector3::Dot(d, s.Axis[i]);
                out[i] = std::max(0.0f, std::fabs(x) - s.HalfExtents[i]);
            }
            return out.Magnitude();
        }
    }
    return 0;
}

}  // namespace

TEST(PhysicsGeometry, OverlapCasesAcrossShapeKinds) {
    struct Case {
        const char* what;
        WorldShape a, b;
        bool overlap;
    };
    // Limits behind the close rows: a box turned by 45° reaches sqrt(2) = 1.414 and the square one
    // reaches 1, so they part at 2.414, between 2.3 and 2.5. The sphere off the corner is 0.4 away
    // on each axis but 0.4 * sqrt(3) = 0.69 in a straight line, more than its radius of 0.6. The
    // capsule past the edge is 0.3 * sqrt(2) = 0.42 away, against 0.4.
    const Case cases[] = {
        {"boxes apart on x", Box({0, 0, 0}, {2, 2, 2}), Box({2.1f, 0, 0}, {2, 2, 2}), false},
        {"boxes overlapping", Box({0, 0, 0}, {2, 2, 2}), Box({1.9f, 0, 0}, {2, 2, 2}), true},
        {"boxes sharing a face only", Box({0, 0, 0}, {2, 2, 2}), Box({2, 0, 0}, {2, 2, 2}), false},
        // Square boxes 2.1 apart miss; the turned one reaches out by its half diagonal.
        {"turned box corner reaches", Box({0, 0, 0}, {2, 2, 2}), Box({2.3f, 0, 0}, {2, 2, 2}, 45), true},
        {"turned box corner misses", Box({0, 0, 0}, {2, 2, 2}), Box({2.5f, 0, 0}, {2, 2, 2}, 45), false},
        // A box pitched 45° hangs its lowest edge sqrt(2) below its centre.
        {"pitched box edge meets", Box({0, 0, 0}, {2, 2, 2}), Box({0, 2.3f, 0}, {2, 2, 2}, 0, 45), true},
        {"pitched box edge misses", Box({0, 0, 0}, {2, 2, 2}), Box({0, 2.5f, 0}, {2, 2, 2}, 0, 45), false},
        {"sphere by box face", Box({0, 0, 0}, {2, 2, 2}), Sphere({1.4f, 0, 0}, 0.5f), true},
        {"sphere off box corner", Box({0, 0, 0}, {2, 2, 2}), Sphere({1.4f, 1.4f, 1.4f}, 0.6f), false},
        {"spheres", Sphere({0, 0, 0}, 1), Sphere({1.9f, 0, 0}, 1), true},
        {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.1f, 0, 0}, 1), false},
        {"capsule through box", Box({0, 0, 0}, {2, 2, 2}), Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), true},
        {"capsule over box", Box({0, 0, 0}, {2, 2, 2}), Capsule({-5, 1.3f, 0}, {5, 1.3f, 0}, 0.25f), false},
        {"capsule end near box", Box({0, 0, 0}, {2, 2, 2}), Capsule({0, 1.2f, 0}, {0, 4, 0}, 0.25f), true},
        {"capsule past box edge", Box({0, 0, 0}, {2, 2, 2}), Capsule({1.3f, -3, 1.3f}, {1.3f, 3, 1.3f}, 0.4f), false},
        {"capsule side of sphere", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), Sphere({1.4f, 0.5f, 0}, 1), true},
        {"crossed capsules", Capsule({-1, 0, 0}, {1, 0, 0}, 0.2f), Capsule({0, 0.3f, -1}, {0, 0.3f, 1}, 0.2f), true},
        {"crossed capsules apart", Capsule({-1, 0, 0}, {1, 0, 0}, 0.2f), Capsule({0, 0.5f, -1}, {0, 0.5f, 1}, 0.2f), false},
        {"parallel capsules", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Capsule({0.9f, 1, 0}, {0.9f, 3, 0}, 0.5f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
        // The answer must not depend on which shape kind comes first.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST(PhysicsGeometry, SegmentBoxDistanceMatchesDenseSampling) {
    // The exact piecewise solution against brute force along the segment.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3, 3), size(0.1f, 3), angle(0, 360);
    for (int n = 0; n < 300; ++n) {
        WorldShape box = Box({u(rng), u(rng), u(rng)}, {size(rng), size(rng), size(rng)}, angle(rng), angle(rng));
        Vector3 a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)};
        Vector3 p, q;
        // The call returns the squared distance and fills p on the segment and q in the box.
        float d = std::sqrt(ClosestPointsSegmentBox(a, b, box, p, q));
        float sampled = INFINITY;
        for (int i = 0; i <= 2000; ++i) sampled = std::min(sampled, PointDistance(box, Vector3::Lerp(a, b, i / 2000.0f)));
        // A segment can be 6 * sqrt(3) = 10.4 long, so samples lie up to about 0.005 apart and can
        // miss the true closest point slightly; the tolerance allows for that.
        ASSERT_NEAR(d, sampled, 2e-3f) << "case " << n;
        // A right distance with wrong points would pass the check above, so the points must be
        // that far apart themselves.
        ASSERT_NEAR(Vector3::Distance(p, q), d, 1e-4f);
        ASSERT_LT(PointDistance(box, q), 1e-4f);  // q lies in the box
    }
}

TEST(PhysicsGeometry, CapsulePenetrationPushesOutOfEachShape) {
    struct Case {
        const char* what;
        WorldShape shape;
        Vector3 a, b;
        Vector3 normal;
        float depth;
    };
    const float r = 0.5f;
    // The normal points from the shape towards the capsule. For the wall, the face is at 0.8 - 0.5
    // = 0.3 and the capsule reaches 0.5, so the depth is 0.2. For the segment inside the box, the
    // nearest way out is +x: 0.2 to the face plus the radius 0.5 gives 0.7, while leaving through
    // y would take 1.1.
    const Case cases[] = {
        {"box wall on +x", Box({0.8f, 0, 0}, {1, 4, 4}), {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, 0.2f},
        {"floor below", Box({0, -0.5f, 0}, {10, 1, 10}), {0, 0.4f, 0}, {0, 2, 0}, {0, 1, 0}, 0.1f},
        {"ceiling above", Box({0, 3, 0}, {10, 1, 10}), {0, 0, 0}, {0, 2.2f, 0}, {0, -1, 0}, 0.2f},
        {"segment inside a box", Box({0, 0, 0}, {4, 1, 4}), {1.8f, -0.1f, 0}, {1.8f, 0.1f, 0}, {1, 0, 0}, 0.7f},
        {"sphere on the side", Sphere({0, 1, 1}, 0.5f), {0, 0, 0}, {0, 2, 0}, {0, 0, -1}, 0.0f},
        {"capsule alongside", Capsule({0.8f, 0, 0}, {0.8f, 2, 0}, 0.5f), {0, 0, 0}, {0, 2, 0}, {-1, 0, 0}, 0.2f},
    };
    for (const Case& c : cases) {
        Contact k;
        bool hit = CapsulePenetration(c.a, c.b, r, c.shape, k);
        if (c.depth == 0) {
            EXPECT_FALSE(hit) << c.what;  // touching exactly is no penetration
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_NEAR(k.Depth, c.depth, 1e-4f) << c.what;
        EXPECT_NEAR(Vector3::Dot(k.Normal, c.normal), 1.0f, 1e-4f) << c.what;
        // Moving the capsule out by the contact ends the penetration.
        Contact after;
        // The extra 1e-4 clears the surface; a push by the exact depth would end at touching,
        // where rounding could still report a hit.
        Vector3 push = k.Normal * (k.Depth + 1e-4f);
        EXPECT_FALSE(CapsulePenetration(c.a + push, c.b + push, r, c.shape, after)) << c.what;
    }
}

TEST(PhysicsGeometry, BoundsCoverTurnedShapes) {
    Bounds b = Box({0, 0, 0}, {2, 2, 2}, 45).GetBounds();
    // Yaw turns the box about y, so x grows to the half diagonal while y stays at 1.
    EXPECT_NEAR(b.Max.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.Max.y, 1.0f, 1e-4f);
    Bounds c = Capsule({0, 0, 0}, {3, 0, 0}, 0.5f).GetBounds();
    EXPECT_NEAR(c.Min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(c.Max.x, 3.5f, 1e-5f);
    EXPECT_NEAR(c.Max.z, 0.5f, 1e-5f);
}

TEST(PhysicsGeometry, TurnedBoxesAgreeWithPointsInside) {
    // Any point of one box strictly inside the other means overlap; boxes
    // reported apart must have no such point.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-2, 2), size(0.2f, 2.5f), angle(0, 360), unit(-0.999f, 0.999f);
    int overlapping = 0;
    for (int n = 0; n < 400; ++n) {
        WorldShape a = Box({0, 0, 0}, {size(rng), size(rng), size(rng)}, angle(rng), angle(rng));
        WorldShape b = Box({u(rng), u(rng), u(rng)}, {size(rng), size(rng), size(rng)}, angle(rng), angle(rng));
        bool sat = ShapesOverlap(a, b);
        overlapping += sat;
        bool pointInside = false;
        for (int i = 0; i < 3000 && !pointInside; ++i) {
            // A random point of b: its centre plus up to 0.999 of the half extent along each axis.
            // The same margin in the test against a keeps rounding at the faces from deciding a
            // case.
            Vector3 p = b.Center + b.Axis[0] * (unit(rng) * b.HalfExtents.x) +
                        b.Axis[1] * (unit(rng) * b.HalfExtents.y) + b.Axis[2] * (unit(rng) * b.HalfExtents.z);
            Vector3 d = p - a.Center;
            pointInside = std::fabs(Vector3::Dot(d, a.Axis[0])) < a.HalfExtents.x * 0.999f &&
                          std::fabs(Vector3::Dot(d, a.Axis[1])) < a.HalfExtents.y * 0.999f &&
                          std::fabs(Vector3::Dot(d, a.Axis[2])) < a.HalfExtents.z * 0.999f;
        }
        // Only one direction is asserted: a shared point proves overlap, but finding none in 3000
        // tries does not prove the boxes apart.
        if (pointInside) {
            ASSERT_TRUE(sat) << "case " << n;
        }
    }
    EXPECT_GT(overlapping, 50);   // the sample holds both kinds
    // An overlap test that returned true for every pair would pass the loop above, and this bound
    // catches it.
    EXPECT_LT(overlapping, 350);
}

// A capsule overlaps a box exactly when its segment comes nearer the box than
// its radius, radii a hair either side of that distance included; an end of
// the segment inside, near or far from the box decides nothing by itself.
TEST(PhysicsGeometry, BoxCapsuleOverlapIsTheSegmentDistanceAgainstTheRadius) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-3, 3), size(0.1f, 3), angle(0, 360);
    int near = 0, far = 0;
    for (int n = 0; n < 2000; ++n) {
        WorldShape box = Box({u(rng), u(rng), u(rng)}, {size(rng), size(rng), size(rng)}, angle(rng), angle(rng));
        Vector3 a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)};
        Vector3 p, q;
        const float d2 = ClosestPointsSegmentBox(a, b, box, p, q);
        const float d = std::sqrt(d2);
        // `nextafter` gives the neighbouring floats just below and above d. The added 0.1 keeps
        // one radius above zero when the segment meets the box and d is 0.
        for (float r : {d, std::nextafter(d, 0.0f), std::nextafter(d, 10.0f), d * 0.5f, d * 2 + 0.1f, 0.05f}) {
            // Compared in squares, since d is a rounded root and `d < r` could differ from this in
            // the last bit. The comparison is strict, so exact touching is no overlap.
            const bool expect = d2 < r * r;
            (expect ? near : far) += 1;
            ASSERT_EQ(ShapesOverlap(box, Capsule(a, b, r)), expect) << "case " << n << " r " << r;
            ASSERT_EQ(ShapesOverlap(Capsule(a, b, r), box), expect) << "case " << n << " r " << r;
        }
    }
    // These count checks, six radii for each of 2000 cases, so both answers must be well
    // represented among 12000.
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 1000);
}
