// Where in each block of a picture anything shows, so that a texture can say cheaply, for any
// rectangle of it, the part worth drawing. Kept per texture instead of its pixels, which may be let go
// once uploaded: two bytes per block of 8 × 8 texels, the box of the block's texels that show.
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

    /// Takes in rows firstRow to firstRow + count - 1 of the picture (ARGB, row by row), so that a
    /// picture can be read a band at a time. The bands come top to bottom, into a picture made with
    /// nothing showing.
    void addRows(int firstRow, int count, const std::uint32_t* rows);

    /// The part of area (whole texels, inside the picture) covering every pixel in it that is not wholly
    /// transparent; empty when there is none. Exact where the area's edges cross no block that shows
    /// (as for a picture's own frames on a grid of blocks); elsewhere at most BLOCK - 1 texels wider on
    /// each side.
    platform::Rectangle bounds(const platform::Rectangle& area) const;

private:
    int _width = 0;
    int _height = 0;
    int _columns = 0;
    // Per block, row by row: left, top, right and bottom (inclusive, within the block) of the texels
    // that show, four bits each; NONE for a block where nothing shows.
    std::vector<std::uint16_t> _boxes;
    static constexpr std::uint16_t NONE = 0xFFFF;
};

} // namespace quarrow
