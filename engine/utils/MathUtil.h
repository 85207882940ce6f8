// Numbers of the engine. toInt is the one way a double becomes an int ("int(v)" everywhere): the
// platform's own conversion, so the engine and the platform truncate alike: toward zero, NaN to 0,
// saturating at the 32-bit range, so that no conversion of a computed value is undefined behaviour.
// The math helpers limit, map and round numbers and measure angles and distances on the y-down screen.
#pragma once

#include "platform/Numeric.h"

namespace quarrow {

/// Truncates toward zero; NaN gives 0 and values beyond the int range saturate at INT_MIN/INT_MAX.
inline int toInt(double v) { return platform::truncToInt(v); }

namespace math {

/// value limited to the interval between min and max, in whichever order they come.
double clamp(double value, double min, double max);
/// value mapped from min…max to min2…max2.
double scale(double value, double min, double max, double min2, double max2);
/// scale, then limited to min2…max2 in either order.
double scaleClamp(double value, double min, double max, double min2, double max2);
/// a + t × (b − a).
inline double lerp(double a, double b, double t = 1) { return a + t * (b - a); }
/// value moved by amount towards target, without passing it.
double approach(double value, double target, double amount);
/// −1, 0 or 1.
inline int sign(double value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
/// num rounded half up to precision decimal places.
double round(double num, int precision);

/// Degrees in [0, 360) from the first point to the second, 90 pointing up the screen.
double angle(double x1, double y1, double x2, double y2);
/// The turn from angle1 to angle2 in −180…180; NaN for infinite or NaN input.
double angleDifference(double angle1, double angle2);
/// Euclidean distance.
double distance(double x1, double y1, double x2 = 0, double y2 = 0);
/// Squared distance.
double distanceSquared(double x1, double y1, double x2 = 0, double y2 = 0);
/// Distance between two rectangles; 0 when they overlap.
double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
/// Distance from a point to a rectangle; 0 inside or on its edge.
double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh);

} // namespace math

} // namespace quarrow
