// Small value types of the platform layer: points, rectangles, affine matrices and colour transforms.
// They are passed by value and carry no resources; every engine subsystem shares them.
#pragma once

#include <cmath>
#include <string>

namespace platform {

/// An x, y pair of doubles.
struct Point {
    double x = 0;
    double y = 0;

    Point() = default;
    Point(double px, double py) : x(px), y(py) {}
    /// Distance from the origin.
    double length() const { return std::hypot(x, y); }
    /// Scales the point so that its length becomes `thickness` (no-op for the zero point).
    void normalize(double thickness);
    /// Moves the point by dx, dy.
    void offset(double dx, double dy) { x += dx; y += dy; }
    Point clone() const { return *this; }
    static double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    bool operator==(const Point&) const = default;
};

/// An axis-aligned rectangle: top-left corner and size.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(double px, double py) const { return px >= x && py >= y && px < right() && py < bottom(); }
    bool intersects(const Rectangle& r) const;
    /// The overlap of two rectangles; the empty rectangle (0, 0, 0, 0) when they do not overlap.
    Rectangle intersection(const Rectangle& r) const;
    /// The smallest rectangle holding both; an empty operand is ignored.
    Rectangle unionWith(const Rectangle& r) const;
    void setTo(double px, double py, double w, double h) { x = px; y = py; width = w; height = h; }
    Rectangle clone() const { return *this; }
    /// "(x=0, y=0, w=10, h=10)"
    std::string toString() const;
    bool operator==(const Rectangle&) const = default;
};

/// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Matrix() = default;
    Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}
    void identity() { *this = Matrix(); }
    /// Appends a rotation by `radians` (the translation turns too).
    void rotate(double radians);
    /// Appends a scale (the translation scales too).
    void scale(double sx, double sy);
    /// Appends a translation.
    void translate(double dx, double dy) { tx += dx; ty += dy; }
    /// this = this followed by m.
    void concat(const Matrix& m);
    /// Inverts in place; a singular matrix becomes the identity with its translation negated.
    void invert();
    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    void setTo(double ma, double mb, double mc, double md, double mtx, double mty) {
        a = ma; b = mb; c = mc; d = md; tx = mtx; ty = mty;
    }
    Matrix clone() const { return *this; }
    bool operator==(const Matrix&) const = default;
};

/// Colour multipliers and offsets applied per channel: c' = c·multiplier + offset, clamped to 0…255.
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    ColorTransform() = default;
    ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0,
                   double ao = 0)
        : redMultiplier(rm), greenMultiplier(gm), blueMultiplier(bm), alphaMultiplier(am), redOffset(ro),
          greenOffset(go), blueOffset(bo), alphaOffset(ao) {}
    /// The colour as 0xRRGGBB: setting it zeroes the multipliers and puts the channels in the offsets.
    int get_color() const;
    void set_color(int rgb);
    /// this = this followed by second.
    void concat(const ColorTransform& second);
    /// True when the transform changes nothing.
    bool isIdentity() const;
    bool operator==(const ColorTransform&) const = default;
};

} // namespace platform
