/*
 * Converts between packed colour integers and their channels or hue, saturation and value, and
 * blends two colours channel by channel.
 */
#include "engine/Color.h"

#include "engine/utils/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace quarrow::color {

int getColorRGB(int r, int g, int b) {
    // Unsigned arithmetic: the channels are not masked, and a shift must not overflow.
    auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    return static_cast<int>(((u(r) << 8 | u(g)) << 8) | u(b));
}

int getColorHSV(double h, double s, double v) {
    // The hue is reduced to whole degrees through toInt. For h = 1, hue is 360, q6 is 6 and i is
    // 0, so the red sector is taken.
    int hue = toInt(h * 360);
    double q6 = hue / 60.0;
    int fi = toInt(std::floor(q6));
    double f = q6 - fi;
    int i = fi % 6;
    double p = v * (1 - s);
    double q = v * (1 - f * s);
    double t = v * (1 - (1 - f) * s);
    double r, g, b;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    // A negative hue gives a negative remainder and lands here, returning 0.
    default: return 0;
    }
    return getColorRGB(toInt(r * 255), toInt(g * 255), toInt(b * 255));
}

double getColorHue(int color) {
    int r = getRed(color), g = getGreen(color), b = getBlue(color);
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    if (max == min) return 0;
    double d = max - min;
    // (g - b) may be negative when red is largest. Adding 360 and taking fmod keeps the angle in
    // [0, 360). For example, r = 255, g = 0, b = 255 gives -60 + 360 = 300 degrees.
    if (max == r) return std::fmod((g - b) * 60 / d + 360, 360) / 360;
    if (max == g) return ((b - r) * 60 / d + 120) / 360;
    return ((r - g) * 60 / d + 240) / 360;
}

double getColorSaturation(int color) {
    int r = getRed(color), g = getGreen(color), b = getBlue(color);
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    return max == 0 ? 0 : static_cast<double>(max - min) / max;
}

double getColorValue(int color) {
    return std::max({getRed(color), getGreen(color), getBlue(color)}) / 255.0;
}

std::uint32_t colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t) {
    if (t <= 0) return fromColor;
    if (t >= 1) return toColor;
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        int from = static_cast<int>((fromColor >> shift) & 0xFF);
        int to = static_cast<int>((toColor >> shift) & 0xFF);
        // The step toward the target is converted through toInt and added to the start value.
        // Alpha goes first at shift 24, and each result is masked back to 8 bits.
        int c = from + toInt(t * (to - from));
        result |= (static_cast<std::uint32_t>(c) & 0xFF) << shift;
    }
    return result;
}

} // namespace quarrow::color
