/*
 * Keeps a row-first table of cell records and answers collision queries against it. The
 * constructor derives the column and row counts from the pixel size through cells::tiling and
 * fills every cell with the shared empty record. setTile and setRect store records built by
 * record, which expands the corner shorthands, and reads outside the grid return the shared empty
 * record. The point and box tests find the cells under the query, count Solid as a hit and pass
 * slope cells, with their world top-left corner, to collidePointInSlope. collideMask and
 * collideHitbox place the grid at the point frame() gives and send the other side's world
 * rectangle to collideBox.
 */
#include "engine/masks/SlopedGrid.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Cells.h"
#include "engine/utils/MathUtil.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quarrow::masks {

// Reads outside the grid return a reference to this record, not to a cell of data.
const SlopedGrid::Tile SlopedGrid::_emptyTile{};

SlopedGrid::SlopedGrid(int width, int height, int tileWidth, int tileHeight, int x, int y)
    : Hitbox(CLASS_NAME, width, height, x, y) {
    // ILLEGAL_SIZE is passed as the message for a grid or tile size that is not positive.
    std::tie(columns, rows, _tile) = cells::tiling(width, height, tileWidth, tileHeight, ILLEGAL_SIZE);
    // The entries for plain masks and hitboxes made by the base classes already reach this class's tests.
    data.assign(static_cast<std::size_t>(rows),
                std::vector<Tile>(static_cast<std::size_t>(columns), _emptyTile));
}

// ---- Cells ----

SlopedGrid::Tile SlopedGrid::record(TileType type, double slope, double yOffset) const {
    // The corner shorthands ignore slope and yOffset, and their ±1 lines are the cell's diagonal
    // only when tiles are square.
    switch (type) {
    case TileType::TopLeft:
        // The line falls from the left edge's bottom (y = height − x), and the part above it is
        // solid.
        return {TileType::AboveSlope, -1, _tile.height};
    case TileType::TopRight:
        // The line y = x runs from the top-left corner, and the part above it (the upper right) is
        // solid.
        return {TileType::AboveSlope, 1, 0};
    case TileType::BottomLeft:
        // The line y = x with the part below it solid gives the lower left half.
        return {TileType::BelowSlope, 1, 0};
    case TileType::BottomRight:
        // The line y = height − x with the part below it solid gives the lower right half.
        return {TileType::BelowSlope, -1, _tile.height};
    default:
        // yOffset is turned from tile heights into pixels, so 0.5 on 16-pixel tiles gives 8. Empty
        // and Solid also land here, with their slope unused.
        return {type, slope, yOffset * _tile.height};
    }
}

bool SlopedGrid::checkTile(int column, int row) const {
    return column >= 0 && column < columns && row >= 0 && row < rows;
}

