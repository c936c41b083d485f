// A 2D affine transform (a, b, c, d, tx, ty): the point (x, y) maps to
// (a x + c y + tx, b x + d y + ty). Nodes hand out their placement in this form too.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"

namespace engine {

struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static const AffineTransform IDENTITY;

    constexpr bool operator==(const AffineTransform&) const = default;

    static AffineTransform fromMatrix(const Matrix4& matrix);
    // This transform applied first, then `then`.
    AffineTransform concatenated(const AffineTransform& then) const;
    // Not checked for a zero determinant: a singular transform yields non-finite values.
    AffineTransform inverted() const;
    Vector2D apply(const Vector2D& point) const;
    // The smallest axis-aligned rectangle that holds the four transformed corners.
    Rect apply(const Rect& rect) const;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
