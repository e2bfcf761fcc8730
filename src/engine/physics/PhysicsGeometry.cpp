/*
 * Builds box, sphere and capsule shapes in world space and answers overlap and penetration queries
 * with closest-point and separating-axis arithmetic. ShapesOverlap and CapsulePenetration choose a
 * test by shape kind. Sphere and capsule tests against a box move points into the box's own frame,
 * where the nearest point is a per-axis clamp. Distances stay squared until a penetration needs
 * its depth. The functions share no mutable state, so calls need no order, but the box code relies
 * on perpendicular unit axes and non-negative half extents.
 */
#include "engine/physics/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

constexpr float kParallelEpsilon = 1e-6f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The axes are perpendicular unit vectors and the size lives in HalfExtents, so lengths are the
// same here as in the world; SphereBoxOverlap can compare a local squared distance with r * r
// directly.
Vector3 ToBoxLocal(const WorldShape& box, const Vector3& p) {
    Vector3 d = p - box.Center;
    return {Vector3::Dot(d, box.Axis[0]), Vector3::Dot(d, box.Axis[1]), Vector3::Dot(d, box.Axis[2])};
}

Vector3 FromBoxLocal(const WorldShape& box, const Vector3& l) {
    return box.Center + box.Axis[0] * l.x + box.Axis[1] * l.y + box.Axis[2] * l.z;
}

// h must not be negative, since std::clamp needs its low bound at or below its high one; SetBox
// ensures this with fabs. A point already inside comes back unchanged, which makes its distance to
// the box zero.
Vector3 ClampToBox(const Vector3& local, const Vector3& h) {
    return {std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
}

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    // AbsR carries no slack on the face axes, so boxes that only share a
    // face stay apart; the edge axes get a little, since nearly parallel
    // edges make their cross product vanish.
    float R[3][3], AbsR[3][3], AbsRe[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(a.Axis[i], b.Axis[j]);
            AbsR[i][j] = std::fabs(R[i][j]);
            AbsRe[i][j] = AbsR[i][j] + kParallelEpsilon;
        }
    Vector3 d = b.Center - a.Center;
    float t[3] = {Vector3::Dot(d, a.Axis[0]), Vector3::Dot(d, a.Axis[1]), Vector3::Dot(d, a.Axis[2])};
    const Vector3& ea = a.HalfExtents;
    const Vector3& eb = b.HalfExtents;

    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // One separating axis settles it. Aligned boxes with half extents of 1 and centres 2 apart
        // on x give 2 >= 1 + 1, so they count as apart.
        if (std::fabs(t[i]) >= ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float rb = eb[j];
        // Column j of R is b's axis j seen from a, so t, already in a's frame, projects onto it
        // without going back to world space.
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= ra + rb) return false;
    }
    // The nine edge-edge axes A_i x B_j.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // With aligned boxes and i == j, dist is 0 and both radii would be 0 without the
            // slack; 0 >= 0 would then report a gap between boxes that do overlap.
            float ra = ea[i1] * AbsRe[i2][j] + ea[i2] * AbsRe[i1][j];
            float rb = eb[j1] * AbsRe[i][j2] + eb[j2] * AbsRe[i][j1];
            float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist >= ra + rb) return false;
        }
    }
    return true;
}

bool SphereBoxOverlap(const Vector3& c, float r, const WorldShape& box) {
    Vector3 l = ToBoxLocal(box, c);
    // A centre inside the box has distance 0 and overlaps for any nonzero radius; a radius of 0
    // never overlaps.
    return (l - ClampToBox(l, box.HalfExtents)).SqrMagnitude() < r * r;
}

}  // namespace

WorldShape WorldShape::MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    WorldShape s;
    s.SetBox(center, rotation, halfExtents);
    return s;
}

void WorldShape::SetBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    Kind = ShapeKind::Box;
    Center = center;
    Axis[0] = rotation * Vector3::Right();
    Axis[1] = rotation * Vector3::Up();
    Axis[2] = rotation * Vector3::Forward();
    HalfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
}

WorldShape WorldShape::MakeSphere(const Vector3& center, float radius) {
    WorldShape s;
    s.SetSphere(center, radius);
    return s;
}

