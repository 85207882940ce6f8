/*
 * Implements the text form of a projection interval and the shadow of an axis-aligned box on a
 * direction.
 */
#include "engine/masks/Projection.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace quarrow::masks {

std::string Projection::toString() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[ %.15g, %.15g ]", min, max);
    return buffer;
}

Projection Projection::ofBox(double axisX, double axisY, double left, double top, double right,
                             double bottom) {
    // Every corner's dot product is checked, so the result is correct for any axis sign. For
    // example, axis (1, 0) on a box from x 2 to x 5 gives [ 2, 5 ].
    const double corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    Projection shadow;
    // Starting from +infinity and −infinity lets the first corner set both ends.
    shadow.min = std::numeric_limits<double>::infinity();
    shadow.max = -std::numeric_limits<double>::infinity();
    for (const auto& c : corners) {
        double d = axisX * c[0] + axisY * c[1];
        shadow.min = std::min(shadow.min, d);
        shadow.max = std::max(shadow.max, d);
    }
    return shadow;
}

} // namespace quarrow::masks
