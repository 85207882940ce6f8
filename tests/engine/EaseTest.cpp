/*
 * Checks each easing function against values worked out by hand from its formula. The table of
 * cases is run twice: once to compare every row, either exactly or within a tolerance, and once to
 * confirm that each of the 27 functions has a row at both t = 0 and t = 1. Separate tests pin the
 * bounce thresholds and the angle constants as exact doubles. Others show that arguments outside
 * 0..1 are not clamped, that the back functions overshoot, and that a stored function pointer
 * gives the same result as a direct call.
 */
#include "engine/utils/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using quarrow::Ease;
using quarrow::EaseFunction;

// One table row: the function, an argument and the expected value; exact picks plain equality over
// the tolerance check.
struct EaseCase {
    const char* name;
    EaseFunction fn;
    double t;
    double expected;
    bool exact;
};

// The bound for rows whose arithmetic rounds, such as those holding a square root or a sine.
constexpr double TOLERANCE = 1e-12;

// Endpoints and midpoints worked out from each function's formula by hand; exact only where the
// arithmetic is exact in doubles.
// clang-format off
const std::vector<EaseCase> CASES = {
    {"quadIn", Ease::quadIn, 0, 0, true},          {"quadIn", Ease::quadIn, 0.25, 0.0625, true},
    {"quadIn", Ease::quadIn, 0.5, 0.25, true},     {"quadIn", Ease::quadIn, 1, 1, true},
    {"quadOut", Ease::quadOut, 0, 0, true},        {"quadOut", Ease::quadOut, 0.25, 0.4375, true},
    {"quadOut", Ease::quadOut, 0.5, 0.75, true},   {"quadOut", Ease::quadOut, 1, 1, true},
    {"quadInOut", Ease::quadInOut, 0, 0, true},    {"quadInOut", Ease::quadInOut, 0.25, 0.125, true},
    {"quadInOut", Ease::quadInOut, 0.5, 0.5, true}, {"quadInOut", Ease::quadInOut, 0.75, 0.875, true},
    {"quadInOut", Ease::quadInOut, 1, 1, true},
    {"cubeIn", Ease::cubeIn, 0, 0, true},          {"cubeIn", Ease::cubeIn, 0.5, 0.125, true},
    {"cubeIn", Ease::cubeIn, 1, 1, true},
    {"cubeOut", Ease::cubeOut, 0, 0, true},        {"cubeOut", Ease::cubeOut, 0.5, 0.875, true},
    {"cubeOut", Ease::cubeOut, 1, 1, true},
    {"cubeInOut", Ease::cubeInOut, 0, 0, true},    {"cubeInOut", Ease::cubeInOut, 0.25, 0.0625, true},
    {"cubeInOut", Ease::cubeInOut, 0.5, 0.5, true}, {"cubeInOut", Ease::cubeInOut, 0.75, 0.9375, true},
    {"cubeInOut", Ease::cubeInOut, 1, 1, true},
    {"quartIn", Ease::quartIn, 0, 0, true},        {"quartIn", Ease::quartIn, 0.5, 0.0625, true},
    {"quartIn", Ease::quartIn, 1, 1, true},
    {"quartOut", Ease::quartOut, 0, 0, true},      {"quartOut", Ease::quartOut, 0.5, 0.9375, true},
    {"quartOut", Ease::quartOut, 1, 1, true},
    {"quartInOut", Ease::quartInOut, 0, 0, true},  {"quartInOut", Ease::quartInOut, 0.25, 0.03125, true},
    {"quartInOut", Ease::quartInOut, 0.5, 0.5, true}, {"quartInOut", Ease::quartInOut, 0.75, 0.96875, true},
    {"quartInOut", Ease::quartInOut, 1, 1, true},
    {"quintIn", Ease::quintIn, 0, 0, true},        {"quintIn", Ease::quintIn, 0.5, 0.03125, true},
    {"quintIn", Ease::quintIn, 1, 1, true},
    {"quintOut", Ease::quintOut, 0, 0, true},      {"quintOut", Ease::quintOut, 0.5, 0.96875, true},
    {"quintOut", Ease::quintOut, 1, 1, true},
    {"quintInOut", Ease::quintInOut, 0, 0, true},  {"quintInOut", Ease::quintInOut, 0.25, 0.015625, true},
    {"quintInOut", Ease::quintInOut, 0.5, 0.5, true}, {"quintInOut", Ease::quintInOut, 0.75, 0.984375, true},
    {"quintInOut", Ease::quintInOut, 1, 1, true},
    {"sineIn", Ease::sineIn, 0, 0, true},          {"sineIn", Ease::sineIn, 0.5, 1 - std::sqrt(0.5), false},
    {"sineIn", Ease::sineIn, 1, 1, false},
    {"sineOut", Ease::sineOut, 0, 0, true},        {"sineOut", Ease::sineOut, 0.5, std::sqrt(0.5), false},
    {"sineOut", Ease::sineOut, 1, 1, false},
    {"sineInOut", Ease::sineInOut, 0, 0, true},
    {"sineInOut", Ease::sineInOut, 0.25, 0.5 - std::sqrt(0.5) * 0.5, false},
    {"sineInOut", Ease::sineInOut, 0.5, 0.49999999999999994, true},
    {"sineInOut", Ease::sineInOut, 1, 1, true},
    {"bounceIn", Ease::bounceIn, 0, 0, true},      {"bounceIn", Ease::bounceIn, 0.5, 0.234375, false},
    {"bounceIn", Ease::bounceIn, 1, 1, true},
    {"bounceOut", Ease::bounceOut, 0, 0, true},    {"bounceOut", Ease::bounceOut, 0.2, 0.3025, false},
    {"bounceOut", Ease::bounceOut, Ease::B1, 1, false}, {"bounceOut", Ease::bounceOut, 0.5, 0.765625, false},
    {"bounceOut", Ease::bounceOut, Ease::B2, 1, false}, {"bounceOut", Ease::bounceOut, Ease::B4, 1, false},
    {"bounceOut", Ease::bounceOut, 1, 1, true},
    {"bounceInOut", Ease::bounceInOut, 0, 0, true}, {"bounceInOut", Ease::bounceInOut, 0.25, 0.1171875, false},
    {"bounceInOut", Ease::bounceInOut, 0.5, 0.5, true}, {"bounceInOut", Ease::bounceInOut, 0.75, 0.8828125, false},
    {"bounceInOut", Ease::bounceInOut, 1, 1, true},
    {"circIn", Ease::circIn, 0, 0, true},          {"circIn", Ease::circIn, 0.5, 1 - std::sqrt(0.75), false},
    {"circIn", Ease::circIn, 1, 1, true},
    {"circOut", Ease::circOut, 0, 0, true},        {"circOut", Ease::circOut, 0.5, std::sqrt(0.75), false},
    {"circOut", Ease::circOut, 1, 1, true},
    {"circInOut", Ease::circInOut, 0, 0, true},
    {"circInOut", Ease::circInOut, 0.25, (1 - std::sqrt(0.75)) * 0.5, false},
    {"circInOut", Ease::circInOut, 0.5, 0.5, true}, {"circInOut", Ease::circInOut, 1, 1, true},
    {"expoIn", Ease::expoIn, 0, 0.0009765625, true}, {"expoIn", Ease::expoIn, 0.5, 0.03125, true},
    {"expoIn", Ease::expoIn, 1, 1, true},
    {"expoOut", Ease::expoOut, 0, 0, true},        {"expoOut", Ease::expoOut, 0.5, 0.96875, true},
    {"expoOut", Ease::expoOut, 1, 1 - 0.0009765625, true},
    {"expoInOut", Ease::expoInOut, 0, 0.00048828125, true}, {"expoInOut", Ease::expoInOut, 0.5, 0.5, true},
    {"expoInOut", Ease::expoInOut, 1, 1 - 0.00048828125, true},
    {"backIn", Ease::backIn, 0, 0, true},          {"backIn", Ease::backIn, 0.5, -0.0876975, false},
    {"backIn", Ease::backIn, 1, 1, false},
    {"backOut", Ease::backOut, 0, 0, false},       {"backOut", Ease::backOut, 0.5, 1.0876975, false},
    {"backOut", Ease::backOut, 1, 1, true},
    {"backInOut", Ease::backInOut, 0, 0, true},    {"backInOut", Ease::backInOut, 0.25, -0.04384875, false},
    {"backInOut", Ease::backInOut, 0.5, 0.5, false}, {"backInOut", Ease::backInOut, 0.75, 1.04384875, false},
    {"backInOut", Ease::backInOut, 1, 1, true},
};
// clang-format on

