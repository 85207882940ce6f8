// Which blocks of a picture hold anything that shows, so that a texture can say cheaply, for any
// rectangle of it, the part worth drawing. Kept per texture instead of its pixels, which may be let go
// once uploaded: a few bytes per block of 8 × 8 texels.
#pragma once

#include "platform/Geom.h"

#include <cstdint>
#include <vector>

namespace quarrow {

class OpaqueBlocks {
public:
    /// Texels per side of a block.
    static constexpr int BLOCK = 8;

    OpaqueBlocks() = default;
    /// From width × height ARGB pixels, row by row.
    OpaqueBlocks(const std::uint32_t* pixels, int width, int height);
    /// A width × height picture of one colour: every block shows, or (shows false) none.
    OpaqueBlocks(int width, int height, bool shows);

    /// The part of area (whole texels, inside the picture) covering every block it overlaps that holds a
    /// pixel not wholly transparent, cut to area; empty when there is none. At most BLOCK - 1 texels
    /// wider than the exact bounds on each side.
    platform::Rectangle bounds(const platform::Rectangle& area) const;

private:
    int _width = 0;
    int _height = 0;
    int _columns = 0;
    std::vector<std::uint8_t> _shows; // one per block, row by row
};

} // namespace quarrow
