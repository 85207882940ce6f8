// Vector arithmetic over points, and projection intervals.
#include "engine/masks/Projection.h"
#include "engine/masks/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using platform::Point;
using quarrow::masks::Projection;
using quarrow::masks::Vector;

// normalize works in place, scaling to the given length. (3, 4) has length 5, so size 10 doubles
// it and size 1 gives (0.6, 0.8). The zero point stays zero.
TEST(VectorTest, NormalizeScalesToTheSizeAndLeavesTheZeroPoint) {
    struct Case {
        Point in;
        double size;
        Point out;
    } cases[] = {
        {{0, 0}, 5, {0, 0}},
        {{3, 4}, 10, {6, 8}},
        {{3, 4}, 1, {0.6, 0.8}},
        {{-2, 0}, 3, {-3, 0}},
    };
    for (const Case& c : cases) {
        Point p = c.in;
        Vector::normalize(p, c.size);
        EXPECT_NEAR(p.x, c.out.x, 1e-12);
        EXPECT_NEAR(p.y, c.out.y, 1e-12);
    }
}

TEST(VectorTest, ProductsLengthsAndAngles) {
    // 1 × 3 + 2 × 4 = 11.
    EXPECT_EQ(Vector::dot({1, 2}, {3, 4}), 11);
    // The usual cross product: the signed area spanned by the two vectors.
    EXPECT_EQ(Vector::cross({1, 0}, {0, 1}), 1);
    EXPECT_EQ(Vector::cross({0, 1}, {1, 0}), -1);
    // 2 × 5 − 3 × 4 = −2.
    EXPECT_EQ(Vector::cross({2, 3}, {4, 5}), -2);
    EXPECT_EQ(Vector::cross({2, 4}, {1, 2}), 0) << "parallel vectors span nothing";
    EXPECT_EQ(Vector::get_length({3, 4}), 5);
    EXPECT_EQ(Vector::get_squareLength({3, 4}), 25);
    EXPECT_DOUBLE_EQ(Vector::get_angle({0, -1}), -std::numbers::pi / 2);
    // In doubles cos(π/2) is about 6.1e-17, not 0, so x is checked near that value.
    Point turned = Vector::rotate({1, 0}, std::numbers::pi / 2);
    EXPECT_NEAR(turned.x, 6.1e-17, 1e-17);
    EXPECT_DOUBLE_EQ(turned.y, 1);
    Point unit = Vector::get_unit({0, -4});
    EXPECT_EQ(unit, Point(0, -1));
    // For the zero point get_unit gives NaN in both parts, where normalize leaves it at zero.
    Point none = Vector::get_unit({0, 0});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y));
}

TEST(VectorTest, ArithmeticMakesNewPointsAndInvertWorksInPlace) {
    Point a(1, 2);
    Point b(3, 5);
    // add, sub, scalar_mult and scalar_divide return new points, and a is checked unchanged
    // afterwards. invert then negates in place.
    EXPECT_EQ(Vector::add(a, b), Point(4, 7));
    EXPECT_EQ(Vector::sub(a, b), Point(-2, -3));
    EXPECT_EQ(Vector::scalar_mult(a, 3), Point(3, 6));
    EXPECT_EQ(Vector::scalar_divide(b, 2), Point(1.5, 2.5));
    EXPECT_EQ(a, Point(1, 2));
    Vector::invert(a);
    EXPECT_EQ(a, Point(-1, -2));
    // toPoint hands back the same object, and set_x returns the value it stored.
    EXPECT_EQ(&Vector::toPoint(a), &a);
    EXPECT_EQ(Vector::set_x(a, 9), 9);
    EXPECT_EQ(Vector::get_x(a), 9);
}

// Intervals that share only an end count as overlapping, whichever one comes first.
TEST(ProjectionTest, IntervalsThatTouchOverlap) {
    auto interval = [](double min, double max) {
        Projection p;
        p.min = min;
        p.max = max;
        return p;
    };
    struct Case {
        Projection a, b;
        bool overlaps;
    } cases[] = {
        {interval(0, 1), interval(1, 2), true},    {interval(0, 1), interval(1.5, 2), false},
        {interval(1.5, 2), interval(0, 1), false}, {interval(0, 1), interval(0, 1), true},
        {interval(0, 10), interval(2, 3), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps) << c.a.toString() << c.b.toString();

    // [0, 2] with [1, 3] gives 3 − 0 = 3 either way round. With equal maxima, [1, 3] and [2, 3]
    // give 3 − 1 = 2.
    EXPECT_EQ(interval(0, 2).getOverlap(interval(1, 3)), 3);
    EXPECT_EQ(interval(1, 3).getOverlap(interval(0, 2)), 3);
    EXPECT_EQ(interval(1, 3).getOverlap(interval(2, 3)), 2) << "equal maxima take other.max − min";
}

// A default projection prints as zeros. Numbers print in short form up to 15 significant digits,
// so 1/3 shows fifteen 3s.
TEST(ProjectionTest, PrintsTheIntervalInShortNumbers) {
    Projection p;
    EXPECT_EQ(p.toString(), "[ 0, 0 ]");
    p.min = 0.5;
    p.max = 2;
    EXPECT_EQ(p.toString(), "[ 0.5, 2 ]");
    p.min = 1.0 / 3;
    EXPECT_EQ(p.toString(), "[ 0.333333333333333, 2 ]");
}