TEST(Ease, EveryFunctionMatchesItsFormula) {
    // SCOPED_TRACE names the function and the argument, since many rows share a name. For
    // instance, quadOut(0.25) expects 0.4375, which is 1 − 0.75², and sineInOut(0.5) expects
    // exactly 0.49999999999999994, the rounded double rather than 0.5.
    for (const EaseCase& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.t) + ")");
        if (c.exact)
            EXPECT_EQ(c.fn(c.t), c.expected);
        else
            EXPECT_NEAR(c.fn(c.t), c.expected, TOLERANCE);
    }
}

// Checks that each function has rows at t = 0 and t = 1, not that those rows expect 0 and 1:
// expoIn(0) is expected to be 0.0009765625, and expoOut(1) 1 minus that.
TEST(Ease, EveryFunctionIsCovered) {
    // Each of the 27 functions appears in the table with both of its endpoints.
    const EaseFunction all[] = {
        Ease::quadIn,  Ease::quadOut,  Ease::quadInOut,  Ease::cubeIn,   Ease::cubeOut,   Ease::cubeInOut,
        Ease::quartIn, Ease::quartOut, Ease::quartInOut, Ease::quintIn,  Ease::quintOut,  Ease::quintInOut,
        Ease::sineIn,  Ease::sineOut,  Ease::sineInOut,  Ease::bounceIn, Ease::bounceOut, Ease::bounceInOut,
        Ease::circIn,  Ease::circOut,  Ease::circInOut,  Ease::expoIn,   Ease::expoOut,   Ease::expoInOut,
        Ease::backIn,  Ease::backOut,  Ease::backInOut};
    for (EaseFunction fn : all) {
        bool zero = false, one = false;
        for (const EaseCase& c : CASES) {
            // Function pointers are compared, so each entry of all is matched to its rows by
            // identity.
            if (c.fn != fn) continue;
            zero = zero || c.t == 0;
            one = one || c.t == 1;
        }
        EXPECT_TRUE(zero && one);
    }
}