const SlopedGrid::Tile& SlopedGrid::getTileXY(int column, int row) const {
    if (!checkTile(column, row)) return _emptyTile;
    return data[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// With usePositions, the pixel arguments are divided by the tile size and converted with toInt
// before the bounds check.
void SlopedGrid::setTile(int column, int row, TileType type, double slope, double yOffset) {
    if (usePositions) {
        column = toInt(column / _tile.width);
        row = toInt(row / _tile.height);
    }
    // A cell outside the grid is ignored without an error.
    if (!checkTile(column, row)) return;
    data[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = record(type, slope, yOffset);
}

void SlopedGrid::clearTile(int column, int row) {
    // Going through setTile applies usePositions and stores the empty record with slope 0 and
    // yOffset 0.
    setTile(column, row, TileType::Empty);
}

const SlopedGrid::Tile& SlopedGrid::getTile(int column, int row) const {
    if (usePositions) {
        column = toInt(column / _tile.width);
        row = toInt(row / _tile.height);
    }
    return getTileXY(column, row);
}

void SlopedGrid::setRect(int column, int row, int width, int height, TileType type, double slope,
                         double yOffset) {
    if (usePositions) {
        column = toInt(column / _tile.width);
        row = toInt(row / _tile.height);
        width = toInt(width / _tile.width);
        height = toInt(height / _tile.height);
    }
    // The record is built once and then copied into each covered cell.
    const Tile tile = record(type, slope, yOffset);
    // Only the part inside the grid can change.
    const cells::Block block = cells::inside(column, row, width, height, columns, rows);
    for (int r = block.rows.first; r < block.rows.end; ++r)
        for (int c = block.columns.first; c < block.columns.end; ++c)
            data[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = tile;
}

void SlopedGrid::clearRect(int column, int row, int width, int height) {
    setRect(column, row, width, height, TileType::Empty);
}

int SlopedGrid::get_tileWidth() const {
    return toInt(_tile.width);
}

int SlopedGrid::get_tileHeight() const {
    return toInt(_tile.height);
}

// ---- Collision ----

bool SlopedGrid::collidePointInSlope(double x1, double y1, double px, double py, const Tile& tile) const {
    const double tw = _tile.width;
    // ly is the world y where the cell's line meets the cell's left edge.
    const double ly = y1 + tile.yOffset;
    // The line runs across the cell's width whatever its slope, so a slope of 0 is a flat line at the
    // cell's yOffset: solid above it for AboveSlope, below it for BelowSlope.
    const bool below = tw * (py - ly) > tile.slope * tw * (px - x1);
    if (tile.type == TileType::AboveSlope) return !below;
    if (tile.type == TileType::BelowSlope) return below;
    // Solid and Empty cells give false here, so callers must handle Solid themselves.
    return false;
}

bool SlopedGrid::collidePoint(double x, double y) const {
    const platform::Point g = frame();
    // Floor, not truncation: a point left of or above the grid lies outside it, however near.
    const double column = std::floor((x - g.x) / _tile.width);
    const double row = std::floor((y - g.y) / _tile.height);
    // The range is tested on the doubles before the int casts, so points far outside never reach a
    // cast that cannot hold them.
    if (!(column >= 0 && column < columns && row >= 0 && row < rows)) return false;
    const Tile& tile = getTileXY(static_cast<int>(column), static_cast<int>(row));
    switch (tile.type) {
    case TileType::Solid:
        return true;
    case TileType::AboveSlope:
    case TileType::BelowSlope:
        // The cell's corner is rebuilt from the floored indices. For example, x 40 with the grid
        // at x 5 and 16-pixel tiles gives column 2 and corner x 37.
        return collidePointInSlope(g.x + column * _tile.width, g.y + row * _tile.height, x, y, tile);
    default:
        return false;
    }
}

bool SlopedGrid::collideBox(double x, double y, double width, double height, double gridX,
                            double gridY) const {
    const double tw = _tile.width, th = _tile.height;
    // Only the columns and rows that the box overlaps are scanned, and the scan returns at the
    // first hit.
    const cells::Range columnRange = cells::overlapped(x - gridX, x - gridX + width, tw, columns);
    const cells::Range rowRange = cells::overlapped(y - gridY, y - gridY + height, th, rows);
    for (int r = rowRange.first; r < rowRange.end; ++r)
        for (int c = columnRange.first; c < columnRange.end; ++c) {
            const double tileX = gridX + c * tw, tileY = gridY + r * th;
            const Tile& tile = getTileXY(c, r);
            double px, py;
            switch (tile.type) {
            case TileType::Solid:
                return true;
            case TileType::AboveSlope:
                // The box's corner reaching furthest into the solid side decides.
                px = tile.slope > 0 ? x + width : x;
                py = y;
                break;
            case TileType::BelowSlope:
                px = tile.slope < 0 ? x + width : x;
                py = y + height;
                break;
            default:
                // Empty cells, and any other type, are skipped.
                continue;
            }
            // Clamping moves the chosen corner into the cell. For example, in a TopRight cell at
            // the origin, a top-right corner at (10, 12) has 12 > 1 × 10, so it lies below the
            // line and the cell does not hit.
            px = math::clamp(px, tileX, tileX + toInt(tw));
            py = math::clamp(py, tileY, tileY + toInt(th));
            if (collidePointInSlope(tileX, tileY, px, py, tile)) return true;
        }
    return false;
}

bool SlopedGrid::collideMask(Mask& other) {
    // The grid is placed by its own frame rather than by its parent's origin, which a mask list holding
    // the grid sets to the box of all its members.
    const Box box = parentBox(other.get_parent());
    const platform::Point g = frame();
    return collideBox(box.left, box.top, box.width, box.height, g.x, g.y);
}

bool SlopedGrid::collideHitbox(Hitbox& other) {
    // The other hitbox's offset is added to its parent's position to give its world rectangle.
    const platform::Point p = parentPosition(other.get_parent());
    const platform::Point g = frame();
    return collideBox(p.x + other.get_x(), p.y + other.get_y(), other.get_width(), other.get_height(), g.x,
                      g.y);
}

void SlopedGrid::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    const int tw = get_tileWidth(), th = get_tileHeight();
    const platform::Point g = frame();
    const double offX = g.x - QRW::camera->x, offY = g.y - QRW::camera->y;

    // The visible range starts at the floor of the negative screen offset and spans the screen in
    // tiles plus one for a partly shown cell. For example, offX −40 with 16-pixel tiles and a
    // width of 320 gives columns 2 up to 23 before clipping.
    int firstColumn = toInt(std::floor(-offX / tw));
    int firstRow = toInt(std::floor(-offY / th));
    int endColumn = toInt(std::ceil(double(QRW::width) / tw)) + firstColumn + 1;
    int endRow = toInt(std::ceil(double(QRW::height) / th)) + firstRow + 1;
    // Nothing is drawn when the view lies wholly outside the grid.
    if (firstColumn >= columns || firstRow >= rows || endColumn <= 0 || endRow <= 0) return;
    firstColumn = std::max(firstColumn, 0);
    firstRow = std::max(firstRow, 0);
    endColumn = std::min(endColumn, columns);
    endRow = std::min(endRow, rows);

    auto line = [&](double x0, double y0, double x1, double y1) {
        // The style is reset on each call because the solid-cell outlines switch it to translucent
        // white.
        graphics.lineStyle(1, 0xFF);
        graphics.moveTo(x0 * scaleX, y0 * scaleY);
        graphics.lineTo(x1 * scaleX, y1 * scaleY);
    };
    // Cells outside the grid do not count as empty, so no edge is drawn along the grid's border.
    auto empty = [&](int c, int r) { return checkTile(c, r) && getTileXY(c, r).type == TileType::Empty; };

    for (int r = firstRow; r < endRow; ++r)
        for (int c = firstColumn; c < endColumn; ++c) {
            const Tile& tile = getTileXY(c, r);
            const double left = double(c) * tw + offX, top = double(r) * th + offY;
            const double right = left + tw, bottom = top + th;
            // A solid cell gets a faint outline, plus a stronger edge on each side that faces an
            // empty cell.
            if (tile.type == TileType::Solid) {
                graphics.lineStyle(1, 0xFFFFFF, 0.3);
                graphics.drawRect(left * scaleX, top * scaleY, tw * scaleX, th * scaleY);
                if (empty(c + 1, r)) line(right, top, right, bottom);
                if (empty(c - 1, r)) line(left, top, left, bottom);
                if (empty(c, r + 1)) line(left, bottom, right, bottom);
                if (empty(c, r - 1)) line(left, top, right, top);
            } else if (tile.type == TileType::AboveSlope || tile.type == TileType::BelowSlope) {
                // The part of the slope line that lies within the cell: x from 0 to the tile width, y
                // (relative to the cell's top) from 0 to the tile height.
                double from = 0, to = tw;
                if (tile.slope == 0) {
                    // A flat line is drawn only when it lies within the cell's height.
                    if (tile.yOffset < 0 || tile.yOffset > th) continue;
                } else {
                    // These are the x values where the line meets the cell's top and bottom; min
                    // and max order them for negative slopes. For example, slope 2, yOffset 0 and
                    // height 16 give x from 0 to 8.
                    double atTop = -tile.yOffset / tile.slope;
                    double atBottom = (th - tile.yOffset) / tile.slope;
                    from = std::max(from, std::min(atTop, atBottom));
                    to = std::min(to, std::max(atTop, atBottom));
                    // Written as a negation so that a NaN bound also skips the cell.
                    if (!(from <= to)) continue;
                }
                line(left + from, top + tile.yOffset + tile.slope * from, left + to,
                     top + tile.yOffset + tile.slope * to);
            }
        }
}

} // namespace quarrow::masks
