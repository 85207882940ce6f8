// A collision mask of equal rectangular tiles, each solid or empty: a level's walls, for example. Its
// hitbox rectangle covers the whole grid, so while attached the parent's origin and size span it. Tiles
// are set one by one, by rectangle, from text or from a two-dimensional array; circles and polygons test
// themselves against its tiles through getTileXY, columns, rows and the tile size.
#pragma once

#include "engine/masks/Hitbox.h"
#include "platform/Geom.h"

#include <memory>
#include <string>
#include <vector>

namespace quarrow::masks {

class Pixelmask;
namespace cells {
struct Lattice;
}

class Grid : public Hitbox {
public:
    /// The class name of a tile grid.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Grid";
    /// The message for a grid or tile size that is not positive.
    static constexpr const char* ILLEGAL_SIZE = "Illegal Grid, sizes cannot be 0.";

    /// A width × height grid (in pixels) of tileWidth × tileHeight tiles, all empty, at offset (x, y) from
    /// its parent; throws for a size that is not positive. A partial last column or row has no tiles.
    Grid(int width, int height, int tileWidth, int tileHeight, int x = 0, int y = 0);

    /// When set, setTile, clearTile, getTile, setRect and clearRect take pixel positions instead of
    /// columns and rows.
    bool usePositions = false;
    /// Number of tile columns.
    int columns = 0;
    /// Number of tile rows.
    int rows = 0;
    /// The tiles, row first; a row holds only the columns written so far, the rest read as empty.
    std::vector<std::vector<bool>> data;

    /// This grid's solid tiles under the box of the other mask's parent, strictly.
    bool collideMask(Mask& other) override;
    /// This grid's solid tiles under the other hitbox's rectangle, strictly.
    bool collideHitbox(Hitbox& other) override;
    /// Whether a solid tile of this grid and a solid tile of other overlap by some area; touching is not
    /// enough.
    virtual bool collideGrid(Grid& other);
    /// Always false, with a trace: pixel masks are not tested against grids.
    virtual bool collidePixelmask(Pixelmask& other);
    /// Outlines the solid tiles on screen, with blue lines where a solid tile meets an empty one.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Sets the tile at column, row (pixel positions with usePositions); ignored outside the grid.
    virtual void setTile(int column = 0, int row = 0, bool solid = true);
    /// Sets the tile at column, row by index, whatever usePositions says; ignored outside the grid.
    virtual void setTileXY(int column = 0, int row = 0, bool solid = true);
    /// Empties the tile at column, row (pixel positions with usePositions).
    virtual void clearTile(int column = 0, int row = 0);
    /// Whether column, row (indices) lie inside the grid.
    virtual bool checkTile(int column, int row) const;
    /// The tile at column, row (pixel positions with usePositions); false outside the grid.
    virtual bool getTile(int column = 0, int row = 0) const;
    /// The tile at column, row by index; false outside the grid.
    virtual bool getTileXY(int column = 0, int row = 0) const;
    /// Sets every tile of the width × height rectangle at x, y (pixels with usePositions); tiles outside the
    /// grid are ignored.
    virtual void setRect(int x = 0, int y = 0, int width = 1, int height = 1, bool solid = true);
    /// Empties every tile of the rectangle, as setRect.
    virtual void clearRect(int x = 0, int y = 0, int width = 1, int height = 1);
    /// Reads tiles from text: rows split at rowSep, cells at columnSep; a cell reading as a positive integer
    /// is solid, any other non-empty cell empty; empty rows and cells leave their tiles as they are.
    virtual void loadFromString(const std::string& text, const std::string& columnSep = ",",
                                const std::string& rowSep = "\n");
    /// Reads tiles from rows of numbers: positive is solid; the first row gives the number of columns read,
    /// and a shorter row reads its missing cells as 0.
    virtual void loadFrom2DArray(const std::vector<std::vector<int>>& array);
    /// The tiles as text: rows lines of columns cells, solid or empty, separated (none after the last).
    virtual std::string saveToString(const std::string& columnSep = ",", const std::string& rowSep = "\n",
                                     const std::string& solid = "true",
                                     const std::string& empty = "false") const;
    /// A new grid of the same size, tile size, offset and tiles; usePositions is not copied.
    virtual std::shared_ptr<Grid> clone() const;
    /// Tile width in whole pixels.
    virtual int get_tileWidth() const;
    /// Tile height in whole pixels.
    virtual int get_tileHeight() const;
    /// Writes axis into point as it is when axis.y > axis.x, else with its components swapped.
    virtual void squareProjection(const platform::Point& axis, platform::Point& point) const;

private:
    /// Whether a solid tile lies under the box (left, top, width, height) given relative to the grid's
    /// top-left corner.
    bool solidUnder(double left, double top, double width, double height) const;
    /// The tiles as cells laid from the grid's frame.
    cells::Lattice lattice() const;

    platform::Rectangle _tile; ///< (0, 0, tile width, tile height)
};

} // namespace quarrow::masks
