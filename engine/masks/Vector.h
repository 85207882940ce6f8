// Vector arithmetic over the platform's point: a vector is a point, and every operation is a static
// function taking that point first. Only the operations that say "new point" make one; the others read
// or change the point they are given.
#pragma once

#include "platform/Geom.h"

namespace quarrow::masks {

class Vector {
public:
    Vector() = delete;

    /// A new point at (x, y).
    static platform::Point _new(double x = 0, double y = 0) { return {x, y}; }
    /// The point's x.
    static double get_x(const platform::Point& v) { return v.x; }
    /// Sets the point's x; returns value.
    static double set_x(platform::Point& v, double value) { return v.x = value; }
    /// The point's y.
    static double get_y(const platform::Point& v) { return v.y; }
    /// Sets the point's y; returns value.
    static double set_y(platform::Point& v, double value) { return v.y = value; }
    /// a.x × b.x + a.y × b.y.
    static double dot(const platform::Point& a, const platform::Point& b) { return a.x * b.x + a.y * b.y; }
    /// The two-dimensional cross product a.x × b.y − a.y × b.x: the signed area of the parallelogram of a and
    /// b.
    static double cross(const platform::Point& a, const platform::Point& b) { return a.x * b.y - a.y * b.x; }
    /// Turns the point around in place.
    static void invert(platform::Point& v) {
        v.x = -v.x;
        v.y = -v.y;
    }
    /// Scales the point in place to the length size; the zero point becomes (0, 0) whatever the size.
    static void normalize(platform::Point& v, double size = 1);
    /// A new point: v turned by angle radians.
    static platform::Point rotate(const platform::Point& v, double angle);
    /// √(x² + y²).
    static double get_length(const platform::Point& v);
    /// x² + y².
    static double get_squareLength(const platform::Point& v) { return v.x * v.x + v.y * v.y; }
    /// atan2(y, x), in radians.
    static double get_angle(const platform::Point& v);
    /// A new point: v divided by its length (not finite for the zero point).
    static platform::Point get_unit(const platform::Point& v);
    /// A new point: a + b.
    static platform::Point add(const platform::Point& a, const platform::Point& b) {
        return {a.x + b.x, a.y + b.y};
    }
    /// A new point: a − b.
    static platform::Point sub(const platform::Point& a, const platform::Point& b) {
        return {a.x - b.x, a.y - b.y};
    }
    /// A new point: v × s.
    static platform::Point scalar_mult(const platform::Point& v, double s) { return {v.x * s, v.y * s}; }
    /// A new point: v ÷ s.
    static platform::Point scalar_divide(const platform::Point& v, double s) { return {v.x / s, v.y / s}; }
    /// The same point.
    static platform::Point& toPoint(platform::Point& v) { return v; }
    /// A new point: a copy of p.
    static platform::Point fromPoint(const platform::Point& p) { return p; }
};

} // namespace quarrow::masks
