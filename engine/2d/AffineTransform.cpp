/*
 * Writes out the 2D affine arithmetic directly, from six floats to six floats, without building a
 * full matrix.
 */
#include "engine/2d/AffineTransform.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::fromMatrix(const Matrix4& matrix) {
    // Translation sits at 12 and 13, the x and y axes at 0, 1 and 4, 5; the parts that concern z
    // are dropped.
    const float* m = matrix.m;
    return AffineTransform{m[0], m[1], m[4], m[5], m[12], m[13]};
}

AffineTransform AffineTransform::concatenated(const AffineTransform& t2) const {
    return AffineTransform{a * t2.a + b * t2.c, a * t2.b + b * t2.d,           c * t2.a + d * t2.c,
                           c * t2.b + d * t2.d, tx * t2.a + ty * t2.c + t2.tx, tx * t2.b + ty * t2.d + t2.ty};
}

AffineTransform AffineTransform::inverted() const {
    const float k = 1.0f / (a * d - b * c);
    return AffineTransform{d * k, -b * k, -c * k, a * k, (c * ty - d * tx) * k, (b * tx - a * ty) * k};
}

Vector2D AffineTransform::apply(const Vector2D& point) const {
    return Vector2D(a * point.x + c * point.y + tx, b * point.x + d * point.y + ty);
}

Rect AffineTransform::apply(const Rect& rect) const {
    // A rotation can make any corner the extreme one. A quarter turn (0, 1, -1, 0, 0, 0) takes the
    // 2 by 1 rectangle at the origin to x from -1 to 0 and y from 0 to 2.
    const Vector2D corners[4] = {
        apply(Vector2D(rect.minX(), rect.minY())), apply(Vector2D(rect.maxX(), rect.minY())),
        apply(Vector2D(rect.minX(), rect.maxY())), apply(Vector2D(rect.maxX(), rect.maxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2D& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
