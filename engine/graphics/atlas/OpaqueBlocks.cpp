#include "engine/graphics/atlas/OpaqueBlocks.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

OpaqueBlocks::OpaqueBlocks(const std::uint32_t* pixels, int width, int height)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _columns((_width + BLOCK - 1) / BLOCK) {
    int rows = (_height + BLOCK - 1) / BLOCK;
    _shows.assign(static_cast<std::size_t>(_columns) * static_cast<std::size_t>(rows), 0);
    if (!pixels) return;
    for (int y = 0; y < _height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
        std::uint8_t* blocks = _shows.data() + static_cast<std::size_t>(y / BLOCK) * _columns;
        for (int x = 0; x < _width; ++x)
            if (row[x] >> 24) blocks[x / BLOCK] = 1;
    }
}

OpaqueBlocks::OpaqueBlocks(int width, int height, bool shows)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _columns((_width + BLOCK - 1) / BLOCK) {
    int rows = (_height + BLOCK - 1) / BLOCK;
    _shows.assign(static_cast<std::size_t>(_columns) * static_cast<std::size_t>(rows), shows ? 1 : 0);
}

platform::Rectangle OpaqueBlocks::bounds(const platform::Rectangle& area) const {
    double x0 = std::max(area.x, 0.0), y0 = std::max(area.y, 0.0);
    double x1 = std::min(area.x + area.width, static_cast<double>(_width));
    double y1 = std::min(area.y + area.height, static_cast<double>(_height));
    if (!(x0 < x1 && y0 < y1)) return platform::Rectangle();
    int firstColumn = static_cast<int>(x0) / BLOCK, lastColumn = static_cast<int>(std::ceil(x1) - 1) / BLOCK;
    int firstRow = static_cast<int>(y0) / BLOCK, lastRow = static_cast<int>(std::ceil(y1) - 1) / BLOCK;
    int left = lastColumn + 1, right = firstColumn - 1, top = lastRow + 1, bottom = firstRow - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint8_t* blocks = _shows.data() + static_cast<std::size_t>(row) * _columns;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (!blocks[column]) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = row;
        }
    }
    if (right < left) return platform::Rectangle();
    double l = std::max(x0, static_cast<double>(left * BLOCK)), t = std::max(y0, static_cast<double>(top * BLOCK));
    double r = std::min(x1, static_cast<double>((right + 1) * BLOCK));
    double b = std::min(y1, static_cast<double>((bottom + 1) * BLOCK));
    return platform::Rectangle(l, t, r - l, b - t);
}

} // namespace quarrow
