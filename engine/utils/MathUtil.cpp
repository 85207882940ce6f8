/*
 * Limits, maps and rounds numbers and measures angles and distances on the y-down screen. Each
 * function is standalone and keeps no state; the rectangle and point distances test the axis
 * overlaps first, so the common side-by-side cases need no square root.
 */
#include "engine/utils/MathUtil.h"

#include "engine/QRW.h"

#include <cmath>
#include <limits>

namespace quarrow::math {

// Bounds in either order: clamp(12, 10, 0) misses 12 < 0, then 12 > 10 gives 10.
double clamp(double value, double min, double max) {
    if (max > min) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    if (value < max) return max;
    if (value > min) return min;
    return value;
}

// Linear map, e.g. scale(5, 0, 10, 0, 100) = 0 + 0.5 × 100 = 50.
double scale(double value, double min, double max, double min2, double max2) {
    return min2 + ((value - min) / (max - min)) * (max2 - min2);
}

double scaleClamp(double value, double min, double max, double min2, double max2) {
    return clamp(scale(value, min, max, min2, max2), min2, max2);
}

// Within amount of target it snaps there: approach(9, 10, 2) gives 10, not 11.
double approach(double value, double target, double amount) {
    if (value < target - amount) return value + amount;
    if (value > target + amount) return value - amount;
    return target;
}

double round(double num, int precision) {
    // Kept in double arithmetic: identical to converting to an Int within its range, defined beyond it.
    double p = std::pow(10.0, precision);
    // Halves go toward +∞: round(-1.5, 0) is floor(-1.0) = -1.
    return std::floor(num * p + 0.5) / p;
}

double angle(double x1, double y1, double x2, double y2) {
    double a = std::atan2(y2 - y1, x2 - x1) * QRW::DEG;
    // atan2 lies in −180…180, so −90 becomes 270.
    return a < 0 ? a + 360 : a;
}

double angleDifference(double angle1, double angle2) {
    double d = angle2 - angle1;
    // Stepping by 360 never ends for infinite input and takes forever for huge input.
    if (!std::isfinite(d)) return std::numeric_limits<double>::quiet_NaN();
    // fmod keeps the sign and leaves |d| below 360, so each loop below runs at most once.
    if (std::fabs(d) > 1e6) d = std::fmod(d, 360);
    while (d < -180) d += 360;
    while (d > 180) d -= 360;
    return d;
}

double distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double distanceSquared(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    // The x ranges overlap: only the vertical gap counts, or 0 when the y ranges overlap too.
    if (x2 + w2 > x1 && x2 < x1 + w1) {
        if (y2 + h2 > y1 && y2 < y1 + h1) return 0;
        if (y2 < y1) return y1 - (y2 + h2);
        return y2 - (y1 + h1);
    }
    if (y2 + h2 > y1 && y2 < y1 + h1) {
        if (x2 < x1) return x1 - (x2 + w2);
        return x2 - (x1 + w1);
    }
    // Apart on both axes: the gap runs between the nearest corners.
    double dx = x2 < x1 ? x2 + w2 - x1 : x2 - (x1 + w1);
    double dy = y2 < y1 ? y2 + h2 - y1 : y2 - (y1 + h1);
    return std::sqrt(dx * dx + dy * dy);
}

double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh) {
    if (px >= rx && px <= rx + rw) {
        if (py >= ry && py <= ry + rh) return 0;
        if (py > ry) return py - (ry + rh);
        return ry - py;
    }
    if (py >= ry && py <= ry + rh) {
        if (px > rx) return px - (rx + rw);
        return rx - px;
    }
    // Here p lies outside both spans, so px > rx means right of the rectangle.
    double cx = px > rx ? rx + rw : rx;
    double cy = py > ry ? ry + rh : ry;
    return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
}

} // namespace quarrow::math
