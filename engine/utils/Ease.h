// Easing: the fixed set of functions that bend a tween's linear progress (0 to 1) into the eased progress
// it applies. Tweens and particle templates store them as plain function pointers; a null pointer means
// linear progress. Every function is pure, clamps nothing and follows its formula operation for operation.
#pragma once

namespace quarrow {

/// An easing function: linear progress in, eased progress out; null means no easing.
using EaseFunction = double (*)(double);

/// The static set of easing functions; nothing creates instances of it.
class Ease {
public:
    Ease() = delete;

    static constexpr double B1 = 1 / 2.75;     ///< first bounce threshold
    static constexpr double B2 = 2 / 2.75;     ///< second bounce threshold
    static constexpr double B3 = 1.5 / 2.75;   ///< centre of the second arc
    static constexpr double B4 = 2.5 / 2.75;   ///< third bounce threshold
    static constexpr double B5 = 2.25 / 2.75;  ///< centre of the third arc
    static constexpr double B6 = 2.625 / 2.75; ///< centre of the fourth arc

    /// π.
    static double get_PI();
    /// π × 0.5.
    static double get_PI2();
    /// π × 2 / 0.45.
    static double get_EL();

    /// t².
    static double quadIn(double t);
    /// −t·(t − 2).
    static double quadOut(double t);
    /// Quadratic in and out, joined at 0.5.
    static double quadInOut(double t);
    /// t³.
    static double cubeIn(double t);
    /// 1 + (t − 1)³.
    static double cubeOut(double t);
    /// Cubic in and out, joined at 0.5.
    static double cubeInOut(double t);
    /// t⁴.
    static double quartIn(double t);
    /// 1 − (t − 1)⁴.
    static double quartOut(double t);
    /// Quartic in and out, joined at 0.5.
    static double quartInOut(double t);
    /// t⁵.
    static double quintIn(double t);
    /// (t − 1)⁵ + 1.
    static double quintOut(double t);
    /// Quintic in and out, joined at 0.5.
    static double quintInOut(double t);
    /// 1 − cos(t·π/2).
    static double sineIn(double t);
    /// sin(t·π/2).
    static double sineOut(double t);
    /// 0.5 − cos(π·t)·0.5.
    static double sineInOut(double t);
    /// The bounce mirrored: 1 − bounceOut(1 − t).
    static double bounceIn(double t);
    /// Four parabolic arcs settling on 1.
    static double bounceOut(double t);
    /// Bounce in and out, joined at 0.5.
    static double bounceInOut(double t);
    /// 1 − sqrt(1 − t²).
    static double circIn(double t);
    /// sqrt(1 − (t − 1)²).
    static double circOut(double t);
    /// Circular in and out, joined at 0.5.
    static double circInOut(double t);
    /// 2^(10·(t − 1)).
    static double expoIn(double t);
    /// 1 − 2^(−10·t).
    static double expoOut(double t);
    /// Exponential in and out, joined at 0.5.
    static double expoInOut(double t);
    /// Dips below 0 before rising.
    static double backIn(double t);
    /// Rises above 1 before settling.
    static double backOut(double t);
    /// Back in and out at half size, joined at 0.5.
    static double backInOut(double t);
};

} // namespace quarrow
