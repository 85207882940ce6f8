// A collision mask of equal rectangular cells, each empty, solid, or half solid: split by a straight line
// of a given slope and solid above or below it (ramps and roofs of a level). It answers point and box
// tests and collides with plain masks and hitboxes; circles test it from their side by reading its cell
// records.
#pragma once

#include "engine/masks/Hitbox.h"
#include "platform/Geom.h"

#include <vector>

namespace quarrow::masks {

/// The kinds of cell of a sloped grid. Only the first four are stored; setTile turns the four corner
/// shorthands into slope records.
enum class TileType {
    Empty,       ///< nothing solid
    Solid,       ///< the whole cell
    AboveSlope,  ///< solid on and above the cell's slope line
    BelowSlope,  ///< solid strictly below the cell's slope line
    TopLeft,     ///< shorthand: the upper left half
    TopRight,    ///< shorthand: the upper right half
    BottomLeft,  ///< shorthand: the lower left half
    BottomRight, ///< shorthand: the lower right half
};

class SlopedGrid : public Hitbox {
public:
    /// The class name of a sloped tile grid.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.SlopedGrid";
    /// The message for a grid or tile size that is not positive.
    static constexpr const char* ILLEGAL_SIZE = "Illegal Grid, sizes cannot be 0.";

    /// One cell: its kind and, for a slope, the line's change of y per unit of x (y down) and where it meets
    /// the cell's left edge, in pixels down from the cell's top.
    struct Tile {
        TileType type = TileType::Empty; ///< the kind of cell
        double slope = 0;                ///< rise of the line per unit of x
        double yOffset = 0;              ///< the line's height at the cell's left edge, below its top
    };

    /// A width × height grid (in pixels) of tileWidth × tileHeight cells, all empty, at offset (x, y) from
    /// its parent; throws for a size that is not positive.
    SlopedGrid(int width, int height, int tileWidth, int tileHeight, int x = 0, int y = 0);

    /// When set, setTile, clearTile, getTile, setRect and clearRect take pixel positions instead of
    /// columns and rows.
    bool usePositions = false;
    /// Number of cell columns.
    int columns = 0;
    /// Number of cell rows.
    int rows = 0;
    /// The cells, row first: the cell at column c, row r is data[r][c].
    std::vector<std::vector<Tile>> data;

    /// The solid parts under the box of the other mask's parent.
    bool collideMask(Mask& other) override;
    /// The solid parts under the other hitbox's rectangle.
    bool collideHitbox(Hitbox& other) override;
    /// Outlines the solid cells on screen and draws the slope lines.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Whether the world point (x, y) lies in a solid part of the grid.
    virtual bool collidePoint(double x, double y) const;
    /// Whether the world point (px, py) lies in the solid part of the slope cell tile whose top-left corner
    /// is (x1, y1).
    virtual bool collidePointInSlope(double x1, double y1, double px, double py, const Tile& tile) const;
    /// Stores a cell (pixel positions with usePositions); the corner shorthands become slope records and
    /// yOffset is given in tile heights. Ignored outside the grid.
    virtual void setTile(int column = 0, int row = 0, TileType type = TileType::Solid, double slope = 0,
                         double yOffset = 0);
    /// Stores an empty cell.
    virtual void clearTile(int column = 0, int row = 0);
    /// Whether column, row (indices) lie inside the grid.
    virtual bool checkTile(int column, int row) const;
    /// The cell at column, row (pixel positions with usePositions); the shared empty cell outside the grid.
    virtual const Tile& getTile(int column = 0, int row = 0) const;
    /// The cell at column, row by index, whatever usePositions says; the shared empty cell outside.
    virtual const Tile& getTileXY(int column, int row) const;
    /// Stores the cell record in every cell of the rectangle (pixel positions and sizes with usePositions).
    virtual void setRect(int column = 0, int row = 0, int width = 1, int height = 1,
                         TileType type = TileType::Solid, double slope = 0, double yOffset = 0);
    /// Empties every cell of the rectangle.
    virtual void clearRect(int column = 0, int row = 0, int width = 1, int height = 1);
    /// Cell width in whole pixels.
    virtual int get_tileWidth() const;
    /// Cell height in whole pixels.
    virtual int get_tileHeight() const;
    /// Whether a solid part lies under the world box (x, y, width, height) with the grid's top-left corner
    /// at (gridX, gridY).
    virtual bool collideBox(double x, double y, double width, double height, double gridX,
                            double gridY) const;

protected:
    /// The record every unset cell and every read outside the grid gives.
    static const Tile _emptyTile;

private:
    /// The record setTile stores for a type given with its slope and yOffset in tile heights.
    Tile record(TileType type, double slope, double yOffset) const;

    platform::Rectangle _tile; ///< (0, 0, tile width, tile height)
};

} // namespace quarrow::masks
