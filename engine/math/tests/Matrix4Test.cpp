/*
 * Checks the matrix operations against element lists worked out in advance, written in storage
 * order. Two helpers carry most tests: one builds a matrix from a list, the other compares a
 * matrix with a list element by element. Inputs are often small integers or powers of two, whose
 * results a float holds exactly, so those comparisons use tolerance 0; roots, trigonometry and
 * general inverses get a small tolerance. Output matrices are often filled beforehand with values
 * that differ from the expected ones, so that an element left unwritten shows up.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Matrix4.h"

namespace engine {
namespace {

using Elements = std::array<float, 16>;

// The list is in storage order, so it reads column by column: its first four numbers are column 0,
// not row 0, and entries 12 to 14 are the translation.
Matrix4 fromElements(const Elements& elements) {
    Matrix4 matrix;
    for (int i = 0; i < 16; ++i) {
        matrix.m[i] = elements[static_cast<std::size_t>(i)];
    }
    return matrix;
}

// A tolerance of 0 demands equal values, though 0 and -0 still match. EXPECT_NEAR does not stop
// the loop, so one run reports each wrong element.
void expectElementsNear(const Matrix4& actual, const Elements& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected[static_cast<std::size_t>(i)], tolerance)
            << "element m[" << i << "]";
    }
}

// Column-major 1..16 and 17..32; the product was worked out by hand from
// out[c*4 + r] = sum over k of a[k*4 + r] * b[c*4 + k].
const Elements kFirst = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Elements kSecond = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// The first element is 1 * 17 + 5 * 18 + 9 * 19 + 13 * 20 = 538: row 0 of the first matrix times
// column 0 of the second.
const Elements kFirstTimesSecond = {538, 612, 686, 760,  650, 740, 830,  920,
                                    762, 868, 974, 1080, 874, 996, 1118, 1240};

TEST(Matrix4Test, DefaultIsIdentityAndLayoutIsColumnMajor) {
    EXPECT_EQ(Matrix4(), Matrix4::IDENTITY);
    Matrix4 translation;
    Matrix4::makeTranslation(7, 8, 9, translation);
    // In a row-major layout the 7 would sit in m[3] instead of m[12].
    expectElementsNear(translation, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, 0);
}

TEST(Matrix4Test, MultiplyTable) {
    Matrix4 translate;
    Matrix4::makeTranslation(1, 2, 3, translate);
    Matrix4 scale;
    Matrix4::makeScale(2, 3, 4, scale);
    struct Case {
        const char* name;
        Matrix4 a;
        Matrix4 b;
        Elements expected;
    };
    // The last two names give the order of the factors, not the order in which a vector meets
    // them. With column vectors the right factor acts first, so translate * scale keeps the
    // translation (1, 2, 3), while scale * translate scales it to (2, 6, 12).
    const Case cases[] = {
        {"general", fromElements(kFirst), fromElements(kSecond), kFirstTimesSecond},
        {"identity on the left", Matrix4::IDENTITY, fromElements(kFirst), kFirst},
        {"identity on the right", fromElements(kFirst), Matrix4::IDENTITY, kFirst},
        {"translate then scale", translate, scale, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
        {"scale then translate", scale, translate, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeros rather than the identity a default matrix holds, so a diagonal element that
        // multiply skipped could not pass as correct.
        Matrix4 out = Matrix4::ZERO;
        Matrix4::multiply(c.a, c.b, out);
        expectElementsNear(out, c.expected, 0);
        expectElementsNear(c.a * c.b, c.expected, 0);
    }
}

TEST(Matrix4Test, MultiplyIsSafeWhenTheOutputAliasesAnInput) {
    // Writing straight into the output would fail: m[0] would already be 538 when the product's
    // second column still needs the old 1.
    Matrix4 left = fromElements(kFirst);
    Matrix4::multiply(left, fromElements(kSecond), left);
    expectElementsNear(left, kFirstTimesSecond, 0);

    // Aliasing the right factor breaks sooner: the second element of the product already needs the
    // old m[0] of that factor.
    Matrix4 right = fromElements(kSecond);
    Matrix4::multiply(fromElements(kFirst), right, right);
    expectElementsNear(right, kFirstTimesSecond, 0);

    Matrix4 both = fromElements(kFirst);
    Matrix4 expectedSquare;
    // The reference product has separate inputs and output, so the fully aliased call below is
    // compared with an unaliased one.
    Matrix4::multiply(fromElements(kFirst), fromElements(kFirst), expectedSquare);
    Matrix4::multiply(both, both, both);
    EXPECT_EQ(both, expectedSquare);

    Matrix4 compound = fromElements(kFirst);
    compound *= fromElements(kSecond);
    expectElementsNear(compound, kFirstTimesSecond, 0);
}

TEST(Matrix4Test, InvertTable) {
    Matrix4 translate;
    Matrix4::makeTranslation(1, -2, 3, translate);
    Matrix4 scale;
    // Powers of two have exact reciprocals in a float, which lets the table be compared with
    // tolerance 0.
    Matrix4::makeScale(2, 4, 8, scale);
    struct Case {
        const char* name;
        Matrix4 input;
        Elements expected;
    };
    // In the last case x = (x' - 1) / 2 = 0.5x' - 0.5, hence 0.5 in m[0] and -0.5 in m[12].
    const Case cases[] = {
        {"identity", Matrix4::IDENTITY, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translation", translate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 2, -3, 1}},
        {"scale", scale, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1}},
        // Rows (2 0 0 1), (0 1 0 0), (0 0 1 0), (0 0 0 1): the inverse of x' = 2x + 1.
        {"affine in x",
         fromElements({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 matrix = c.input;
        EXPECT_TRUE(matrix.invert());
        expectElementsNear(matrix, c.expected, 0);
        expectElementsNear(c.input.inverted(), c.expected, 0);
    }
}

TEST(Matrix4Test, InvertOfAGeneralMatrixGivesTheIdentityProduct) {
    // The determinant is -70, so the inverse holds seventieths that a float must round; the
    // products are therefore compared with a tolerance.
    const Matrix4 matrix = fromElements({4, 3, 0, 1, -1, 2, 5, 0, 0, 1, 3, 2, 2, 0, 1, 1});
    const Matrix4 inverse = matrix.inverted();
    expectElementsNear(matrix * inverse, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    expectElementsNear(inverse * matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
}

TEST(Matrix4Test, InvertOfASingularMatrixChangesNothing) {
    struct Case {
        const char* name;
        Elements input;
    };
    // In kFirst the first and third columns add up to twice the second (1 + 9 = 2 * 5), so its
    // determinant is 0. The last case does have a mathematical inverse, but its determinant is
    // about 1e-40 and counts as singular.
    const Case cases[] = {
        {"zero column", {0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"all zero", {}},
        {"dependent columns", kFirst},
        {"determinant below the threshold",
         {1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 matrix = fromElements(c.input);
        EXPECT_FALSE(matrix.invert());
        expectElementsNear(matrix, c.input, 0);
        // The copying form has no status to return, so a caller sees a singular input just by
        // getting the same matrix back.
        expectElementsNear(fromElements(c.input).inverted(), c.input, 0);
    }
}

TEST(Matrix4Test, TransformUsesTheVectorAsAColumn) {
    const Matrix4 matrix = fromElements(kFirst);
    // Row r of the product is m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w.
    Vector4D out;
    // Row 0 gives 1 * 1 + 5 * 0.5 + 9 * 0.25 + 13 * 2 = 31.75; the fractions are powers of two, so
    // the sums are exact.
    matrix.transform(Vector4D(1, 0.5f, 0.25f, 2), out);
    EXPECT_EQ(out, Vector4D(31.75f, 35.5f, 39.25f, 43));

    // If x were stored before y is computed, row 1 would start with 2 * 31.75 instead of 2 * 1.
    Vector4D aliased(1, 0.5f, 0.25f, 2);
    matrix.transform(aliased, aliased);
    EXPECT_EQ(aliased, Vector4D(31.75f, 35.5f, 39.25f, 43));

    Vector3D point;
    // The fourth row would give 43, but the result is not divided by it: this call does no
    // perspective division.
    matrix.transformPoint(1, 0.5f, 0.25f, 2, point);
    EXPECT_EQ(point, Vector3D(31.75f, 35.5f, 39.25f));

    Matrix4 translate;
    Matrix4::makeTranslation(1, 2, 3, translate);
    Vector3D p(1, 1, 1);
    translate.transformPoint(p);
    EXPECT_EQ(p, Vector3D(2, 3, 4));
    Vector3D direction(1, 1, 1);
    translate.transformVector(direction);
    EXPECT_EQ(direction, Vector3D(1, 1, 1));
}

TEST(Matrix4Test, ProjectionTable) {
    Matrix4 orthographic;
    // The x and y ranges start at 0, so their offsets are -900 / 900 = -1 and -480 / 480 = -1. The
    // depth range is symmetric about 0, so its offset is 0 and its scale is -2 / 2048.
    Matrix4::makeOrthographic(0, 900, 0, 480, -1024, 1024, orthographic);
    expectElementsNear(
        orthographic, {2.0f / 900, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1}, 1e-7f);

    Matrix4 perspective;
    Matrix4::makePerspective(60, 2, 10, 100, perspective);
    // The cotangent of half the field of view, 30 degrees; x is further divided by the aspect of
    // 2. The -1 in m[11] puts -z into w: at the near plane, z = -10 gives (1100 - 2000) / 90 = -10
    // with w = 10, so depth -1, and z = -100 likewise gives +1.
    const float factor = 1.7320508f;
    expectElementsNear(perspective,
                       {factor / 2, 0, 0, 0, 0, factor, 0, 0, 0, 0, -110.0f / 90, -1, 0, 0, -2000.0f / 90, 0},
                       1e-5f);
}

TEST(Matrix4Test, PerspectiveWithoutAFiniteProjectionLeavesTheOutputUntouched) {
    // The half angles are 0, 90, 180 and -90 degrees, where the tangent is 0 or has no finite
    // value. With pi rounded to a float, the tangent at 180 degrees comes out tiny rather than 0,
    // so a comparison with exactly 0 would miss it.
    for (float fieldOfView : {0.0f, 180.0f, 360.0f, -180.0f}) {
        SCOPED_TRACE(fieldOfView);
        Matrix4 out = fromElements(kFirst);
        Matrix4::makePerspective(fieldOfView, 1.5f, 1, 10, out);
        EXPECT_EQ(out, fromElements(kFirst));
    }
}

TEST(Matrix4Test, LookAtTable) {
    struct Case {
        const char* name;
        Vector3D eye;
        Vector3D target;
        Vector3D up;
        Elements expected;
    };
    // The second case passes an up vector of length 2 and still expects unit axes, so the length
    // of up must not reach the result. In the third, the x axis is up cross z = (0, 1, 0) x (1, 0,
    // 0) = (0, 0, -1), stored across row 0 as m[8] = -1, and m[14] is minus the eye's distance
    // along the z axis, -3.
    const Case cases[] = {
        {"down the z axis",
         {0, 0, 5},
         {0, 0, 0},
         {0, 1, 0},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        {"the 2d camera",
         {450, 240, 10},
         {450, 240, 0},
         {0, 2, 0},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -450, -240, -10, 1}},
        // Looking along -x from (3, 0, 0): the view's z axis is world +x.
        {"from the side",
         {3, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 out = Matrix4::ZERO;
        Matrix4::makeLookAt(c.eye, c.target, c.up, out);
        expectElementsNear(out, c.expected, 1e-6f);
    }
}

TEST(Matrix4Test, RotationFromQuaternionTable) {
    // Both the sine and the cosine of 45 degrees: a quaternion holds half the turn's angle, so a
    // quarter turn has h in the axis component and in w, and a half turn has 1 and 0.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Quaternion rotation;
        Elements expected;
    };
    const Case cases[] = {
        {"identity", Quaternion::IDENTITY, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"quarter turn about z", {0, 0, h, h}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"quarter turn about x", {h, 0, 0, h}, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"half turn about y", {0, 1, 0, 0}, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from unrelated values, so the last row and column must be written too, not just
        // the 3x3 part.
        Matrix4 out = fromElements(kFirst);
        Matrix4::makeRotation(c.rotation, out);
        expectElementsNear(out, c.expected, 1e-6f);
    }
}

// Flips the actual quaternion when its dot product with the expected one is negative, so a correct
// rotation passes with either sign.
void expectQuaternionNear(const Quaternion& actual, const Quaternion& expected) {
    // q and -q are the same rotation.
    const float sign =
        (actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w) < 0
            ? -1.0f
            : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-5f);
}

TEST(Matrix4Test, DecomposeRecoversScaleRotationAndTranslation) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3D scale;
        Quaternion rotation;
        Vector3D translation;
    };
    // Each trace branch of the quaternion extraction: positive trace, then a dominant x, y
    // and z diagonal element (half turns have trace -1).
    const Case cases[] = {
        {"identity rotation", {2, 3, 4}, Quaternion::IDENTITY, {5, 6, 7}},
        {"quarter turn about z", {1, 1, 1}, {0, 0, h, h}, {-1, 0, 2}},
        {"half turn about x", {2, 2, 2}, {1, 0, 0, 0}, {0, 0, 0}},
        {"half turn about y", {1, 0.5f, 1}, {0, 1, 0, 0}, {1, 1, 1}},
        {"half turn about z", {3, 1, 1}, {0, 0, 1, 0}, {0, 9, 0}},
        {"mixed axis", {1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 t;
        Matrix4 r;
        Matrix4 s;
        Matrix4::makeTranslation(c.translation.x, c.translation.y, c.translation.z, t);
        Matrix4::makeRotation(c.rotation, r);
        Matrix4::makeScale(c.scale.x, c.scale.y, c.scale.z, s);
        // Scale acts first, then rotation, then translation, so each of the first three columns is
        // a rotated axis times its scale and its length gives that scale back. In the mixed case,
        // a 120 degree turn about (1, 1, 1), the columns are (0, 1, 0), (0, 0, 2) and (3, 0, 0),
        // with lengths 1, 2 and 3.
        const Matrix4 composed = t * r * s;

        Vector3D scale;
        Quaternion rotation;
        Vector3D translation;
        // ASSERT rather than EXPECT, since the outputs mean nothing after a failure; it ends the
        // whole test, including the remaining cases.
        ASSERT_TRUE(composed.decompose(&scale, &rotation, &translation));
        EXPECT_EQ(translation, c.translation);
        EXPECT_NEAR(scale.x, c.scale.x, 1e-5f);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-5f);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-5f);
        expectQuaternionNear(rotation, c.rotation);
    }
}

TEST(Matrix4Test, DecomposeNegatesTheZScaleOfAMirroringMatrix) {
    Matrix4 mirror;
    // Column lengths are positive and cannot show a mirroring; the negative determinant, 2 * 3 *
    // -4 = -24, does. The axis stays ambiguous, since (-2, 3, 4) equals (2, 3, -4) followed by a
    // half turn about y, so the sign goes to z by convention.
    Matrix4::makeScale(2, 3, -4, mirror);
    Vector3D scale;
    Quaternion rotation;
    ASSERT_TRUE(mirror.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale, Vector3D(2, 3, -4));
    expectQuaternionNear(rotation, Quaternion::IDENTITY);
}

TEST(Matrix4Test, DecomposeOfAZeroScaleFailsOnlyWhenARotationIsAsked) {
    Matrix4 flat;
    // The y column has length 0, so no direction can be recovered from it and the rotation is
    // undefined, while scale and translation can still be read.
    Matrix4::makeScale(1, 0, 1, flat);
    flat.m[12] = 8;
    Vector3D scale(9, 9, 9);
    Vector3D translation;
    EXPECT_TRUE(flat.decompose(&scale, nullptr, &translation));
    EXPECT_EQ(scale, Vector3D(1, 0, 1));
    EXPECT_EQ(translation, Vector3D(8, 0, 0));

    // Recognisable values that are not a unit quaternion, so a write on the failing path would be
    // noticed.
    Quaternion rotation(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(flat.decompose(nullptr, &rotation, nullptr));
    EXPECT_EQ(rotation, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));

    EXPECT_TRUE(flat.decompose(nullptr, nullptr, &translation));
}

}  // namespace
}  // namespace engine
