// Rows of equal cells starting at 0: the tiles of the tile grids and the pixels of pixel masks. Every
// test of a shape against cells finds the cells under the shape here, and two masks made of cells meet
// through solidOverlap, so that a pair of masks finds the same cells whichever of the two asks.
#pragma once

#include "engine/utils/MathUtil.h"
#include "platform/Geom.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace quarrow::masks::cells {

/// The cell indices from first up to end, end excluded; empty when end ≤ first.
struct Range {
    int first = 0;
    int end = 0;
};

/// The cells of size `size`, `count` of them, that the span from low to high overlaps by some length;
/// cells the span only touches are left out. Floor and ceiling rather than truncation: a span wholly
/// before the first cell must not land in it.
inline Range overlapped(double low, double high, double size, int count) {
    return {std::max(0, toInt(std::floor(low / size))), std::min(count, toInt(std::ceil(high / size)))};
}

/// The cells that the closed span [low, high] meets, the cells it only touches included.
inline Range touched(double low, double high, double size, int count) {
    return {std::max(0, toInt(std::ceil(low / size) - 1)),
            std::min(count, toInt(std::floor(high / size) + 1))};
}

/// The part of the block of width × height cells at (column, row) that lies inside a grid of columns ×
/// rows cells. The ends are summed in 64 bits: column + width may pass the int range.
struct Block {
    Range columns;
    Range rows;
};
inline Block inside(int column, int row, int width, int height, int columns, int rows) {
    auto cut = [](int from, int length, int count) {
        const long long end = std::min<long long>(static_cast<long long>(from) + length, count);
        return Range{std::max(from, 0), static_cast<int>(std::max<long long>(end, 0))};
    };
    return {cut(column, width, columns), cut(row, height, rows)};
}

/// The whole tiles of a width × height grid of tileWidth × tileHeight tiles: the number of columns and
/// rows (a partial last column or row has no tiles) and the tile's rectangle at the origin. Throws message
/// unless all four sizes are positive: a negative tile size would make the walks over the tiles step
/// backwards.
inline std::tuple<int, int, platform::Rectangle> tiling(int width, int height, int tileWidth, int tileHeight,
                                                        const char* message) {
    if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0) throw std::runtime_error(message);
    return {toInt(double(width) / tileWidth), toInt(double(height) / tileHeight),
            platform::Rectangle(0, 0, tileWidth, tileHeight)};
}

/// A mask's cells: columns × rows cells of width × height, the first with its top-left corner at the
/// mask's frame.
struct Lattice {
    double width;
    double height;
    int columns;
    int rows;
};

/// Whether a solid cell of a and a solid cell of b overlap by some area, with b's frame at (dx, dy) from
/// a's; cells that only touch along an edge or at a corner do not count. solidA(column, row) and
/// solidB(column, row) say which cells are solid. The answer is a fact of the plane, so it is the same
/// with a and b swapped and (dx, dy) negated: neither side's cells are sampled at the other's positions.
template <class SolidA, class SolidB>
bool solidOverlap(const Lattice& a, SolidA&& solidA, const Lattice& b, double dx, double dy,
                  SolidB&& solidB) {
    const Range aRows = overlapped(dy, dy + b.rows * b.height, a.height, a.rows);
    const Range aColumns = overlapped(dx, dx + b.columns * b.width, a.width, a.columns);
    for (int row = aRows.first; row < aRows.end; ++row) {
        const Range bRows = overlapped(row * a.height - dy, (row + 1) * a.height - dy, b.height, b.rows);
        for (int column = aColumns.first; column < aColumns.end; ++column) {
            if (!solidA(column, row)) continue;
            const Range bColumns =
                overlapped(column * a.width - dx, (column + 1) * a.width - dx, b.width, b.columns);
            for (int r = bRows.first; r < bRows.end; ++r)
                for (int c = bColumns.first; c < bColumns.end; ++c)
                    if (solidB(c, r)) return true;
        }
    }
    return false;
}

} // namespace quarrow::masks::cells
