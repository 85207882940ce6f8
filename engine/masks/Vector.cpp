/*
 * Implements the vector helpers that need cmath: the Euclidean length, scaling to a length,
 * rotation by the standard 2D matrix, and the angle through atan2.
 */
#include "engine/masks/Vector.h"

#include <cmath>

namespace quarrow::masks {

void Vector::normalize(platform::Point& v, double size) {
    double length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length == 0) {
        v.x = v.y = 0;
        return;
    }
    v.x = v.x / length * size;
    v.y = v.y / length * size;
}

platform::Point Vector::rotate(const platform::Point& v, double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    // For example, (1, 0) turned by π/2 gives (cos, sin), which is about (0, 1).
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double Vector::get_length(const platform::Point& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double Vector::get_angle(const platform::Point& v) {
    return std::atan2(v.y, v.x);
}

platform::Point Vector::get_unit(const platform::Point& v) {
    double length = get_length(v);
    return {v.x / length, v.y / length};
}

} // namespace quarrow::masks
