// Number conversions shared by the platform and the engine: the one way a double becomes an int.
// Values from outside (files, user input, arithmetic that may overflow) pass through here, so a NaN or
// an out-of-range value gives a defined result instead of undefined behaviour.
#pragma once

#include <climits>
#include <cmath>

namespace platform {

/// Truncates toward zero; NaN gives 0 and values beyond the int range saturate at INT_MIN/INT_MAX.
inline int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace platform
