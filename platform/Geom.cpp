/*
 * Out-of-line operations of the geometry value types. Rectangle overlap and union follow fixed
 * rules for NaN and empty operands. Matrix rotation, scaling, concatenation and inversion use the
 * x' = a·x + c·y + tx form. Colour transforms get concatenation and packed-colour accessors. The
 * matrix operations finish through setTo, so every new coefficient is worked out from the old ones
 * before any is overwritten.
 */
#include "platform/Geom.h"

#include "platform/Numeric.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Shortest text that reads back as the same double: "10" for 10.0, "0.5" for 0.5.
std::string numberText(double v) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

bool hasNaN(const Rectangle& r) {
    return std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height);
}

// Only the low 8 bits of the converted offset are kept, so each channel fits its byte in
// get_color.
int channelOf(double offset) {
    return truncToInt(offset) & 0xFF;
}

} // namespace

void Point::normalize(double thickness) {
    double len = length();
    // Zero, infinite or NaN lengths leave the point as it is. Otherwise (3, 4) with thickness 10
    // gives k = 2, so the point becomes (6, 8).
    if (len == 0 || !std::isfinite(len)) return;
    double k = thickness / len;
    x *= k;
    y *= k;
}

bool Rectangle::intersects(const Rectangle& r) const {
    return !intersection(r).isEmpty();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    // Any NaN gives the empty rectangle instead of a result built from NaN comparisons.
    if (hasNaN(*this) || hasNaN(r)) return Rectangle();
    double x0 = std::max(x, r.x);
    double y0 = std::max(y, r.y);
    double x1 = std::min(right(), r.right());
    double y1 = std::min(bottom(), r.bottom());
    // Edges that only touch do not overlap: (0, 0, 10, 10) and (10, 0, 5, 5) give x0 = x1 = 10, so
    // the result is empty.
    if (!(x1 > x0) || !(y1 > y0)) return Rectangle();
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    // Empty includes negative sizes, so such an operand never widens the union.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double x0 = std::min(x, r.x);
    double y0 = std::min(y, r.y);
    double x1 = std::max(right(), r.right());
    double y1 = std::max(bottom(), r.bottom());
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

std::string Rectangle::toString() const {
    return "(x=" + numberText(x) + ", y=" + numberText(y) + ", w=" + numberText(width) +
           ", h=" + numberText(height) + ")";
}

void Matrix::rotate(double radians) {
    double co = std::cos(radians);
    double si = std::sin(radians);
    // Each column pair (a, b), (c, d) and (tx, ty) is turned by the rotation applied after this
    // matrix.
    setTo(a * co - b * si, a * si + b * co, c * co - d * si, c * si + d * co, tx * co - ty * si,
          tx * si + ty * co);
}

void Matrix::scale(double sx, double sy) {
    // a, c and tx feed x', so they take sx; b, d and ty feed y', so they take sy.
    a *= sx;
    b *= sy;
    c *= sx;
    d *= sy;
    tx *= sx;
    ty *= sy;
}

void Matrix::concat(const Matrix& m) {
    setTo(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
          tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty);
}

void Matrix::invert() {
    double det = a * d - b * c;
    // A zero or non-finite determinant has no inverse; only the translation is undone.
    if (det == 0 || !std::isfinite(det)) {
        setTo(1, 0, 0, 1, -tx, -ty);
        return;
    }
    double ia = d / det;
    double ib = -b / det;
    double ic = -c / det;
    double id = a / det;
    // Scale 2 with tx = 10 gives ia = 0.5 and tx' = -(0.5·10) = -5.
    setTo(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
}

int ColorTransform::get_color() const {
    return (channelOf(redOffset) << 16) | (channelOf(greenOffset) << 8) | channelOf(blueOffset);
}

void ColorTransform::set_color(int rgb) {
    // Zero multipliers make the output just the offsets whatever the input colour. Alpha is left
    // untouched.
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

void ColorTransform::concat(const ColorTransform& second) {
    // Applying this, then second: c·m1·m2 + o1·m2 + o2.
    redOffset = redOffset * second.redMultiplier + second.redOffset;
    greenOffset = greenOffset * second.greenMultiplier + second.greenOffset;
    blueOffset = blueOffset * second.blueMultiplier + second.blueOffset;
    alphaOffset = alphaOffset * second.alphaMultiplier + second.alphaOffset;
    redMultiplier *= second.redMultiplier;
    greenMultiplier *= second.greenMultiplier;
    blueMultiplier *= second.blueMultiplier;
    alphaMultiplier *= second.alphaMultiplier;
}

bool ColorTransform::isIdentity() const {
    // An exact comparison of all eight fields: a multiplier of 1.0000001 is not the identity.
    return *this == ColorTransform();
}

} // namespace platform
