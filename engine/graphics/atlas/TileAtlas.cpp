/*
 * Cuts a texture into a grid of equal tiles, numbered row by row, and hands them out by index.
 * prepare creates the regions once, and getRegion reads them; with 3 columns, index 5 is row 1,
 * column 2.
 */
#include "engine/graphics/atlas/TileAtlas.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quarrow {

TileAtlas::TileAtlas(std::shared_ptr<AtlasData> source) : Atlas(std::move(source)) {}

std::shared_ptr<AtlasRegion> TileAtlas::getRegion(int index) const {
    // The upper bound is checked first, so a negative index returns null instead of throwing.
    if (index >= regionCount())
        throw std::out_of_range("Atlas doesn't have a region number \"" + std::to_string(index) + "\"");
    if (index < 0) return nullptr;
    return _regions[static_cast<std::size_t>(index)];
}

void TileAtlas::prepare(int tileWidth, int tileHeight, int tileMarginWidth, int tileMarginHeight) {
    // A second call keeps the existing grid and ignores its arguments.
    if (!_regions.empty()) return;
    // A cell of no size would give an endless grid.
    if (tileWidth <= 0 || tileHeight <= 0) throw std::invalid_argument("Tile width and height must be above 0.");
    int columns = toInt(std::floor(static_cast<double>(_data->width) / tileWidth));
    int rows = toInt(std::floor(static_cast<double>(_data->height) / tileHeight));
    platform::Rectangle& rect = QRW::rect;
    rect.width = tileWidth;
    rect.height = tileHeight;
    QRW::point.x = QRW::point.y = 0;
    _regions.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        rect.y = static_cast<double>(r) * (tileHeight + static_cast<double>(tileMarginHeight));
        for (int c = 0; c < columns; ++c) {
            // Tiles step by size plus margin: a 100-wide texture with 32-wide tiles and margin 2
            // gives 3 columns, at x 0, 34 and 68.
            rect.x = static_cast<double>(c) * (tileWidth + static_cast<double>(tileMarginWidth));
            _regions.push_back(_data->createRegion(rect));
        }
    }
}

} // namespace quarrow
