/*
 * Plain value types whose operations return new values, apart from the compound assignments and
 * the indexing reference. Quaternions made by AngleAxis are combined by multiplication, where the
 * right operand acts first, and rotate vectors through operator*, which expects unit length.
 * Near-zero lengths are caught before dividing and give a zero vector or the identity, so callers
 * that need a direction must check for that result.
 */
#pragma once
// Small vector and rotation math for the scene graph: left-handed, y up,
// z forward, quaternions for rotation, angles in degrees where people see them.
#include <algorithm>
#include <cmath>

namespace sk {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    Vector2 Normalized() const {
        float l = Length();
        // Too short to have a reliable direction, so the result is zero and not a unit vector.
        return l > 1e-6f ? Vector2{x / l, y / l} : Vector2{};
    }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3&) const = default;
    // Any index other than 0 or 1 reaches z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const {
        float l = Magnitude();
        return l > 1e-6f ? *this / l : Vector3{};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    // t is not clamped: 0 gives a, 1 gives b, and 2 lands as far beyond b as b is from a.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxStep) {
        Vector3 d = to - from;
        float l = d.Magnitude();
        // Returns the target itself when it is within reach, so repeated steps end exactly on it.
        // With a step of 3 towards x = 10, x = 2 goes to 5, then 8, then 10. The second test keeps
        // the division below away from zero.
        if (l <= maxStep || l < 1e-6f) return to;
        return from + d / l * maxStep;
    }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion Identity() { return {}; }
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        Vector3 a = axis.Normalized();
        // A quaternion stores half the angle: 90 degrees about y gives h = 45 degrees and about
        // (0, 0.707, 0, 0.707). The axis may have any length, but it must not be zero for the
        // result to be a unit rotation.
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y (roll, pitch, yaw), angles in degrees.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // The rightmost factor acts first, so this order is what makes z apply before x and x
        // before y. EulerAngles relies on the same order.
        return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
               AngleAxis(zDeg, Vector3::Forward());
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    Vector3 EulerAngles() const {
        // Inverse of Euler(): yaw about y, pitch about x, roll about z.
        float sinp = 2.0f * (w * x - y * z);
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        sinp = std::clamp(sinp, -1.0f, 1.0f);
        float pitch = std::asin(sinp);
        float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
        // Moves negative angles into the upper half of the circle, so a pitch of -30 reads back as
        // 330.
        auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
        return {wrap(pitch * kRad2Deg), wrap(yaw * kRad2Deg), wrap(roll * kRad2Deg)};
    }

    // Not commutative: a * b turns by b first, then by a.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // For a unit quaternion this equals q * v * inverse(q) with two cross products instead of two
    // full quaternion products. For 90 degrees about y and v = (0, 0, 1), t is (1.414, 0, 0), and
    // the sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) gives (1, 0, 0).
    Vector3 operator*(const Vector3& v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    Quaternion Inverse() const {
        // Squared length. Dividing the conjugate by it gives a true inverse for non-unit
        // quaternions too.
        float n = x * x + y * y + z * z + w * w;
        if (n < 1e-12f) return Identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quaternion Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n < 1e-12f) return Identity();
        return {x / n, y / n, z / n, w / n};
    }
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Angle(const Quaternion& a, const Quaternion& b) {
        // q and -q are the same rotation, hence the absolute value. The cap keeps acos in its
        // domain when rounding takes the dot product above 1. A dot of 0.7071 gives 45 degrees,
        // doubled to 90.
        float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        return 2.0f * std::acos(d) * kRad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        // Flipping the sign of b keeps its rotation but makes the blend take the shorter way
        // round.
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // For nearly equal rotations sin(th) tends to 0 and the weights below would divide by it,
        // so a normalised linear blend is used.
        if (d > 0.9995f) {
            Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                         a.w + (b.w - a.w) * t};
            return r.Normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        // The weights follow the arc at constant speed. At t = 0 they are 1 and 0; halfway along a
        // th of 60 degrees both are 0.5 / 0.866 = 0.577.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                          a.w * wa + b.w * wb}.Normalized();
    }
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
        float angle = Angle(from, to);
        if (angle < 1e-4f) return to;
        // Turns the step into a fraction of the remaining angle: 30 of 90 degrees gives t = 1/3.
        // The cap at 1 prevents overshoot, and the test above avoids dividing by a zero angle.
        return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
    }
    // Rotation whose forward (z) looks along `forward`, keeping `up` as near up as it can.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up()) {
        Vector3 f = forward.Normalized();
        if (f.SqrMagnitude() < 1e-12f) return Identity();
        Vector3 r = Vector3::Cross(up, f);
        // Looking along up leaves no right axis, so world forward takes its place. Looking
        // straight up then gives r = (-1, 0, 0).
        if (r.SqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3::Forward(), f);
        r = r.Normalized();
        // Recomputed because the given up need not be perpendicular to f. Both inputs are unit and
        // perpendicular, so u needs no normalising.
        Vector3 u = Vector3::Cross(f, r);
        // Rotation matrix with columns r, u, f to quaternion.
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float tr = m00 + m11 + m22;
        Quaternion q;
        // The trace equals 4w² - 1, so a positive one means |w| is above 0.5 and s is well away
        // from zero. With no rotation tr = 3, s = 4 and w = 1.
        if (tr > 0) {
            float s = std::sqrt(tr + 1.0f) * 2;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            // Here w may be near zero, so the largest diagonal element selects the largest of x, y
            // and z to divide by. A half turn about y has the diagonal (-1, 1, -1), takes the m11
            // branch with s = 4 and gives y = 1.
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }
};

namespace Mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is absolute. Near 1000, neighbouring floats are about 6e-5 apart, so only equal
// values pass there.
inline bool Approximately(float a, float b) { return std::fabs(a - b) < 1e-5f; }
}  // namespace Mathf

}  // namespace sk
