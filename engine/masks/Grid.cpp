#include "engine/masks/Grid.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Cells.h"
#include "engine/masks/Pixelmask.h"
#include "engine/utils/MathUtil.h"
#include "platform/Graphics.h"
#include "platform/Lib.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace quarrow::masks {

namespace {

// The pieces of text between separators, empty ones included; an empty separator cuts every character.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> pieces;
    if (sep.empty()) {
        for (char c : text)
            pieces.emplace_back(1, c);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Whether the cell reads as an integer above 0: "0x" and hexadecimal digits, or else optional white
// space and sign before decimal digits; whatever follows the number is ignored, and no number reads as 0.
// Only the sign matters here, so the number itself is never built and cannot overflow.
bool readsPositive(const std::string& cell) {
    std::size_t i = 0;
    if (cell.size() >= 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X')) {
        for (i = 2; i < cell.size() && std::isxdigit(static_cast<unsigned char>(cell[i])); ++i)
            if (cell[i] != '0') return true;
        return false;
    }
    while (i < cell.size() && std::isspace(static_cast<unsigned char>(cell[i])))
        ++i;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
    for (; i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])); ++i)
        if (cell[i] != '0') return !negative;
    return false;
}

} // namespace

Grid::Grid(int width, int height, int tileWidth, int tileHeight, int x, int y)
    : Hitbox(CLASS_NAME, width, height, x, y) {
    std::tie(columns, rows, _tile) = cells::tiling(width, height, tileWidth, tileHeight, ILLEGAL_SIZE);
    // The entries for plain masks and hitboxes made by the base classes already reach this class's tests.
    addCheck<&Grid::collidePixelmask>();
    addCheck<&Grid::collideGrid>();
    data.resize(static_cast<std::size_t>(rows));
}

// ---- Tiles ----

bool Grid::checkTile(int column, int row) const {
    return column >= 0 && column < columns && row >= 0 && row < rows;
}

void Grid::setTileXY(int column, int row, bool solid) {
    if (!checkTile(column, row)) return;
    std::vector<bool>& line = data[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= line.size()) {
        if (!solid) return; // an unwritten tile already reads as empty
        line.resize(static_cast<std::size_t>(column) + 1, false);
    }
    line[static_cast<std::size_t>(column)] = solid;
}

