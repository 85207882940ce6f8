/*
 * Evaluates Ease's curves on progress t, each a pure function of t alone. The out curves mirror
 * the in curves as 1 − in(1 − t). The in-out curves run the in curve squeezed into the first half
 * and the out curve into the second, meeting at 0.5. bounceOut is four parabolic arcs of one
 * steepness placed by Ease's B thresholds, and bounceIn and bounceInOut are both derived from it.
 */
#include "engine/utils/Ease.h"

#include <cmath>
#include <numbers>

namespace quarrow {

namespace {
constexpr double PI = std::numbers::pi;
// Equal to 2.75², so the first arc 7.5625·t² reaches exactly 1 at t = B1 = 1/2.75.
constexpr double BOUNCE = 7.5625;
constexpr double BACK = 1.70158;
// With it, backIn is t²·((BACK + 1)·t − BACK): 0 at t = 0 and 1 at t = 1, but below 0 between; t =
// 0.5 gives about −0.088.
constexpr double BACK1 = 2.70158; // the overshoot plus one
} // namespace

double Ease::get_PI() {
    return PI;
}
double Ease::get_PI2() {
    return PI * 0.5;
}
double Ease::get_EL() {
    return PI * 2 / 0.45;
}

double Ease::quadIn(double t) {
    return t * t;
}
double Ease::quadOut(double t) {
    return -t * (t - 2);
}
double Ease::quadInOut(double t) {
    // Both halves give 0.5 at t = 0.5, as 2·0.25 and 1 − 2·0.25.
    if (t <= 0.5) return 2 * (t * t);
    const double u = t - 1;
    return 1 - 2 * (u * u);
}

double Ease::cubeIn(double t) {
    return t * t * t;
}
double Ease::cubeOut(double t) {
    const double u = t - 1;
    return 1 + u * u * u;
}
double Ease::cubeInOut(double t) {
    if (t <= 0.5) return 4 * (t * t * t);
    const double u = t - 1;
    return 1 + 4 * (u * u * u);
}

double Ease::quartIn(double t) {
    return t * t * t * t;
}
double Ease::quartOut(double t) {
    const double u = t - 1;
    return 1 - u * u * u * u;
}
double Ease::quartInOut(double t) {
    if (t <= 0.5) return 8 * (t * t * t * t);
    const double u = t * 2 - 2;
    return (1 - u * u * u * u) * 0.5 + 0.5;
}

double Ease::quintIn(double t) {
    return t * t * t * t * t;
}
double Ease::quintOut(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}
double Ease::quintInOut(double t) {
    double u = t * 2;
    if (u < 1) return u * u * u * u * u * 0.5;
    u -= 2;
    return (u * u * u * u * u + 2) * 0.5;
}

double Ease::sineIn(double t) {
    return 1 - std::cos(t * (PI * 0.5));
}
double Ease::sineOut(double t) {
    return std::sin(t * (PI * 0.5));
}
double Ease::sineInOut(double t) {
    // Gives 0 at t = 0, 0.5 at t = 0.5 and 1 at t = 1.
    return 0.5 - std::cos(PI * t) * 0.5;
}

double Ease::bounceIn(double t) {
    return 1 - bounceOut(1 - t);
}
double Ease::bounceOut(double t) {
    if (t < B1) return BOUNCE * t * t;
    if (t < B2) {
        const double d = t - B3;
        // Each later arc is lifted so it touches 1 at both its ends. At t = B1, d = −0.5/2.75 and
        // 7.5625·d² = 0.25, which plus 0.75 gives 1. The arcs' low points 0.75, 0.9375 and
        // 0.984375 are 1 − 1/4, 1 − 1/16 and 1 − 1/64.
        return BOUNCE * d * d + 0.75;
    }
    if (t < B4) {
        const double d = t - B5;
        return BOUNCE * d * d + 0.9375;
    }
    const double d = t - B6;
    return BOUNCE * d * d + 0.984375;
}
double Ease::bounceInOut(double t) {
    if (t < 0.5) return (1 - bounceOut(1 - 2 * t)) * 0.5;
    return bounceOut(2 * t - 1) * 0.5 + 0.5;
}

double Ease::circIn(double t) {
    // Outside −1..1 the root's argument goes negative and the result is NaN.
    return 1 - std::sqrt(1 - t * t);
}
double Ease::circOut(double t) {
    const double u = t - 1;
    return std::sqrt(1 - u * u);
}
double Ease::circInOut(double t) {
    if (t <= 0.5) return (1 - std::sqrt(1 - 4 * (t * t))) * 0.5;
    const double u = t * 2 - 2;
    return (std::sqrt(1 - u * u) + 1) * 0.5;
}

double Ease::expoIn(double t) {
    // Not exactly 0 at t = 0 but 2^−10, about 0.001; expoOut likewise ends at 1 − 2^−10.
    return std::pow(2.0, 10 * (t - 1));
}
double Ease::expoOut(double t) {
    return 1 - std::pow(2.0, -10 * t);
}
double Ease::expoInOut(double t) {
    if (t < 0.5) return std::pow(2.0, 10 * (t * 2 - 1)) * 0.5;
    return (2 - std::pow(2.0, -10 * (t * 2 - 1))) * 0.5;
}

double Ease::backIn(double t) {
    return t * t * (BACK1 * t - BACK);
}
double Ease::backOut(double t) {
    const double u = t - 1;
    return 1 - u * u * (-BACK1 * u - BACK);
}
double Ease::backInOut(double t) {
    double u = t * 2;
    if (u < 1) return u * u * (BACK1 * u - BACK) * 0.5;
    u -= 2;
    return (1 - u * u * (-BACK1 * u - BACK)) * 0.5 + 0.5;
}

} // namespace quarrow
