/*
 * Checks the geometry value types directly, with no shared state between tests. It covers the
 * order in which matrix operations compose, inversion and its fallback for singular input,
 * rectangle overlap, union and text, vector normalising, colour transform concatenation, and
 * double-to-int truncation that saturates. Each test builds its values by hand and compares them
 * with results worked out in the comments.
 */
#include "platform/Geom.h"
#include "platform/Numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

using namespace platform;

namespace {

// Compares all six fields within 1e-12 rather than exactly, because cos(pi/2) in doubles is about
// 6e-17 and not 0.
void expectMatrixNear(const Matrix& actual, const Matrix& expected) {
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.c, expected.c, 1e-12);
    EXPECT_NEAR(actual.d, expected.d, 1e-12);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-12);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-12);
}

} // namespace

TEST(Matrix, RotateAndScaleAppendToTheTranslationToo) {
    Matrix m(1, 0, 0, 1, 10, 0);
    // Rotate appends to the translation as well: tx' = 10·cos − 0·sin = 0 and ty' = 10·sin + 0·cos
    // = 10.
    m.rotate(std::numbers::pi / 2);
    // A point first moves by (10, 0), then turns a quarter clockwise on the y-down stage.
    expectMatrixNear(m, Matrix(0, 1, -1, 0, 0, 10));
    // Scaling by (2, 3) multiplies a, c and tx by 2 and b, d and ty by 3, so ty goes from 10 to
    // 30.
    m.scale(2, 3);
    expectMatrixNear(m, Matrix(0, 3, -2, 0, 0, 30));
    // x = a·1 + c·0 + tx = 0 and y = b·1 + d·0 + ty = 3 + 30 = 33.
    Point p = m.transformPoint(Point(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 33, 1e-12);
}

TEST(Matrix, ConcatAppliesThisFirstThenTheArgument) {
    Matrix scale(2, 0, 0, 2, 0, 0);
    Matrix move(1, 0, 0, 1, 5, -1);
    Matrix m = scale;
    // Scale first, then move: (1, 1) becomes (2, 2), then (7, 1). The reverse order below gives
    // (6, 0), then (12, 0).
    m.concat(move);
    Point p = m.transformPoint(Point(1, 1));
    EXPECT_EQ(p, Point(7, 1));
    m = move;
    m.concat(scale);
    EXPECT_EQ(m.transformPoint(Point(1, 1)), Point(12, 0));
}

TEST(Matrix, InvertUndoesTheTransform) {
    const Matrix cases[] = {Matrix(2, 0, 0, 4, 10, -6), Matrix(0, 1, -1, 0, 3, 7),
                            Matrix(1.5, 0.5, -0.25, 2, -8, 9)};
    for (const Matrix& original : cases) {
        Matrix inverse = original;
        inverse.invert();
        Matrix product = original;
        // A matrix followed by its inverse must give the identity, up to rounding, for each of the
        // three cases.
        product.concat(inverse);
        expectMatrixNear(product, Matrix());
        Point p = inverse.transformPoint(original.transformPoint(Point(3, -4)));
        EXPECT_NEAR(p.x, 3, 1e-12);
        EXPECT_NEAR(p.y, -4, 1e-12);
    }
}

TEST(Matrix, InvertingASingularMatrixGivesIdentityWithNegatedTranslation) {
    // The determinant is zero, so no true inverse exists. The expected result keeps only the
    // translation, negated; a NaN in a is handled the same way.
    Matrix m(0, 0, 0, 0, 5, -3);
    m.invert();
    EXPECT_EQ(m, Matrix(1, 0, 0, 1, -5, 3));
    Matrix nan(std::nan(""), 0, 0, 1, 1, 2);
    nan.invert();
    EXPECT_EQ(nan, Matrix(1, 0, 0, 1, -1, -2));
}

TEST(Rectangle, IntersectionUnionAndText) {
    Rectangle a(0, 0, 10, 10);
    Rectangle b(5, -5, 10, 10);
    EXPECT_TRUE(a.intersects(b));
    // a spans 0..10 on both axes and b spans x 5..15, y −5..5. The overlap is x 5..10, y 0..5, and
    // the union is x 0..15, y −5..10.
    EXPECT_EQ(a.intersection(b), Rectangle(5, 0, 5, 5));
    EXPECT_EQ(a.unionWith(b), Rectangle(0, -5, 15, 15));
    // Touching edges do not overlap.
    EXPECT_FALSE(a.intersects(Rectangle(10, 0, 5, 5)));
    EXPECT_EQ(a.intersection(Rectangle(10, 0, 5, 5)), Rectangle());
    EXPECT_EQ(a.intersection(Rectangle(std::nan(""), 0, 5, 5)), Rectangle());
    // A rectangle of zero width adds nothing to a union. An empty receiver gives back the
    // argument.
    EXPECT_EQ(a.unionWith(Rectangle(100, 100, 0, 3)), a);
    EXPECT_EQ(Rectangle().unionWith(b), b);
    EXPECT_EQ(a.toString(), "(x=0, y=0, w=10, h=10)");
    EXPECT_EQ(Rectangle(-1.5, 2, 0.25, 3).toString(), "(x=-1.5, y=2, w=0.25, h=3)");
}

TEST(Point, NormalizeScalesToTheGivenLength) {
    Point p(3, 4);
    // (3, 4) has length 5, so each part is scaled by 10/5, giving (6, 8).
    p.normalize(10);
    EXPECT_NEAR(p.x, 6, 1e-12);
    EXPECT_NEAR(p.y, 8, 1e-12);
    Point zero;
    // A zero vector has no direction, so it stays zero rather than dividing by its zero length.
    zero.normalize(5);
    EXPECT_EQ(zero, Point());
}

TEST(ColorTransform, ColorConcatAndIdentity) {
    ColorTransform ct;
    EXPECT_TRUE(ct.isIdentity());
    // Setting a colour zeroes the red, green and blue multipliers and moves each channel into its
    // offset. The alpha multiplier stays 1.
    ct.set_color(0x123456);
    EXPECT_FALSE(ct.isIdentity());
    EXPECT_EQ(ct.get_color(), 0x123456);
    EXPECT_EQ(ct.redMultiplier, 0);
    EXPECT_EQ(ct.blueOffset, 0x56);
    EXPECT_EQ(ct.alphaMultiplier, 1);

    // this followed by second: c·m1·m2 + o1·m2 + o2
    ColorTransform first(0.5, 1, 1, 1, 10, 0, 0, 0);
    // Red: multiplier 0.5·2 = 1, offset 10·2 + 4 = 24. Alpha: multiplier 1·0.5 = 0.5, offset 0·0.5
    // − 8 = −8.
    first.concat(ColorTransform(2, 1, 1, 0.5, 4, 0, 0, -8));
    EXPECT_EQ(first.redMultiplier, 1);
    EXPECT_EQ(first.redOffset, 24);
    EXPECT_EQ(first.alphaMultiplier, 0.5);
    EXPECT_EQ(first.alphaOffset, -8);
}

TEST(TruncToInt, TruncatesTowardZeroAndSaturates) {
    struct Case {
        double in;
        int out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The cases cover truncation toward zero, NaN mapping to 0, and saturation for values beyond
    // int. They include 2147483647.5, which truncates to exactly INT_MAX, and −2147483648.0, which
    // is exactly INT_MIN.
    const Case cases[] = {{1.9, 1},
                          {-1.9, -1},
                          {0.0, 0},
                          {std::nan(""), 0},
                          {1e300, INT_MAX},
                          {-1e300, INT_MIN},
                          {inf, INT_MAX},
                          {-inf, INT_MIN},
                          {2147483647.5, INT_MAX},
                          {-2147483648.0, INT_MIN}};
    // Printing the input makes a failing case name its own value.
    for (const Case& c : cases)
        EXPECT_EQ(truncToInt(c.in), c.out) << c.in;
}
