/*
 * Builds, multiplies, inverts, applies and decomposes 4x4 float matrices stored column by column,
 * so that element (row, column) is m[column * 4 + row] and a translation sits in m[12] to m[14].
 * Vectors are columns on the right, so in a product a * b the factor b acts first. The make
 * functions write their result through an out parameter. Determinant and inverse share one set of
 * 2x2 minors, and decomposition uses the determinant's sign to detect mirroring before it turns
 * the normalized axes into a quaternion.
 */
#include "engine/math/Matrix4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/math/MathBase.h"

namespace engine {

namespace {

// A quarter turn in single precision, written as the double it converts to.
constexpr double kQuarterTurn = 1.5707963705062866;

struct Axes {
    Vector3D x;
    Vector3D y;
    Vector3D z;
};

// Expects unit, mutually perpendicular axes without mirroring. Each branch gets one quaternion
// component from a square root and the other three by dividing by it, so the branches exist to
// keep that divisor away from zero.
Quaternion quaternionFromRotationAxes(const Axes& axes) {
    const Vector3D& xa = axes.x;
    const Vector3D& ya = axes.y;
    const Vector3D& za = axes.z;
    const float trace = xa.x + ya.y + za.z;
    // For a rotation, trace + 1 is 4w², so s is 1 / (4w) and 0.25 / s is w. The identity has trace
    // 3, giving s = 0.25 and w = 1.
    if (trace + 1.0f > 1e-6f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        return {(ya.z - za.y) * s, (za.x - xa.z) * s, (xa.y - ya.x) * s, 0.25f / s};
    }
    // Here w is close to zero, a turn of about 180 degrees, so the component with the largest
    // diagonal entry is the divisor. A half turn about x has the diagonal 1, -1, -1, which gives s
    // = 0.25 and x = 1.
    if (xa.x > ya.y && xa.x > za.z) {
        const float s = 0.5f / std::sqrt(1.0f + xa.x - ya.y - za.z);
        return {0.25f / s, (ya.x + xa.y) * s, (za.x + xa.z) * s, (ya.z - za.y) * s};
    }
    if (ya.y > za.z) {
        const float s = 0.5f / std::sqrt(1.0f + ya.y - xa.x - za.z);
        return {(ya.x + xa.y) * s, 0.25f / s, (za.y + ya.z) * s, (za.x - xa.z) * s};
    }
    // Also takes the three-way tie: a half turn about the (1, 1, 1) direction has -1/3 in each
    // diagonal place, so the root is of 4/3 and z is about 0.577.
    const float s = 0.5f / std::sqrt(1.0f + za.z - xa.x - ya.y);
    return {(za.x + xa.z) * s, (za.y + ya.z) * s, 0.25f / s, (xa.y - ya.x) * s};
}

}  // namespace

bool Matrix4::operator==(const Matrix4& other) const {
    return std::equal(std::begin(m), std::end(m), std::begin(other.m));
}

void Matrix4::multiply(const Matrix4& a, const Matrix4& b, Matrix4& out) {
    // Collected locally because out may be a or b, as in operator*=; writing straight to out would
    // overwrite factors still to be read.
    float product[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    std::memcpy(out.m, product, sizeof product);
}

Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 out;
    multiply(*this, b, out);
    return out;
}

Matrix4& Matrix4::operator*=(const Matrix4& b) {
    multiply(*this, b, *this);
    return *this;
}

namespace {

// The 2x2 minors of the upper and lower row pairs, from which both the determinant and the
// adjugate are built.
struct Minors {
    // The a values pair entries of m[0] to m[7], the b values those of m[8] to m[15], both for the
    // index pairs 01, 02, 03, 12, 13 and 23.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Each a minor meets the b minor of the two indices it leaves out, such as 01 with 23.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

}  // namespace

float Matrix4::determinant() const { return Minors(m).determinant(); }

// Returns false and leaves the matrix as it was when the determinant is too close to zero to
// divide by.
bool Matrix4::invert() {
    const Minors n(m);
    const float det = n.determinant();
    if (std::fabs(det) <= kTooSmall) {
        return false;
    }
    // Complete before m is written, since the entries of m are read for several results. For a
    // scale of 2 on three axes the determinant is 8 and the first entry 4, so m[0] becomes 0.5.
    const float adjugate[16] = {
        m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3,     -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3,
        m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3,  -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3,
        -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1,    m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1,
        -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1, m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1,
        m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0,     -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0,
        m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0,  -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0,
        -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0,    m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0,
        -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0, m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0,
    };
    const float scale = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        m[i] = adjugate[i] * scale;
    }
    return true;
}

// A matrix that cannot be inverted comes back as an unchanged copy; only invert() reports the
// difference.
Matrix4 Matrix4::inverted() const {
    Matrix4 copy = *this;
    copy.invert();
    return copy;
}

void Matrix4::transform(const Vector4D& in, Vector4D& out) const {
    const Vector4D v = in;
    out = {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
           m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
           m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
           m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector4D Matrix4::transform(const Vector4D& in) const {
    Vector4D out;
    transform(in, out);
    return out;
}

// w decides whether the translation counts: 1 for points, 0 for directions. The fourth output row
// is not computed and there is no division by it, so a perspective matrix needs the Vector4D
// transform instead.
void Matrix4::transformPoint(float x, float y, float z, float w, Vector3D& out) const {
    out = {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
           m[2] * x + m[6] * y + m[10] * z + m[14] * w};
}

void Matrix4::transformPoint(Vector3D& point) const {
    transformPoint(point.x, point.y, point.z, 1.0f, point);
}

void Matrix4::transformVector(Vector3D& vector) const {
    transformPoint(vector.x, vector.y, vector.z, 0.0f, vector);
}

// Maps the box to -1..1 on each axis, with z = -nearPlane going to -1 and z = -farPlane to 1. With
// left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 800 lands on 1. The two bounds of
// each pair must differ.
void Matrix4::makeOrthographic(float left, float right, float bottom, float top, float nearPlane,
                               float farPlane, Matrix4& out) {
    out = ZERO;
    out.m[0] = 2.0f / (right - left);
    out.m[5] = 2.0f / (top - bottom);
    out.m[10] = 2.0f / (nearPlane - farPlane);
    out.m[12] = (left + right) / (left - right);
    out.m[13] = (bottom + top) / (bottom - top);
    out.m[14] = (nearPlane + farPlane) / (nearPlane - farPlane);
    out.m[15] = 1.0f;
}

void Matrix4::makePerspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane,
                              Matrix4& out) {
    const float theta = fieldOfViewDegrees * kDegreesToRadians * 0.5f;
    // At 0 or 180 degrees the half angle is 0 or a quarter turn, where the tangent is zero or
    // unbounded. out then keeps its previous contents, and the caller gets no signal.
    if (std::fabs(std::fmod(static_cast<double>(theta), kQuarterTurn)) < 1e-6) {
        return;
    }
    const float factor = 1.0f / std::tan(theta);
    out = ZERO;
    out.m[0] = factor / aspect;
    out.m[5] = factor;
    out.m[10] = -(nearPlane + farPlane) / (farPlane - nearPlane);
    // Makes the resulting w equal to -z, the distance in front of the eye, which the later
    // division by w uses to shrink far objects.
    out.m[11] = -1.0f;
    out.m[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
}

void Matrix4::makeLookAt(const Vector3D& eye, const Vector3D& target, const Vector3D& up, Matrix4& out) {
    const Vector3D u = up.normalized();
    Vector3D z;
    // z points from the target back to the eye, so the view looks along negative z. The two must
    // differ, and up must not be parallel to this line, or the cross product below has no
    // direction.
    Vector3D::subtract(eye, target, z);
    z.normalize();
    Vector3D x;
    Vector3D::cross(u, z, x);
    x.normalize();
    Vector3D y;
    Vector3D::cross(z, x, y);
    y.normalize();

    // The axes go in as rows, the transpose and therefore the inverse of the camera's own
    // rotation. The last column then moves the eye to the origin.
    out.m[0] = x.x;
    out.m[1] = y.x;
    out.m[2] = z.x;
    out.m[3] = 0.0f;
    out.m[4] = x.y;
    out.m[5] = y.y;
    out.m[6] = z.y;
    out.m[7] = 0.0f;
    out.m[8] = x.z;
    out.m[9] = y.z;
    out.m[10] = z.z;
    out.m[11] = 0.0f;
    out.m[12] = -Vector3D::dot(x, eye);
    out.m[13] = -Vector3D::dot(y, eye);
    out.m[14] = -Vector3D::dot(z, eye);
    out.m[15] = 1.0f;
}

void Matrix4::makeTranslation(float x, float y, float z, Matrix4& out) {
    out = IDENTITY;
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
}

void Matrix4::makeScale(float x, float y, float z, Matrix4& out) {
    out = IDENTITY;
    out.m[0] = x;
    out.m[5] = y;
    out.m[10] = z;
}

// q must have unit length, as it is not normalized here. A quarter turn about z, with z and w
// about 0.7071, gives m[0] = 0 and m[1] = 1, so the x axis turns onto y.
void Matrix4::makeRotation(const Quaternion& q, Matrix4& out) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    out.m[0] = 1.0f - yy2 - zz2;
    out.m[1] = xy2 + wz2;
    out.m[2] = xz2 - wy2;
    out.m[3] = 0.0f;
    out.m[4] = xy2 - wz2;
    out.m[5] = 1.0f - xx2 - zz2;
    out.m[6] = yz2 + wx2;
    out.m[7] = 0.0f;
    out.m[8] = xz2 + wy2;
    out.m[9] = yz2 - wx2;
    out.m[10] = 1.0f - xx2 - yy2;
    out.m[11] = 0.0f;
    out.m[12] = 0.0f;
    out.m[13] = 0.0f;
    out.m[14] = 0.0f;
    out.m[15] = 1.0f;
}

// Any of the outputs may be null. When false is returned, translation and scale have already been
// written if asked for, and only rotation is left untouched.
bool Matrix4::decompose(Vector3D* scale, Quaternion* rotation, Vector3D* translation) const {
    if (translation != nullptr) {
        *translation = {m[12], m[13], m[14]};
    }
    if (scale == nullptr && rotation == nullptr) {
        return true;
    }

    Axes axes{{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    Vector3D s{axes.x.length(), axes.y.length(), axes.z.length()};
    // Lengths cannot show mirroring, so a negative determinant is put on z whichever axis was
    // flipped. A scale of (-1, 1, 1) comes out as (1, 1, -1) with a half turn about y, which
    // multiplies back to the same matrix.
    if (determinant() < 0.0f) {
        s.z = -s.z;
    }
    if (scale != nullptr) {
        *scale = s;
    }
    if (rotation == nullptr) {
        return true;
    }
    if (std::fabs(s.x) < kTooSmall || std::fabs(s.y) < kTooSmall || std::fabs(s.z) < kTooSmall) {
        return false;
    }
    axes.x = axes.x * (1.0f / s.x);
    axes.y = axes.y * (1.0f / s.y);
    // Dividing by the signed s.z also turns the z axis round, leaving the unmirrored axes that the
    // quaternion conversion expects.
    axes.z = axes.z * (1.0f / s.z);
    *rotation = quaternionFromRotationAxes(axes);
    return true;
}

}  // namespace engine
