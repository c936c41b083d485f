/*
 * Checks rectangle containment and edges, tolerant and exact comparison, size and vector
 * arithmetic, and the conversion of colors between floats and bytes. Several tests loop over a
 * local table of named cases, and SCOPED_TRACE adds the case name to a failure message. The tests
 * share no state, so they can run in any order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {
namespace {

TEST(GeometryTest, RectContainsPointIsInclusiveOnEveryEdge) {
    struct Case {
        const char* name;
        Vector2D point;
        bool expected;
    };
    // The ranges are closed at both ends, so a point on the common edge of two adjoining
    // rectangles lies in both. The near misses are 0.0001 off, far more than the float spacing
    // near 10 (about 1e-6), so 10.0001f does not round back onto the edge.
    const Rect rect(0, 0, 10, 10);
    const Case cases[] = {
        {"lower-left corner", {0, 0}, true},
        {"upper-right corner", {10, 10}, true},
        {"left edge", {0, 5}, true},
        {"top edge", {5, 10}, true},
        {"just past the right edge", {10.0001f, 5}, false},
        {"just below the bottom edge", {5, -0.0001f}, false},
        {"inside", {3, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rect.containsPoint(c.point), c.expected);
    }
}

TEST(GeometryTest, RectEdges) {
    // The arguments are x, y, width and height: the far edges are 1 + 3 = 4 and 2 + 4 = 6, the
    // middles 1 + 3 / 2 = 2.5 and 2 + 4 / 2 = 4.
    const Rect rect(1, 2, 3, 4);
    EXPECT_EQ(rect.minX(), 1.0f);
    EXPECT_EQ(rect.minY(), 2.0f);
    EXPECT_EQ(rect.maxX(), 4.0f);
    EXPECT_EQ(rect.maxY(), 6.0f);
    EXPECT_EQ(rect.midX(), 2.5f);
    EXPECT_EQ(rect.midY(), 4.0f);
}

TEST(GeometryTest, TolerantEqualityUsesTheMachineEpsilon) {
    struct Case {
        const char* name;
        float delta;
        bool expected;
    };
    // The float epsilon is about 1.19e-7, so the two nonzero deltas bracket it: a tolerance half
    // or twice as large would fail one of them.
    const Case cases[] = {
        {"identical", 0.0f, true},
        {"1e-7 apart", 1e-7f, true},
        {"2e-7 apart", 2e-7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Measured from 0, where a float resolves far finer than the tolerance.
        EXPECT_EQ(Size(0, 1).equals(Size(c.delta, 1)), c.expected);
        EXPECT_EQ(Size(1, 0).equals(Size(1, c.delta)), c.expected);
        EXPECT_EQ(Vector2D(1, 0).equals(Vector2D(1, c.delta)), c.expected);
        EXPECT_EQ(Rect(0, 0, 0, 1).equals(Rect(0, 0, c.delta, 1)), c.expected);
        EXPECT_EQ(Rect(0, 0, 1, 1).equals(Rect(c.delta, 0, 1, 1)), c.expected);
    }
}

TEST(GeometryTest, SizeArithmetic) {
    EXPECT_EQ(Size(9, 6) / 3.0f, Size(3, 2));
    EXPECT_EQ(Size(450, 240) * 2.0f, Size(900, 480));
    EXPECT_TRUE(Size::ZERO.equals(Size()));
}

TEST(GeometryTest, Vector3DOperations) {
    const Vector3D a(1, 2, 3);
    const Vector3D b(4, 5, 6);
    Vector3D out;
    Vector3D::subtract(a, b, out);
    EXPECT_EQ(out, Vector3D(-3, -3, -3));
    Vector3D::cross(a, b, out);
    EXPECT_EQ(out, Vector3D(-3, 6, -3));
    EXPECT_EQ(Vector3D::dot(a, b), 32.0f);

    // Writing the result component by component would fail here: with x already replaced by -3, y
    // would become 3 * 4 - (-3) * 6 = 30 instead of 6.
    Vector3D aliased = a;
    Vector3D::cross(aliased, b, aliased);
    EXPECT_EQ(aliased, Vector3D(-3, 6, -3));
}

TEST(GeometryTest, NormalizeLeavesUnitAndTinyVectorsAlone) {
    struct Case {
        const char* name;
        Vector3D input;
        Vector3D expected;
    };
    // The square of 1e-38 underflows to 0 in a float, so dividing by the computed length would
    // give an infinity; such an input has to come back as it was.
    const Case cases[] = {
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"below the threshold", {1e-38f, 0, 0}, {1e-38f, 0, 0}},
        {"unit", {0, 1, 0}, {0, 1, 0}},
        {"3-4-0", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"negative axis", {0, 0, -8}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3D v = c.input;
        v.normalize();
        // Tolerant, because 3 times a rounded 1/5 need not be exactly 0.6f.
        EXPECT_TRUE(v.equals(c.expected)) << v.x << ", " << v.y << ", " << v.z;
    }
}

TEST(ColorTest, FloatToByteTruncatesAndSaturates) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float channel;
        std::uint8_t expected;
    };
    // The channel is multiplied by 255 and the fraction dropped: 0.999 gives 254.745 and so 254,
    // 0.5 gives 127.5 and so 127. Converting NaN, an infinity or an out-of-range float to an
    // integer is undefined in C++, so those inputs must be settled before the cast; NaN counts as
    // 0.
    const Case cases[] = {
        {"zero", 0.0f, 0},
        {"one", 1.0f, 255},
        {"0.999 truncates", 0.999f, 254},
        {"half truncates", 0.5f, 127},
        {"smallest step", 1.0f / 255.0f, 1},
        {"negative", -0.5f, 0},
        {"above one", 1.5f, 255},
        {"huge", 1e30f, 255},
        {"infinity", infinity, 255},
        {"negative infinity", -infinity, 0},
        {"NaN", nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colorChannelToByte(c.channel), c.expected);
    }
}

TEST(ColorTest, Conversions) {
    EXPECT_EQ(ColorRGB8(ColorRGBAF(0.999f, 0.5f, 0, 1)), ColorRGB8(254, 127, 0));
    // 0.25 * 255 = 63.75 and 0.5 * 255 = 127.5, both cut down rather than rounded.
    EXPECT_EQ(ColorRGBA8(ColorRGBAF(1, 0, 0.25f, 0.5f)), ColorRGBA8(255, 0, 63, 127));

    // The three-byte color carries no alpha, so it is passed separately, already as a float.
    const ColorRGBAF fromBytes(ColorRGB8(255, 0, 51), 0.25f);
    EXPECT_EQ(fromBytes, ColorRGBAF(1.0f, 0.0f, 51.0f / 255.0f, 0.25f));
}

TEST(ColorTest, CrossTypeEqualityFollowsTheDirectionOfTheComparison) {
    // Bytes against floats convert the floats, so anything truncating to the byte matches.
    EXPECT_TRUE(ColorRGBA8(127, 0, 255, 255) == ColorRGBAF(0.5f, 0, 1, 1));
    // 0.5 becomes byte 127, never 128, because the conversion truncates.
    EXPECT_FALSE(ColorRGBA8(128, 0, 255, 255) == ColorRGBAF(0.5f, 0, 1, 1));
    // Floats against bytes convert the bytes, so only the exact quotient matches.
    EXPECT_FALSE(ColorRGBAF(0.5f, 0, 1, 1) == ColorRGBA8(127, 0, 255, 255));
    // 127 / 255 is about 0.498, which is why 0.5 fails in this direction although it passes in the
    // other.
    EXPECT_TRUE(ColorRGBAF(127.0f / 255.0f, 0, 1, 1) == ColorRGBA8(127, 0, 255, 255));
    EXPECT_TRUE(ColorRGBA8::WHITE == ColorRGBAF::WHITE);
    EXPECT_TRUE(ColorRGBAF::BLACK != ColorRGBA8(0, 0, 0, 0));
}

}  // namespace
}  // namespace engine