WorldShape WorldShape::MakeCapsule(const Vector3& a, const Vector3& b, float radius) {
    WorldShape s;
    s.SetCapsule(a, b, radius);
    return s;
}

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = ab.SqrMagnitude();
    // Ends less than 1e-6 apart count as a single point, which keeps the division below away from
    // zero.
    if (len2 < 1e-12f) return a;
    return a + ab * Clamp01(Vector3::Dot(p - a, ab) / len2);
}

// Finds s along a and t along b: s from the infinite lines, clamped, then t from s, then s again
// if t had to be clamped. For (0,0,0)-(2,0,0) against (3,1,0)-(3,3,0), s is 1.5 and clamps to 1, t
// is -0.5 and clamps to 0, s solves to 1 again, and the squared distance is 2.
float ClosestPointsSegmentSegment(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1,
                                  Vector3& p, Vector3& q) {
    const float eps = 1e-12f;
    Vector3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
    float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        s = t = 0;
    } else if (a <= eps) {
        t = Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // denom falls to zero as the segments become parallel. No single s is best for
            // parallel lines, so 0 serves as a start and the t clamps below correct it where
            // needed.
            s = denom > eps ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    p = a0 + d1 * s;
    q = b0 + d2 * t;
    return (p - q).SqrMagnitude();
}

float ClosestPointsSegmentBox(const Vector3& a, const Vector3& b, const WorldShape& box, Vector3& p, Vector3& q) {
    // In the box's frame the squared distance from the segment point at t to
    // the box is a sum of per-axis quadratics that switch on and off where
    // the segment crosses a slab face. Between two such crossings it is one
    // quadratic, so the exact minimum is among the few interval minima.
    const Vector3 la = ToBoxLocal(box, a);
    const Vector3 ld = ToBoxLocal(box, b) - la;
    const Vector3& h = box.HalfExtents;

    // Two ends plus at most two face crossings on each of three axes.
    float ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        // A segment running along this slab never crosses its faces, and dividing by ld[i] would
        // blow up.
        if (std::fabs(ld[i]) < 1e-12f) continue;
        for (float face : {-h[i], h[i]}) {
            float t = (face - la[i]) / ld[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight values: insertion sort
        for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);

    auto distanceAt = [&](float t, Vector3& lp, Vector3& lq) {
        lp = la + ld * t;
        lq = ClampToBox(lp, h);
        return (lp - lq).SqrMagnitude();
    };

    Vector3 bestP, bestQ;
    float best = distanceAt(0, bestP, bestQ);
    auto consider = [&](float t) {
        Vector3 lp, lq;
        float d = distanceAt(t, lp, lq);
        if (d < best) {
            best = d;
            bestP = lp;
            bestQ = lq;
        }
    };
    consider(1);
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        float t0 = ts[k], t1 = ts[k + 1];
        if (t1 - t0 < 1e-9f) continue;
        // No face crossing lies inside the interval, so the side of each slab found at the
        // midpoint holds for all of it.
        float mid = 0.5f * (t0 + t1);
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            float x = la[i] + ld[i] * mid;
            float face;
            if (x > h[i]) face = h[i];
            else if (x < -h[i]) face = -h[i];
            else continue;  // inside this slab: the axis adds nothing here
            num += ld[i] * (la[i] - face);
            den += ld[i] * ld[i];
        }
        // The quadratic is lowest at -num / den but describes only this interval, hence the clamp;
        // with den near zero the distance is constant and t0 will do. For h = 1 and a segment
        // (-3,2,0)-(3,2,0), the first interval ends at 1/3, num is -12 and den 36, so t is 1/3 and
        // the squared distance 1, against 5 at either end.
        float t = den > 1e-12f ? std::clamp(-num / den, t0, t1) : t0;
        consider(t);
    }
    p = FromBoxLocal(box, bestP);
    q = FromBoxLocal(box, bestQ);
    return best;
}

namespace {

// ClosestPointsSegmentBox(a, b, box) < r2, answered from an end of the
// segment when one is near enough already: the closest distance is never
// more than the distance at either end.
bool SegmentNearBox(const Vector3& a, const Vector3& b, const WorldShape& box, float r2) {
    const Vector3 la = ToBoxLocal(box, a);
    const Vector3 ld = ToBoxLocal(box, b) - la;
    for (float t : {0.0f, 1.0f}) {
        const Vector3 lp = la + ld * t;
        if ((lp - ClampToBox(lp, box.HalfExtents)).SqrMagnitude() < r2) return true;
    }
    // Both ends may be far away while the middle passes close to the box or through it, so the
    // full search is still needed.
    Vector3 p, q;
    return ClosestPointsSegmentBox(a, b, box, p, q) < r2;
}

}  // namespace

