#include "engine/masks/Projection.h"

#include <cstdio>

namespace quarrow::masks {

std::string Projection::toString() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[ %.15g, %.15g ]", min, max);
    return buffer;
}

} // namespace quarrow::masks
