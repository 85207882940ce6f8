// What the mask tests share: the error a shape refuses with, the box a mask writes into the entity that
// carries it, a grid's cells, and the turned square that the polygon tests collide with.
#pragma once

#include "engine/Entity.h"
#include "engine/masks/Polygon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace masktest {

/// make throws a runtime_error whose message is exactly message.
inline void expectError(const std::function<void()>& make, const char* message) {
    try {
        make();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

/// Each of the sizes (width, height, tile width, tile height) makes a grid of GridType refuse to be built.
template <typename GridType, std::size_t N> void expectSizesRefused(const int (&sizes)[N][4]) {
    for (const auto& s : sizes) {
        SCOPED_TRACE(::testing::Message()
                     << "sizes " << s[0] << ", " << s[1] << ", " << s[2] << ", " << s[3]);
        expectError([&] { GridType bad(s[0], s[1], s[2], s[3]); }, "Illegal Grid, sizes cannot be 0.");
    }
}

/// The entity's box, as its mask wrote it: origin (originX, originY) and size width × height.
inline ::testing::AssertionResult hasBox(const quarrow::Entity& e, int originX, int originY, int width,
                                         int height) {
    if (e.originX == originX && e.originY == originY && e.width == width && e.height == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "origin (" << e.originX << ", " << e.originY << ") size " << e.width << " x " << e.height
           << ", expected origin (" << originX << ", " << originY << ") size " << width << " x " << height;
}

/// A grid's cells: columns × rows of tileWidth × tileHeight.
template <typename GridType>
::testing::AssertionResult hasCells(const GridType& grid, int columns, int rows, int tileWidth,
                                    int tileHeight) {
    if (grid.columns == columns && grid.rows == rows && grid.get_tileWidth() == tileWidth &&
        grid.get_tileHeight() == tileHeight)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << grid.columns << " x " << grid.rows << " cells of " << grid.get_tileWidth() << " x "
           << grid.get_tileHeight() << ", expected " << columns << " x " << rows << " of " << tileWidth
           << " x " << tileHeight;
}

/// The square of side 10√2 turned by 45 degrees, its corners on whole numbers, centred at (10, 10) of its
/// frame.
inline std::shared_ptr<quarrow::masks::Polygon> diamond() {
    return std::make_shared<quarrow::masks::Polygon>(
        std::vector<platform::Point>{{0, 10}, {10, 0}, {20, 10}, {10, 20}});
}

} // namespace masktest
