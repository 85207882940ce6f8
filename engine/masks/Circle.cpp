#include "engine/masks/Circle.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Cells.h"
#include "engine/masks/Grid.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Projection.h"
#include "engine/masks/SlopedGrid.h"
#include "engine/utils/MathUtil.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace quarrow::masks {

namespace {

// Calls hit(column, row, left, top) for each tile of a grid at origin that the circle's bounding square
// meets, row by row, until one answers true. A tile that the square only touches is included, since a
// circle touching a rectangle collides with it.
template <class Hit>
bool anyTileTouched(platform::Point origin, int tw, int th, int columns, int rows, platform::Point center,
                    int radius, Hit&& hit) {
    const double dx = center.x - origin.x, dy = center.y - origin.y;
    const cells::Range columnRange = cells::touched(dx - radius, dx + radius, tw, columns);
    const cells::Range rowRange = cells::touched(dy - radius, dy + radius, th, rows);
    for (int row = rowRange.first; row < rowRange.end; ++row)
        for (int column = columnRange.first; column < columnRange.end; ++column)
            if (hit(column, row, origin.x + double(column) * tw, origin.y + double(row) * th)) return true;
    return false;
}

// Whether a circle centred at c with the squared radius lies on or reaches the solid side of a slope
// tile whose top-left corner is (mx, my); false for a tile that is not a slope.
bool reachesSolidSide(const SlopedGrid::Tile& tile, double mx, double my, int tw, platform::Point c,
                      double squaredRadius) {
    if (tile.type != TileType::AboveSlope && tile.type != TileType::BelowSlope) return false;
    // The slope line across the tile. Its run is the tile's width, whatever the slope, so a slope of 0 is
    // a flat line at the tile's yOffset rather than a line that no comparison can place.
    const double x1 = mx, y1 = my + tile.yOffset;
    const double rise = tile.slope * tw;
    const double run = tw;
    const bool below = run * (c.y - y1) > rise * (c.x - x1);
    if (tile.type == TileType::AboveSlope && !below) return true;
    if (tile.type == TileType::BelowSlope && below) return true;
    // The centre is on the open side: the circle collides when it reaches the line segment.
    const double ex = x1 - c.x, ey = y1 - c.y;
    const double a = run * run + rise * rise;
    const double b = 2 * (rise * ey + run * ex);
    const double cc = ex * ex + ey * ey - squaredRadius;
    const double discriminant = b * b - 4 * a * cc;
    if (discriminant < 0) return false;
    const double root = std::sqrt(discriminant);
    const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
    return (t1 >= 0 && t1 <= 1) || (t2 >= 0 && t2 <= 1) || (t1 < 0 && t2 > 1);
}

} // namespace

Circle::Circle(int radius, int x, int y) : Hitbox(CLASS_NAME, 1, 1, 0, 0) {
    set_radius(radius);
    _x = x + radius;
    _y = y + radius;
    // The entries for plain masks and hitboxes made by the base classes already reach this class's tests.
    addCheck<&Circle::collideCircle>();
    addCheck<&Circle::collideGrid>();
    addCheck<&Circle::collideSlopedGrid>();
}

platform::Point Circle::center() const {
    return frame();
}

int Circle::set_radius(int value) {
    if (value == _radius) return _radius;
    _radius = value;
    _squaredRadius = static_cast<std::int64_t>(value) * value;
    // The bounding square goes through the hitbox setters like any size change; the update after them
    // sees the width and the height both new.
    const int side = toInt(2.0 * value);
    set_width(side);
    set_height(side);
    changed();
    return _radius;
}

void Circle::update() {
    if (Entity* parent = get_parent()) {
        parent->originX = toInt(double(_radius) - _x);
        parent->originY = toInt(double(_radius) - _y);
        parent->width = parent->height = toInt(2.0 * _radius);
    }
    if (list) list->update();
}

void Circle::project(const platform::Point&, Projection& projection) const {
    projection.min = -_radius;
    projection.max = _radius;
}

bool Circle::collideGridTile(double tileCenterX, double tileCenterY, double halfTileWidth,
                             double halfTileHeight, double centerX, double centerY) const {
    const double r = _radius;
    const double dx = std::abs(centerX - tileCenterX);
    if (dx > halfTileWidth + r) return false;
    const double dy = std::abs(centerY - tileCenterY);
    if (dy > halfTileHeight + r) return false;
    if (dx <= halfTileWidth || dy <= halfTileHeight) return true;
    const double cx = dx - halfTileWidth, cy = dy - halfTileHeight;
    return cx * cx + cy * cy <= double(_squaredRadius);
}

bool Circle::collideMask(Mask& other) {
    const Box box = parentBox(other.get_parent());
    const platform::Point c = center();
    return collideGridTile(box.left + box.width * 0.5, box.top + box.height * 0.5, box.width * 0.5,
                           box.height * 0.5, c.x, c.y);
}

bool Circle::collideHitbox(Hitbox& other) {
    const platform::Point p = parentPosition(other.get_parent());
    const double left = p.x + other.get_x(), top = p.y + other.get_y();
    const double w = other.get_width(), h = other.get_height();
    const platform::Point c = center();
    return collideGridTile(left + w * 0.5, top + h * 0.5, w * 0.5, h * 0.5, c.x, c.y);
}

bool Circle::collideCircle(Circle& other) {
    const platform::Point a = center();
    const platform::Point b = other.center();
    const double dx = a.x - b.x, dy = a.y - b.y;
    const double reach = double(_radius) + other._radius;
    return dx * dx + dy * dy < reach * reach;
}

platform::Point Circle::gridOrigin(const Hitbox& grid) {
    const platform::Point p = parentPosition(grid.get_parent());
    return {p.x + grid.get_x(), p.y + grid.get_y()};
}

bool Circle::collideGrid(Grid& grid) {
    const int tw = grid.get_tileWidth(), th = grid.get_tileHeight();
    const platform::Point c = center();
    return anyTileTouched(gridOrigin(grid), tw, th, grid.columns, grid.rows, c, _radius,
                          [&](int column, int row, double left, double top) {
                              return grid.getTileXY(column, row) &&
                                     collideGridTile(left + tw * 0.5, top + th * 0.5, tw * 0.5, th * 0.5, c.x,
                                                     c.y);
                          });
}

bool Circle::collideSlopedGrid(SlopedGrid& grid) {
    const int tw = grid.get_tileWidth(), th = grid.get_tileHeight();
    const platform::Point c = center();
    return anyTileTouched(gridOrigin(grid), tw, th, grid.columns, grid.rows, c, _radius,
                          [&](int column, int row, double mx, double my) {
                              const SlopedGrid::Tile& tile = grid.getTileXY(column, row);
                              if (tile.type == TileType::Solid)
                                  return collideGridTile(mx + tw * 0.5, my + th * 0.5, tw * 0.5, th * 0.5,
                                                         c.x, c.y);
                              return reachesSolidSide(tile, mx, my, tw, c, double(_squaredRadius));
                          });
}

void Circle::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    const platform::Point c = center();
    graphics.drawCircle((c.x - QRW::camera->x) * scaleX, (c.y - QRW::camera->y) * scaleY, scaleX * _radius);
}

} // namespace quarrow::masks
