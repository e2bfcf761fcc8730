/*
 * Builds pose and projection matrices, chains them by multiplication and applies them to points
 * and directions. A new matrix is the identity, and the factories overwrite only the cells that
 * differ from it. In a product the right operand acts first, so a full chain reads projection *
 * view * world. The multiply methods differ in the w they feed in and in whether they divide by
 * the resulting w, so the choice between them depends on the kind of matrix and input.
 */
#pragma once
// A 4x4 float matrix for cameras and drawing. Column-major storage (element
// (row, col) at m[col * 4 + row]) so it can be handed to a shader as it is.
// Points are column vectors: world = M * local.
#include <cmath>

#include "engine/core/Math.h"

namespace sk {

// w defaults to 0, which makes a value a direction that translation does not move; a point needs w
// = 1.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Translation sits in column 3, so At(0, 3) is m[12]. Going through At keeps the storage order
    // out of the other formulas.
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4 Identity() { return {}; }

    static Matrix4 Translation(const Vector3& t) {
        Matrix4 r;
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }

    static Matrix4 Scaling(const Vector3& s) {
        Matrix4 r;
        r.At(0, 0) = s.x;
        r.At(1, 1) = s.y;
        r.At(2, 2) = s.z;
        return r;
    }

    // Column by column, these are the rotated x, y and z axes, and they match Quaternion's
    // operator* for a unit q. For 90 degrees about y, At(0, 2) = 2 * 0.707 * 0.707 = 1 and At(2,
    // 2) = 0, so forward becomes right.
    static Matrix4 Rotation(const Quaternion& q) {
        float x = q.x, y = q.y, z = q.z, w = q.w;
        Matrix4 r;
        r.At(0, 0) = 1 - 2 * (y * y + z * z);
        r.At(0, 1) = 2 * (x * y - z * w);
        r.At(0, 2) = 2 * (x * z + y * w);
        r.At(1, 0) = 2 * (x * y + z * w);
        r.At(1, 1) = 1 - 2 * (x * x + z * z);
        r.At(1, 2) = 2 * (y * z - x * w);
        r.At(2, 0) = 2 * (x * z - y * w);
        r.At(2, 1) = 2 * (y * z + x * w);
        r.At(2, 2) = 1 - 2 * (x * x + y * y);
        return r;
    }

    // Scale first, then rotate, then move: the pose of a transform.
    static Matrix4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
        Matrix4 r = Rotation(q);
        // Scaling the columns equals Rotation(q) * Scaling(s) without a full product. Scaling the
        // rows instead would stretch along the parent's axes after the turn.
        for (int row = 0; row < 3; ++row) {
            r.At(row, 0) *= s.x;
            r.At(row, 1) *= s.y;
            r.At(row, 2) *= s.z;
        }
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }

    // Perspective projection for a view space that looks along +z (the
    // scene's left-handed convention); depth maps near..far to -1..1.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
        // Cotangent of half the vertical field of view. At 90 degrees f = 1, so a point with y
        // equal to z lands on the top edge.
        float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
        Matrix4 r;
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        // These two cells place depth after the divide by w, and need nearClip and farClip to
        // differ. With near 1 and far 3 they are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3
        // gives (6 - 3) / 3 = 1.
        r.At(2, 2) = (farClip + nearClip) / (farClip - nearClip);
        r.At(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
        // Copies view z into w, so the later divide shrinks distant things. The identity's 1 in
        // the last cell has to be cleared, or w would be z + 1.
        r.At(3, 2) = 1.0f;
        r.At(3, 3) = 0.0f;
        return r;
    }

    // Orthographic projection of the box [left, right] x [bottom, top] x [near, far].
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip) {
        Matrix4 r;
        // Each axis is scaled to a width of 2 and then shifted to centre on 0. For left 0 and
        // right 10 the scale is 0.2 and the offset -1, so x = 0 maps to -1 and x = 10 to 1.
        // Opposite sides must differ.
        r.At(0, 0) = 2.0f / (right - left);
        r.At(1, 1) = 2.0f / (top - bottom);
        // Positive, because the view looks along +z as in Perspective.
        r.At(2, 2) = 2.0f / (farClip - nearClip);
        r.At(0, 3) = -(right + left) / (right - left);
        r.At(1, 3) = -(top + bottom) / (top - bottom);
        r.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
        return r;
    }

    Matrix4 operator*(const Matrix4& o) const {
        // Written to a separate matrix, since each operand cell is read for several results.
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }

    Vector4 operator*(const Vector4& v) const {
        return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
                At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
                At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
                At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
    }

    // An affine point (w = 1), without the perspective divide.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        // Drops the resulting w, which is right only while the bottom row is (0, 0, 0, 1).
        // Projections need MultiplyPoint.
        Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
        return {r.x, r.y, r.z};
    }
    // A point with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& p) const {
        Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
        // Replaces a w of almost zero so that the division stays defined. Other negative values
        // keep their sign, so a point behind a perspective camera comes out mirrored in x and y.
        float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
        return {r.x / w, r.y / w, r.z / w};
    }
    // With w = 0 translation drops out, while rotation and scale still apply, so the length can
    // change. Surface normals under uneven scale need the inverse transpose instead.
    Vector3 MultiplyVector(const Vector3& v) const {
        Vector4 r = *this * Vector4{v.x, v.y, v.z, 0};
        return {r.x, r.y, r.z};
    }

    // For a pure rotation this is also the inverse.
    Matrix4 Transposed() const {
        Matrix4 r;
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c) r.At(row, c) = At(c, row);
        return r;
    }

    // General inverse; a singular matrix gives the identity.
    Matrix4 Inverse() const {
        const float* a = m;
        float inv[16];
        // inv collects the adjugate, the transposed cofactors, still undivided. The flat indices
        // work for either storage order, because transposing a matrix transposes its inverse as
        // well.
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Reuses the cofactors: the first row of the adjugate times the first column of the matrix
        // is the determinant.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        // The limit is absolute. A zero scale on one axis gives 0 and ends here, and so does a
        // uniform scale of 1e-7, whose determinant is 1e-21. The caller cannot tell this result
        // from a real identity inverse.
        if (std::fabs(det) < 1e-20f) return Identity();
        Matrix4 r;
        // Scaling by 2 and moving by 6 along x comes back as scaling by 0.5 and moving by -3.
        for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
        return r;
    }
};

}  // namespace sk
