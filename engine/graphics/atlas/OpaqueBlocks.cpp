/*
 * Keeps, for each 8 × 8 block of a picture, the inclusive box of the texels whose alpha is not
 * zero, packed in two bytes. The pixel constructor starts every block at NONE and feeds each row
 * through addRows, which widens the boxes one row at a time. bounds joins the boxes of the blocks
 * an area touches, each cut to the area, into one rectangle.
 */
#include "engine/graphics/atlas/OpaqueBlocks.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// Each edge takes four bits and is at most 7, so a packed box never equals NONE; box(3, 2, 5, 2)
// is 0x2523.
constexpr std::uint16_t box(int left, int top, int right, int bottom) {
    return static_cast<std::uint16_t>(left | top << 4 | right << 8 | bottom << 12);
}

} // namespace

OpaqueBlocks::OpaqueBlocks(const std::uint32_t* pixels, int width, int height)
    : OpaqueBlocks(width, height, false) {
    if (pixels) addRows(0, _height, pixels);
}

void OpaqueBlocks::addRows(int firstRow, int count, const std::uint32_t* rows) {
    const int end = std::min(firstRow + count, _height);
    // Rows outside the picture are skipped, and row y is read at (y - firstRow) × width in rows.
    for (int y = std::max(firstRow, 0); y < end; ++y) {
        const std::uint32_t* row =
            rows + static_cast<std::size_t>(y - firstRow) * static_cast<std::size_t>(_width);
        std::uint16_t* blocks = _boxes.data() + static_cast<std::size_t>(y / BLOCK) * _columns;
        const int by = y % BLOCK;
        for (int column = 0; column < _columns; ++column) {
            // The first and last texel of the block's row that show.
            int from = column * BLOCK, to = std::min(from + BLOCK, _width);
            int first = from;
            while (first < to && !(row[first] >> 24))
                ++first;
            if (first == to) continue;
            int last = to - 1;
            while (!(row[last] >> 24))
                --last;
            std::uint16_t& b = blocks[column];
            int l = first - from, r = last - from;
            if (b == NONE) {
                b = box(l, by, r, by);
            } else {
                // Left and right only widen, and the top keeps the first row that showed. The
                // bottom becomes this row, which is the lowest so far only because bands come top
                // to bottom.
                b = box(std::min(l, b & 0xF), b >> 4 & 0xF, std::max(r, b >> 8 & 0xF), by);
            }
        }
    }
}

OpaqueBlocks::OpaqueBlocks(int width, int height, bool shows)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _columns((_width + BLOCK - 1) / BLOCK) {
    int rows = (_height + BLOCK - 1) / BLOCK;
    _boxes.assign(static_cast<std::size_t>(_columns) * static_cast<std::size_t>(rows), NONE);
    if (!shows) return;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < _columns; ++column)
            _boxes[static_cast<std::size_t>(row) * _columns + column] =
                box(0, 0, std::min(BLOCK, _width - column * BLOCK) - 1,
                    std::min(BLOCK, _height - row * BLOCK) - 1);
}

platform::Rectangle OpaqueBlocks::bounds(const platform::Rectangle& area) const {
    double x0 = std::max(area.x, 0.0), y0 = std::max(area.y, 0.0);
    double x1 = std::min(area.x + area.width, static_cast<double>(_width));
    double y1 = std::min(area.y + area.height, static_cast<double>(_height));
    if (!(x0 < x1 && y0 < y1)) return platform::Rectangle();
    // An area with x from 5 to 17.5 gives columns 0 to (18 - 1) / 8 = 2.
    int firstColumn = static_cast<int>(x0) / BLOCK, lastColumn = static_cast<int>(std::ceil(x1) - 1) / BLOCK;
    int firstRow = static_cast<int>(y0) / BLOCK, lastRow = static_cast<int>(std::ceil(y1) - 1) / BLOCK;
    // The edges start inverted so that the first box found sets all four; if no box is found, the
    // check below returns empty.
    double left = x1, right = x0, top = y1, bottom = y0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint16_t* blocks = _boxes.data() + static_cast<std::size_t>(row) * _columns;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const std::uint16_t b = blocks[column];
            if (b == NONE) continue;
            // The block's box, cut to the area.
            double l = std::max(x0, static_cast<double>(column * BLOCK + (b & 0xF)));
            double t = std::max(y0, static_cast<double>(row * BLOCK + (b >> 4 & 0xF)));
            // Stored right and bottom are inclusive texels, hence the + 1.
            double r = std::min(x1, static_cast<double>(column * BLOCK + (b >> 8 & 0xF) + 1));
            double d = std::min(y1, static_cast<double>(row * BLOCK + (b >> 12 & 0xF) + 1));
            if (!(l < r && t < d)) continue;
            left = std::min(left, l);
            right = std::max(right, r);
            top = std::min(top, t);
            bottom = std::max(bottom, d);
        }
    }
    if (!(left < right && top < bottom)) return platform::Rectangle();
    return platform::Rectangle(left, top, right - left, bottom - top);
}

} // namespace quarrow