bool Grid::getTileXY(int column, int row) const {
    if (!checkTile(column, row)) return false;
    const std::vector<bool>& line = data[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < line.size() && line[static_cast<std::size_t>(column)];
}

void Grid::setTile(int column, int row, bool solid) {
    if (usePositions) {
        column = toInt(column / _tile.width);
        row = toInt(row / _tile.height);
    }
    setTileXY(column, row, solid);
}

void Grid::clearTile(int column, int row) {
    setTile(column, row, false);
}

bool Grid::getTile(int column, int row) const {
    if (usePositions) {
        column = toInt(column / _tile.width);
        row = toInt(row / _tile.height);
    }
    return getTileXY(column, row);
}

void Grid::setRect(int x, int y, int width, int height, bool solid) {
    if (usePositions) {
        x = toInt(x / _tile.width);
        y = toInt(y / _tile.height);
        width = toInt(width / _tile.width);
        height = toInt(height / _tile.height);
    }
    // Only the part inside the grid can change, so the walk is cut to it.
    const cells::Block block = cells::inside(x, y, width, height, columns, rows);
    for (int row = block.rows.first; row < block.rows.end; ++row)
        for (int column = block.columns.first; column < block.columns.end; ++column)
            setTileXY(column, row, solid);
}

void Grid::clearRect(int x, int y, int width, int height) {
    setRect(x, y, width, height, false);
}

void Grid::loadFromString(const std::string& text, const std::string& columnSep, const std::string& rowSep) {
    std::vector<std::string> lines = split(text, rowSep);
    for (std::size_t y = 0; y < lines.size(); ++y) {
        if (lines[y].empty()) continue;
        std::vector<std::string> cells = split(lines[y], columnSep);
        for (std::size_t x = 0; x < cells.size(); ++x) {
            if (cells[x].empty()) continue;
            setTileXY(toInt(double(x)), toInt(double(y)), readsPositive(cells[x]));
        }
    }
}

void Grid::loadFrom2DArray(const std::vector<std::vector<int>>& array) {
    // An empty array has no first row to take the width from, and sets nothing.
    if (array.empty()) return;
    const std::size_t width = array[0].size();
    for (std::size_t y = 0; y < array.size(); ++y)
        for (std::size_t x = 0; x < width; ++x) {
            int value = x < array[y].size() ? array[y][x] : 0;
            setTileXY(toInt(double(x)), toInt(double(y)), value > 0);
        }
}

std::string Grid::saveToString(const std::string& columnSep, const std::string& rowSep,
                               const std::string& solid, const std::string& empty) const {
    std::string out;
    for (int y = 0; y < rows; ++y) {
        if (y > 0) out += rowSep;
        for (int x = 0; x < columns; ++x) {
            if (x > 0) out += columnSep;
            out += getTileXY(x, y) ? solid : empty;
        }
    }
    return out;
}

std::shared_ptr<Grid> Grid::clone() const {
    auto copy = std::make_shared<Grid>(_width, _height, get_tileWidth(), get_tileHeight(), _x, _y);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            copy->setTileXY(x, y, getTileXY(x, y));
    return copy;
}

int Grid::get_tileWidth() const {
    return toInt(_tile.width);
}

int Grid::get_tileHeight() const {
    return toInt(_tile.height);
}

void Grid::squareProjection(const platform::Point& axis, platform::Point& point) const {
    if (axis.y > axis.x) {
        point.x = axis.x;
        point.y = axis.y;
    } else {
        point.x = axis.y;
        point.y = axis.x;
    }
}

// ---- Collision ----

bool Grid::solidUnder(double left, double top, double width, double height) const {
    const cells::Range columnRange = cells::overlapped(left, left + width, _tile.width, columns);
    const cells::Range rowRange = cells::overlapped(top, top + height, _tile.height, rows);
    for (int row = rowRange.first; row < rowRange.end; ++row)
        for (int column = columnRange.first; column < columnRange.end; ++column)
            if (getTileXY(column, row)) return true;
    return false;
}

cells::Lattice Grid::lattice() const {
    return {_tile.width, _tile.height, columns, rows};
}

bool Grid::collideMask(Mask& other) {
    // The grid is placed by its own frame rather than by its parent's origin, which a mask list holding
    // the grid sets to the box of all its members.
    Box box = parentBox(other.get_parent());
    platform::Point f = frame();
    return solidUnder(box.left - f.x, box.top - f.y, box.width, box.height);
}

bool Grid::collideHitbox(Hitbox& other) {
    platform::Point o = parentPosition(other.get_parent());
    platform::Point f = frame();
    return solidUnder(o.x + other.get_x() - f.x, o.y + other.get_y() - f.y, other.get_width(),
                      other.get_height());
}

bool Grid::collideGrid(Grid& other) {
    // Tiles are areas, as the boxes tested against them are: two solid tiles meet when they overlap by
    // some area, which neither grid's position can make depend on which grid asks.
    const platform::Point a = frame();
    const platform::Point b = other.frame();
    return cells::solidOverlap(
        lattice(), [this](int column, int row) { return getTileXY(column, row); }, other.lattice(), b.x - a.x,
        b.y - a.y, [&other](int column, int row) { return other.getTileXY(column, row); });
}

bool Grid::collidePixelmask(Pixelmask&) {
    PLATFORM_TRACE(
        "Pixelmasks will not work in targets other than flash due to hittest not being implemented in "
        "OpenFL.");
    return false;
}

void Grid::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    const int tw = get_tileWidth(), th = get_tileHeight();
    const double cellWidth = tw * scaleX, cellHeight = th * scaleY;
    const platform::Point f = frame();
    const double X = f.x - QRW::camera->x, Y = f.y - QRW::camera->y;

    int startColumn = toInt(std::floor(-X / tw));
    int startRow = toInt(std::floor(-Y / th));
    int endColumn = startColumn + toInt(std::ceil(double(QRW::width) / tw)) + 1;
    int endRow = startRow + toInt(std::ceil(double(QRW::height) / th)) + 1;
    if (startColumn > columns || startRow > rows || endColumn < 0 || endRow < 0) return;
    startColumn = std::max(startColumn, 0);
    startRow = std::max(startRow, 0);
    endColumn = std::min(endColumn, columns);
    endRow = std::min(endRow, rows);

    for (int row = startRow; row < endRow; ++row)
        for (int column = startColumn; column < endColumn; ++column) {
            if (!getTileXY(column, row)) continue;
            const double px = (X + double(column) * tw) * scaleX;
            const double py = (Y + double(row) * th) * scaleY;
            graphics.lineStyle(1, 0xFFFFFF, 0.3);
            graphics.drawRect(px, py, cellWidth, cellHeight);
            // Blue where the solid part ends inside the grid; the grid's own border gets none.
            if (column < columns - 1 && !getTileXY(column + 1, row)) {
                graphics.lineStyle(1, 0x0000FF);
                graphics.moveTo(px + cellWidth, py);
                graphics.lineTo(px + cellWidth, py + cellHeight);
            }
            if (column > 0 && !getTileXY(column - 1, row)) {
                graphics.lineStyle(1, 0x0000FF);
                graphics.moveTo(px, py);
                graphics.lineTo(px, py + cellHeight);
            }
            if (row < rows - 1 && !getTileXY(column, row + 1)) {
                graphics.lineStyle(1, 0x0000FF);
                graphics.moveTo(px, py + cellHeight);
                graphics.lineTo(px + cellWidth, py + cellHeight);
            }
            if (row > 0 && !getTileXY(column, row - 1)) {
                graphics.lineStyle(1, 0x0000FF);
                graphics.moveTo(px, py);
                graphics.lineTo(px + cellWidth, py);
            }
        }
}

} // namespace quarrow::masks
