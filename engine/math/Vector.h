// Two-, three- and four-component float vectors: points, directions and homogeneous
// coordinates.
#pragma once

#include <cmath>

#include "engine/math/MathBase.h"

namespace engine {

// Small float value types whose operators return new values, while the compound forms change the
// object and return it. Lengths are square roots of a vector's dot product with itself, and
// normalizing multiplies the components by one factor that unitLengthScale derives from the
// squared length. The two- and three-component types pair an exact == with a tolerant equals; the
// four-component type has just the exact one.
struct Vector2D {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2D() = default;
    constexpr Vector2D(float xValue, float yValue) : x(xValue), y(yValue) {}

    // Declared here and defined below the struct, because a constexpr object of this type needs
    // the type to be complete.
    static const Vector2D ZERO;

    // Exact comparison; `equals` is the tolerant one.
    constexpr bool operator==(const Vector2D&) const = default;
    // The tolerance is absolute and applies per component. Between large values, where
    // neighbouring floats lie further apart than it, this amounts to exact equality, and a NaN
    // component makes the result false.
    bool equals(const Vector2D& other) const {
        return std::fabs(x - other.x) < kFloatTolerance && std::fabs(y - other.y) < kFloatTolerance;
    }

    constexpr Vector2D operator+(const Vector2D& v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2D operator-(const Vector2D& v) const { return {x - v.x, y - v.y}; }
    constexpr Vector2D operator-() const { return {-x, -y}; }
    constexpr Vector2D operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2D operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2D& operator+=(const Vector2D& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vector2D& operator-=(const Vector2D& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vector2D& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }

    constexpr float dot(const Vector2D& v) const { return x * v.x + y * v.y; }
    // Needs no square root, which is enough for comparing lengths: (3, 4) gives 25 here and 5 from
    // length().
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(const Vector2D& v) const { return (*this - v).length(); }
};

inline constexpr Vector2D Vector2D::ZERO{0.0f, 0.0f};

struct Vector3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3D() = default;
    constexpr Vector3D(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    static const Vector3D ZERO;

    constexpr bool operator==(const Vector3D&) const = default;
    bool equals(const Vector3D& other) const {
        return std::fabs(x - other.x) < kFloatTolerance && std::fabs(y - other.y) < kFloatTolerance &&
               std::fabs(z - other.z) < kFloatTolerance;
    }

    constexpr Vector3D operator+(const Vector3D& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3D operator-(const Vector3D& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3D operator-() const { return {-x, -y, -z}; }
    constexpr Vector3D operator*(float s) const { return {x * s, y * s, z * s}; }

    static constexpr void subtract(const Vector3D& a, const Vector3D& b, Vector3D& out) {
        out = {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    // out may alias a or b.
    static constexpr void cross(const Vector3D& a, const Vector3D& b, Vector3D& out) {
        // The braces build a complete temporary before out is assigned, which is what permits
        // aliasing. Writing out.x first would change the a.x that the y and z terms still read.
        out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    static constexpr float dot(const Vector3D& a, const Vector3D& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    float length() const { return std::sqrt(dot(*this, *this)); }

    // Unit length unless the vector is already unit or too short to scale; those stay as
    // they are (the zero vector stays zero).
    void normalize() {
        // Computed once, before a component changes. For (3, 4, 0) the squared length is 25 and
        // the scale 0.2, giving (0.6, 0.8, 0).
        const float scale = unitLengthScale(x * x + y * y + z * z);
        x *= scale;
        y *= scale;
        z *= scale;
    }

    Vector3D normalized() const {
        Vector3D copy = *this;
        copy.normalize();
        return copy;
    }
};

inline constexpr Vector3D Vector3D::ZERO{0.0f, 0.0f, 0.0f};

struct Vector4D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Starts at 0, so a translation matrix does not move a default-constructed value; a point
    // needs w = 1.
    float w = 0.0f;

    constexpr Vector4D() = default;
    constexpr Vector4D(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    constexpr bool operator==(const Vector4D&) const = default;
};

}  // namespace engine