// The swap happens at most once, so the recursion is one call deep and the switch needs only the
// ordered pairs.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    // Order the pair so that a.Kind <= b.Kind: Box < Sphere < Capsule.
    if (a.Kind > b.Kind) return ShapesOverlap(b, a);
    Vector3 p, q;
    switch (a.Kind) {
        case ShapeKind::Box:
            switch (b.Kind) {
                case ShapeKind::Box: return BoxesOverlap(a, b);
                case ShapeKind::Sphere: return SphereBoxOverlap(b.Center, b.Radius, a);
                case ShapeKind::Capsule: return SegmentNearBox(b.A, b.B, a, b.Radius * b.Radius);
            }
            break;
        case ShapeKind::Sphere:
            if (b.Kind == ShapeKind::Sphere) {
                // Spheres of radius 1 and 2 with centres 3 apart give 9 < 9, which is false:
                // touching is not overlap.
                float r = a.Radius + b.Radius;
                return (a.Center - b.Center).SqrMagnitude() < r * r;
            } else {
                float r = a.Radius + b.Radius;
                return (ClosestPointOnSegment(a.Center, b.A, b.B) - a.Center).SqrMagnitude() < r * r;
            }
        case ShapeKind::Capsule: {
            float r = a.Radius + b.Radius;
            return ClosestPointsSegmentSegment(a.A, a.B, b.A, b.B, p, q) < r * r;
        }
    }
    return false;
}

// out is written only when the result is true; after false it still holds what the caller had in
// it.
bool CapsulePenetration(const Vector3& a, const Vector3& b, float r, const WorldShape& shape, Contact& out) {
    auto fromPoints = [&](const Vector3& onCapsule, const Vector3& onShape, float reach) {
        Vector3 d = onCapsule - onShape;
        float dist2 = d.SqrMagnitude();
        if (dist2 >= reach * reach) return false;
        float dist = std::sqrt(dist2);
        // Coinciding points give no direction to divide out, so the push goes straight up.
        out.Normal = dist > 1e-6f ? d / dist : Vector3::Up();
        out.Depth = reach - dist;
        return true;
    };
    switch (shape.Kind) {
        case ShapeKind::Sphere:
            return fromPoints(ClosestPointOnSegment(shape.Center, a, b), shape.Center, r + shape.Radius);
        case ShapeKind::Capsule: {
            Vector3 p, q;
            ClosestPointsSegmentSegment(a, b, shape.A, shape.B, p, q);
            return fromPoints(p, q, r + shape.Radius);
        }
        case ShapeKind::Box: {
            Vector3 p, q;
            float d2 = ClosestPointsSegmentBox(a, b, shape, p, q);
            // Points closer than about 1e-5 would give an unreliable direction, or the upward
            // fallback whatever face is nearest, so they go to the face search below.
            if (d2 > 1e-10f) return fromPoints(p, q, r);
            // The segment itself is inside: push out through the face that
            // needs the shortest move.
            Vector3 la = ToBoxLocal(shape, a), lb = ToBoxLocal(shape, b);
            const Vector3& h = shape.HalfExtents;
            float best = INFINITY;
            for (int i = 0; i < 3; ++i) {
                float lo = std::min(la[i], lb[i]), hi = std::max(la[i], lb[i]);
                // The segment's lowest point must clear the + face by r. With h = 1, r = 0.5 and y
                // running from 0.8 to 1.8, up is 0.7 and down is 3.3; moving up 0.7 puts the low
                // end at 1.5, exactly h + r.
                float up = h[i] + r - lo;    // along +axis
                float down = hi + r + h[i];  // along -axis
                // Strict comparisons keep the first of equal moves: the lower axis index, and +
                // before -.
                if (up < best) {
                    best = up;
                    out.Normal = shape.Axis[i];
                }
                if (down < best) {
                    best = down;
                    out.Normal = -shape.Axis[i];
                }
            }
            out.Depth = best;
            return true;
        }
    }
    return false;
}

}  // namespace sk
