// Colours as 0xRRGGBB (or 0xAARRGGBB for blends) integers: building them from channels or from hue,
// saturation and value, reading the channels back, and blending two colours.
#pragma once

#include <cstdint>

namespace quarrow::color {

/// ((r << 8 | g) << 8) | b, channels unmasked.
int getColorRGB(int r = 0, int g = 0, int b = 0);
/// A colour from hue, saturation and value in 0…1.
int getColorHSV(double h, double s, double v);
/// Hue in [0, 1).
double getColorHue(int color);
/// Saturation in 0…1.
double getColorSaturation(int color);
/// Value in 0…1.
double getColorValue(int color);
/// Red channel.
inline int getRed(int color) { return (color >> 16) & 0xFF; }
/// Green channel.
inline int getGreen(int color) { return (color >> 8) & 0xFF; }
/// Blue channel.
inline int getBlue(int color) { return color & 0xFF; }
/// Per-channel blend of two 0xAARRGGBB colours.
std::uint32_t colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t = 1);

} // namespace quarrow::color
