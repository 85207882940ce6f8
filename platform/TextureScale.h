// Shrinking a picture for upload as a texture drawn smaller than its pixels: every pixel of the result
// is the area average of the source pixels it covers, taken with premultiplied alpha so that the colour
// of transparent pixels does not bleed into the edges. Private to the platform layer (the renderer).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// The width × height picture pixels (0xAARRGGBB, not premultiplied, row-major) shrunk to toWidth ×
/// toHeight (each at least 1 and at most the source's), in the same format.
std::vector<std::uint32_t> shrinkByArea(const std::uint32_t* pixels, int width, int height, int toWidth,
                                        int toHeight);

} // namespace platform
