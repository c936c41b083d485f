// A 4x4 single-precision matrix, column-major: element (row r, column c) is m[c * 4 + r] and
// the translation sits in m[12], m[13], m[14], the layout OpenGL takes as is.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

struct Matrix4 {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    // The identity.
    constexpr Matrix4() = default;

    static const Matrix4 IDENTITY;
    static const Matrix4 ZERO;

    // Exact element-wise comparison.
    bool operator==(const Matrix4& other) const;

    // out = a * b. out may be a or b: both are read completely before out is written.
    static void multiply(const Matrix4& a, const Matrix4& b, Matrix4& out);
    Matrix4 operator*(const Matrix4& b) const;
    Matrix4& operator*=(const Matrix4& b);

    float determinant() const;

    // Leaves the matrix unchanged and returns false when its determinant is too close to 0.
    bool invert();
    // A singular matrix comes back unchanged.
    Matrix4 inverted() const;

    // out = M * in, with in as a column. out may be in.
    void transform(const Vector4D& in, Vector4D& out) const;
    Vector4D transform(const Vector4D& in) const;
    // The first three rows of M * (x, y, z, w).
    void transformPoint(float x, float y, float z, float w, Vector3D& out) const;
    // The point (w = 1), in place.
    void transformPoint(Vector3D& point) const;
    // The direction (w = 0), in place.
    void transformVector(Vector3D& vector) const;

    static void makeOrthographic(float left, float right, float bottom, float top, float nearPlane,
                                 float farPlane, Matrix4& out);
    // Leaves out untouched when the field of view is a multiple of 180 degrees (no finite
    // projection exists).
    static void makePerspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane,
                                Matrix4& out);
    static void makeLookAt(const Vector3D& eye, const Vector3D& target, const Vector3D& up, Matrix4& out);
    static void makeTranslation(float x, float y, float z, Matrix4& out);
    static void makeScale(float x, float y, float z, Matrix4& out);
    // From a unit quaternion.
    static void makeRotation(const Quaternion& q, Matrix4& out);

    // Splits an affine matrix into scale, rotation and translation; each output is optional.
    // Returns false when a rotation is asked for and a scale component is too close to 0.
    bool decompose(Vector3D* scale, Quaternion* rotation, Vector3D* translation) const;
};

inline constexpr Matrix4 Matrix4::IDENTITY{};
inline constexpr Matrix4 Matrix4::ZERO = [] {
    Matrix4 zero;
    for (float& element : zero.m) {
        element = 0.0f;
    }
    return zero;
}();

}  // namespace engine
