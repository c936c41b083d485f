// Sizes and axis-aligned rectangles in points or pixels.
#pragma once

#include <cmath>

#include "engine/math/MathBase.h"
#include "engine/math/Vector.h"

namespace engine {

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    static const Size ZERO;

    // Exact comparison; `equals` is the tolerant one.
    constexpr bool operator==(const Size&) const = default;
    // The tolerance is absolute and the test strict. Neighbouring floats of magnitude 1 or more
    // lie at least that far apart, so there it accepts only identical values; the slack matters
    // for smaller ones.
    bool equals(const Size& other) const {
        return std::fabs(width - other.width) < kFloatTolerance &&
               std::fabs(height - other.height) < kFloatTolerance;
    }

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
};

// Defined after the struct because Size is still incomplete inside its own body.
inline constexpr Size Size::ZERO{0.0f, 0.0f};

// origin is the lower-left corner.
struct Rect {
    Vector2D origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vector2D& o, const Size& s) : origin(o), size(s) {}

    static const Rect ZERO;

    constexpr bool operator==(const Rect&) const = default;
    bool equals(const Rect& other) const { return origin.equals(other.origin) && size.equals(other.size); }

    constexpr float minX() const { return origin.x; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // The top edge, as y grows upwards from the origin: Rect(1, 2, 3, 4) has maxY 6 and midY 4.
    constexpr float maxY() const { return origin.y + size.height; }

    // Inclusive on all four edges.
    constexpr bool containsPoint(const Vector2D& p) const {
        // A point on an edge shared by two rectangles is in both, and a rectangle of zero size
        // still contains its origin. A negative width or height puts the maximum below the
        // minimum, so no point matches.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
