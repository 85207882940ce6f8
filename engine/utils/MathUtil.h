// Number conversions of the engine: the one way a double becomes an int ("int(v)" everywhere).
// Truncates toward zero, maps NaN to 0 and saturates at the 32-bit range, so that no conversion of a
// computed value can be undefined behaviour.
#pragma once

#include <climits>
#include <cmath>

namespace quarrow {

/// Truncates toward zero; NaN gives 0 and values beyond the int range saturate at INT_MIN/INT_MAX.
inline int toInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace quarrow
