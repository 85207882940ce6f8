// Number conversions of the engine: the one way a double becomes an int ("int(v)" everywhere). It is the
// platform's own conversion, so the engine and the platform truncate alike: toward zero, NaN to 0,
// saturating at the 32-bit range, so that no conversion of a computed value is undefined behaviour.
#pragma once

#include "platform/Numeric.h"

namespace quarrow {

/// Truncates toward zero; NaN gives 0 and values beyond the int range saturate at INT_MIN/INT_MAX.
inline int toInt(double v) { return platform::truncToInt(v); }

} // namespace quarrow