// Compared with EXPECT_EQ, so each constant must equal this exact double; get_EL is checked
// against the expression written here rather than against a literal.
TEST(Ease, ConstantsAndAngles) {
    EXPECT_EQ(Ease::B1, 0.36363636363636365);
    EXPECT_EQ(Ease::B2, 0.7272727272727273);
    EXPECT_EQ(Ease::B3, 0.5454545454545454);
    EXPECT_EQ(Ease::B4, 0.9090909090909091);
    EXPECT_EQ(Ease::B5, 0.8181818181818182);
    EXPECT_EQ(Ease::B6, 0.9545454545454546);
    EXPECT_EQ(Ease::get_PI(), 3.141592653589793);
    EXPECT_EQ(Ease::get_PI2(), 1.5707963267948966);
    EXPECT_EQ(Ease::get_EL(), 3.141592653589793 * 2 / 0.45);
}

// No function clamps its argument: circIn above 1 and circOut below 0 give NaN, quadIn(2) is 4 and
// quadOut(2) is 0.
TEST(Ease, OvershootsAndUnclampedArguments) {
    EXPECT_LT(Ease::backIn(0.5), 0);
    EXPECT_GT(Ease::backOut(0.5), 1);
    EXPECT_TRUE(std::isnan(Ease::circIn(1.5)));
    EXPECT_TRUE(std::isnan(Ease::circOut(-0.5)));
    EXPECT_EQ(Ease::quadIn(2), 4);
    EXPECT_EQ(Ease::quadOut(2), 0);
    // The first bounce arc reaches 1 exactly at its threshold; the threshold itself takes the second arc.
    EXPECT_EQ(7.5625 * Ease::B1 * Ease::B1, 1);
    // By the table, bounceOut(B1) still comes to 1 within the tolerance, so the two arcs meet at
    // the threshold up to rounding.
    EXPECT_NE(Ease::bounceOut(Ease::B1), 7.5625 * Ease::B1 * Ease::B1);
}

TEST(Ease, StoredFunctionGivesTheSameResult) {
    // Taking the address explicitly gives the same function as the implicit conversion used in the
    // table.
    EaseFunction stored = &Ease::backInOut;
    EXPECT_EQ(stored(0.3), Ease::backInOut(0.3));
}

} // namespace
