// Tile grids: size and its errors, tiles by index and by pixel position, rectangles, the text and array
// forms, copies, and the tests against boxes, hitboxes and other grids.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/Graphics.h"

#include <climits>
#include <stdexcept>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class GridTest : public CleanEngineState {};

// The tiles of a grid as rows of 0 and 1, for comparing whole grids at once.
std::vector<std::string> tiles(const Grid& grid) {
    // Reads rows top to bottom and columns left to right through getTileXY, which takes indices
    // whatever usePositions says. A grid is therefore compared the same way in either setting.
    std::vector<std::string> rows;
    for (int r = 0; r < grid.rows; ++r) {
        std::string row;
        for (int c = 0; c < grid.columns; ++c)
            row += grid.getTileXY(c, r) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

} // namespace

TEST_F(GridTest, AGridHasWholeTilesOnlyAndRefusesSizesThatAreNotPositive) {
    Grid grid(100, 50, 30, 20);
    // Only whole tiles count: 100 / 30 gives 3 columns and 50 / 20 gives 2 rows, and the
    // remainders are dropped.
    EXPECT_TRUE(hasCells(grid, 3, 2, 30, 20));
    EXPECT_EQ(tiles(grid), (Rows{"000", "000"}));

    // Each row replaces one value of a valid size with 0 or a negative number, and every one of
    // them must be refused.
    const int sizes[][4] = {{0, 50, 30, 20},
                            {100, 0, 30, 20},
                            {100, 50, 0, 20},
                            {100, 50, 30, 0},
                            // a negative tile size would make the grid-against-grid walk step backwards
                            {100, 50, -30, 20},
                            {-100, 50, 30, 20}};
    expectSizesRefused<Grid>(sizes);
}

TEST_F(GridTest, AttachingWritesTheWholeGridIntoTheParent) {
    Entity e(50, 60);
    e.set_mask(std::make_shared<Grid>(100, 50, 30, 20, -7, 8));
    // The parent receives the grid's full pixel size of 100 × 50, not the 3 × 30 by 2 × 20 its
    // whole tiles cover. The origin is the offset (−7, 8) negated.
    EXPECT_TRUE(hasBox(e, 7, -8, 100, 50));
}

TEST_F(GridTest, TilesOutsideTheGridAreIgnoredWhenWrittenAndEmptyWhenRead) {
    Grid grid(30, 20, 10, 10);
    // The grid is 3 × 2, so column 3, column −1 and row 2 each fall outside.
    grid.setTileXY(3, 0);
    grid.setTileXY(-1, 0);
    grid.setTileXY(0, 2);
    EXPECT_EQ(tiles(grid), (Rows{"000", "000"}));
    EXPECT_FALSE(grid.getTileXY(-1, 0));
    EXPECT_FALSE(grid.getTileXY(0, 2));
    // checkTile tells whether an index pair lies inside the grid: (3, 0) is out and (2, 1) is the
    // last tile in.
    EXPECT_FALSE(grid.checkTile(3, 0));
    EXPECT_TRUE(grid.checkTile(2, 1));

    grid.setTileXY(2, 1);
    EXPECT_TRUE(grid.getTileXY(2, 1));
    EXPECT_FALSE(grid.getTileXY(1, 1)) << "a row grown to reach a tile holds empty tiles before it";
    grid.clearTile(2, 1);
    // Clearing a tile that was never written must leave the grid as it was.
    grid.clearTile(0, 0); // clearing a tile never written
    EXPECT_EQ(tiles(grid), (Rows{"000", "000"}));
}

TEST_F(GridTest, WithPositionsTheTileAndRectangleOperationsTakePixels) {
    Grid grid(64, 64, 16, 16);
    grid.usePositions = true;
    // Pixels map to tiles by dividing by 16: (40, 20) becomes column 2 (2.5) and row 1 (1.25).
    // Likewise 47 maps to column 2, while 48 maps to column 3.
    grid.setTile(40, 20);
    EXPECT_TRUE(grid.getTileXY(2, 1));
    EXPECT_TRUE(grid.getTile(47, 31));
    EXPECT_FALSE(grid.getTile(48, 31));
    // Pixel x from 0 to 32 and y from 48 to 64 cover columns 0 and 1 of row 3. The following
    // clearRect then covers columns 1 to 3 of that row, leaving only column 0.
    grid.setRect(0, 48, 32, 16);
    EXPECT_EQ(tiles(grid), (Rows{"0000", "0010", "0000", "1100"}));
    grid.clearRect(16, 48, 48, 16);
    grid.clearTile(40, 20);
    EXPECT_EQ(tiles(grid), (Rows{"0000", "0000", "0000", "1000"}));
    // The index operations never convert.
    grid.setTileXY(3, 0);
    EXPECT_TRUE(grid.getTileXY(3, 0));
}

TEST_F(GridTest, RectanglesFillTheirTilesInsideTheGrid) {
    Grid grid(40, 30, 10, 10);
    // In index mode, columns 2 to 6 and rows 1 to 5 are clipped to the 4 × 3 grid, leaving columns
    // 2 and 3 of rows 1 and 2.
    grid.setRect(2, 1, 5, 5);
    EXPECT_EQ(tiles(grid), (Rows{"0000", "0011", "0011"}));
    // Columns and rows −1 to 0 keep only tile (0, 0).
    grid.setRect(-1, -1, 2, 2);
    EXPECT_EQ(tiles(grid), (Rows{"1000", "0011", "0011"}));
    grid.clearRect(3, 0, 1, 3);
    EXPECT_EQ(tiles(grid), (Rows{"1000", "0010", "0010"}));
    grid.setRect(0, 0, 0, 3);
    grid.setRect(0, 0, -2, 3);
    EXPECT_EQ(tiles(grid), (Rows{"1000", "0010", "0010"})) << "no width, no tiles";
    // Column 1 + INT_MAX lies past the int range, yet the rectangle is still clipped to columns 1
    // to 3 and rows 1 to 2.
    grid.setRect(1, 1, INT_MAX, INT_MAX);
    EXPECT_EQ(tiles(grid), (Rows{"1000", "0111", "0111"})) << "a rectangle reaching past the int range";
}

TEST_F(GridTest, TextSetsTilesByCellLeavingEmptyRowsAndCellsAsTheyWere) {
    Grid grid(40, 40, 10, 10);
    grid.setTileXY(1, 0);
    grid.setTileXY(0, 1);
    grid.setRect(0, 2, 4, 1);
    // Before loading, the rows read 0100, 1000, 1111 and 0000. Row 0 becomes 101 with column 3
    // kept. Row 1's empty first cell keeps its 1 while "2" sets column 1. The empty row 2 stays
    // 1111. Row 3's "0x1" reads as hex 1, which is solid.
    grid.loadFromString("1,0,1\n,2\n\n0x1");
    EXPECT_EQ(tiles(grid), (Rows{"1010", "1100", "1111", "1000"}));
}

// The cases show leading blanks and a sign accepted, trailing text ignored, and 0x or 0X read as
// hex only with nothing before it. Numbers past the int range keep their sign.
TEST_F(GridTest, ACellIsSolidWhenItReadsAsAnIntegerAboveZero) {
    struct Case {
        const char* cell;
        bool solid;
    } cases[] = {
        {"1", true},
        {"0", false},
        {"-3", false},
        {" \t+7", true},
        {"12abc", true},
        {"abc", false},
        {"0x", false},
        {"0x0", false},
        {"0X1f", true},
        {"0xg", false},
        {"-0x1", false},
        {" 0x1", false},
        {"00009", true},
        {"99999999999999999999", true},
        {"-99999999999999999999", false},
        {"+", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Grid grid(10, 10, 10, 10);
        // The tile is first set to the opposite of the expected answer, so a cell that wrote
        // nothing fails the check.
        grid.setTileXY(0, 0, !c.solid);
        grid.loadFromString(c.cell);
        EXPECT_EQ(grid.getTileXY(0, 0), c.solid);
    }
}

TEST_F(GridTest, TextWithOtherSeparatorsAndCellsBeyondTheGrid) {
    Grid grid(30, 20, 10, 10);
    // ";" splits columns and "|" splits rows. Row 0's five cells are cut to the grid's 3 columns,
    // and the empty third row and the fourth row fall beyond the grid's 2 rows.
    grid.loadFromString("1;1;0;1;1|0;0;1||1;1;1", ";", "|");
    EXPECT_EQ(tiles(grid), (Rows{"110", "001"}));
    Grid crlf(30, 10, 10, 10);
    crlf.loadFromString("1,0,1\r\n");
    EXPECT_EQ(tiles(crlf), (Rows{"101"})) << "what follows a number is ignored";
    Grid characters(30, 10, 10, 10);
    characters.loadFromString("101", "");
    EXPECT_EQ(tiles(characters), (Rows{"101"})) << "an empty separator cuts every character";
}

TEST_F(GridTest, SavingWritesEveryTileWithNothingAfterTheLastRow) {
    Grid grid(20, 20, 10, 10);
    grid.setTileXY(1, 0);
    EXPECT_EQ(grid.saveToString(), "false,true\nfalse,false");
    // The arguments are read as column separator, row separator, solid text and empty text. An
    // empty column separator joins ".#" directly, and "/" comes only between rows.
    EXPECT_EQ(grid.saveToString("", "/", "#", "."), ".#/..");
    Grid copy(20, 20, 10, 10);
    // Saving with "1" and "0" as the cell texts lets loadFromString read the output back tile for
    // tile.
    copy.loadFromString(grid.saveToString(",", "\n", "1", "0"));
    EXPECT_EQ(tiles(copy), tiles(grid));
}

TEST_F(GridTest, ArraysTakeTheirWidthFromTheFirstRow) {
    Grid grid(40, 40, 10, 10);
    grid.setRect(0, 0, 4, 4);
    // The first row fixes the width at 3. In row 1, {0, 5} leaves column 2 missing, which reads as
    // 0. In row 2, −1 reads as empty. Column 3 and row 3 are left as they were.
    grid.loadFrom2DArray({{1, 0, 2}, {0, 5}, {-1, 1, 1, 1}});
    EXPECT_EQ(tiles(grid), (Rows{"1011", "0101", "0111", "1111"}))
        << "missing cells read as 0; cells past the first row's width and rows not given are left";
    grid.loadFrom2DArray({});
    EXPECT_EQ(tiles(grid), (Rows{"1011", "0101", "0111", "1111"})) << "an empty array changes nothing";
    // With no columns read, {1, 1} writes nothing, and row 1 stays 0101.
    grid.loadFrom2DArray({{}, {1, 1}});
    EXPECT_EQ(tiles(grid)[1], "0101") << "an empty first row reads no columns";
}

TEST_F(GridTest, ACloneIsAnIndependentCopyWithoutThePositionsSetting) {
    Grid grid(45, 20, 10, 10, 3, -4);
    grid.usePositions = true;
    // With positions on, pixels 0 to 20 by 0 to 10 cover columns 0 and 1 of row 0, and (30, 10)
    // marks column 3, row 1. The grid has 4 columns, since 45 / 10 gives 4.
    grid.setRect(0, 0, 20, 10);
    grid.setTile(30, 10);
    auto copy = grid.clone();
    EXPECT_EQ(copy->get_class(), "com.quarrow.masks.Grid");
    EXPECT_EQ(copy->get_width(), 45);
    EXPECT_EQ(copy->get_height(), 20);
    EXPECT_EQ(copy->get_x(), 3);
    EXPECT_EQ(copy->get_y(), -4);
    EXPECT_EQ(copy->get_tileWidth(), 10);
    EXPECT_FALSE(copy->usePositions);
    EXPECT_EQ(tiles(*copy), (Rows{"1100", "0001"}));
    // Clearing a tile in the copy must leave the source's tile solid.
    copy->clearTile(0, 0);
    EXPECT_TRUE(grid.getTileXY(0, 0));
}

TEST_F(GridTest, SquareProjectionPutsTheSmallerComponentFirst) {
    Grid grid(10, 10, 10, 10);
    platform::Point p;
    // The components of (0.6, −0.8) are swapped so that the smaller, −0.8, comes first, while
    // (0.2, 0.9) already has that order and is kept as it is.
    grid.squareProjection(platform::Point(0.6, -0.8), p);
    EXPECT_EQ(p.x, -0.8);
    EXPECT_EQ(p.y, 0.6);
    grid.squareProjection(platform::Point(0.2, 0.9), p);
    EXPECT_EQ(p.x, 0.2);
    EXPECT_EQ(p.y, 0.9);
}

TEST_F(GridTest, ABoxCollidesWithTheSolidTilesItOverlapsStrictly) {
    // A grid of 10-pixel tiles at (100, 50), 3 × 2 tiles, with two solid: column 1 of row 0 (110 to 120,
    // 50 to 60) and column 0 of row 1 (100 to 110, 60 to 70).
    struct Case {
        const char* name;
        double left, top;
        int width, height;
        bool expected;
    } cases[] = {
        {"over the solid tile", 112, 52, 2, 2, true},
        {"over an empty tile", 102, 52, 5, 5, false},
        {"touching the solid tile from the left", 105, 52, 5, 5, false},
        {"reaching one pixel into it", 106, 52, 5, 5, true},
        {"touching it from below", 112, 60, 5, 5, false},
        {"a fraction into it", 109.5, 52, 1, 1, true},
        {"a fraction short of it", 108.5, 52, 1, 1, false},
        // Left of or above the grid by less than a tile: it must not land in column or row 0.
        {"just left of the grid", 91, 62, 5, 5, false},
        {"just above the grid", 112, 41, 5, 5, false},
        {"covering the whole grid", 0, 0, 500, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity owner(100, 50);
        auto grid = std::make_shared<Grid>(30, 20, 10, 10);
        grid->setTileXY(1, 0);
        grid->setTileXY(0, 1);
        owner.set_mask(grid);
        Entity boxed(c.left, c.top);
        boxed.setHitbox(c.width, c.height);
        // The solid tile spans 110 to 120. A box from 105 ending at 110 only touches it, while one
        // from 106 overlaps by a pixel. The box from 91 to 96 sits beside row 1's solid column 0,
        // so taking it into column 0 would report a hit.
        EXPECT_EQ(grid->collide(*boxed.HITBOX), c.expected);
        EXPECT_EQ(boxed.HITBOX->collide(*grid), c.expected);
        // The entity is shifted by (−4, 3) and the hitbox offset by (4, −3), which places the same
        // rectangle through an offset.
        Entity hitboxed(c.left - 4, c.top + 3);
        auto hitbox = std::make_shared<Hitbox>(c.width, c.height, 4, -3);
        hitboxed.set_mask(hitbox);
        EXPECT_EQ(grid->collide(*hitbox), c.expected);
        EXPECT_EQ(hitbox->collide(*grid), c.expected);
    }
}

TEST_F(GridTest, GridsCollideWhereSolidTilesOfBothOverlap) {
    // The first grid: 10-pixel tiles at (0, 0), 3 × 3 tiles, only the centre tile (10 to 20) solid.
    // The second: 4-pixel tiles, 5 × 5 of them, with one solid tile, placed at (x, y).
    struct Case {
        const char* name;
        double x, y;
        int column, row;
        bool expected;
    } cases[] = {
        {"its tile over the centre", 8, 8, 1, 1, true},
        {"its tile over an empty tile", 0, 0, 0, 0, false},
        {"its tile reaching one pixel into the centre", 7, 7, 0, 0, true},
        {"its tile touching the centre's corner", 6, 6, 0, 0, false},
        {"its tile straddling two of the first grid's rows", 13, 17, 0, 0, true},
        {"its tile just right of the centre", 12, 12, 2, 0, false},
        {"its tile half a pixel into the centre", 6.5, 12, 0, 0, true},
        {"its tile half a pixel short of the centre", 5.5, 12, 0, 0, false},
        {"its tile a quarter pixel into the centre from below", 12, 19.75, 0, 0, true},
        {"the grids touching along an edge", 30, 0, 0, 0, false},
        {"apart", 40, 40, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity a;
        auto coarse = std::make_shared<Grid>(30, 30, 10, 10);
        coarse->setTileXY(1, 1);
        a.set_mask(coarse);
        // The entity's (x + 2, y − 1) plus the offset (−2, 1) puts the fine grid's corner at (x,
        // y), so its tile (c, r) covers x + 4c to x + 4c + 4. From (7, 7), tile 0 spans 7 to 11
        // and enters the centre (10 to 20) by one pixel. From 19.75, it enters from below by a
        // quarter pixel.
        Entity b(c.x + 2, c.y - 1);
        auto fine = std::make_shared<Grid>(20, 20, 4, 4, -2, 1);
        fine->setTileXY(c.column, c.row);
        b.set_mask(fine);
        EXPECT_EQ(coarse->collide(*fine), c.expected);
        EXPECT_EQ(fine->collide(*coarse), c.expected);
    }
}

TEST_F(GridTest, TwoGridsTouchingAlongAnEdgeDoNotCollide) {
    Entity a;
    auto left = std::make_shared<Grid>(20, 20, 10, 10);
    // In index mode, 2 × 2 tiles fill the whole 20 × 20 grid.
    left->setRect(0, 0, 2, 2);
    a.set_mask(left);
    Entity b(20, 0);
    auto right = std::make_shared<Grid>(20, 20, 10, 10);
    right->setRect(0, 0, 2, 2);
    b.set_mask(right);
    EXPECT_FALSE(left->collide(*right));
    // Moving the right grid one pixel to the left turns touching at x = 20 into a one-pixel
    // overlap.
    b.x = 19;
    EXPECT_TRUE(left->collide(*right));
    EXPECT_TRUE(right->collide(*left));
}

TEST_F(GridTest, InAMaskListTheGridIsPlacedByItsOwnOffset) {
    // The list's box begins at the far-left member, so the parent's origin is not the grid's.
    Entity owner(100, 0);
    auto grid = std::make_shared<Grid>(20, 20, 10, 10, 10, 0);
    // The grid starts at 100 + 10 = 110, so tile 1 spans 120 to 130 and tile 0, which is empty,
    // spans 110 to 120.
    grid->setTileXY(1, 0); // 120 to 130
    owner.set_mask(std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Hitbox>>{std::make_shared<Hitbox>(5, 5, -50, 0), grid}));
    // The list's box begins with the hitbox at −50, so the origin is 50 while the grid's own
    // offset is 10.
    EXPECT_EQ(owner.originX, 50);
    Entity boxed(121, 2);
    boxed.setHitbox(2, 2);
    EXPECT_TRUE(owner.get_mask()->collide(*boxed.HITBOX));
    EXPECT_TRUE(boxed.HITBOX->collide(*owner.get_mask()));
    // The box from 111 to 113 lies over the empty tile 0, so it misses.
    boxed.x = 111;
    EXPECT_FALSE(owner.get_mask()->collide(*boxed.HITBOX));
}

TEST_F(GridTest, AnEntityMovingIntoAWallStopsAtItsFirstSolidTile) {
    OpenScene scene;
    auto wall = std::make_shared<Entity>(0, 0);
    auto grid = std::make_shared<Grid>(100, 20, 10, 10);
    // Column 6, rows 0 to 1, forms a wall from x 60 to 70.
    grid->setRect(6, 0, 1, 2);
    wall->set_mask(grid);
    wall->set_type("solid");
    scene.add(wall);
    auto mover = std::make_shared<Entity>(0, 5);
    mover->setHitbox(10, 10);
    scene.add(mover);
    scene.updateLists();
    mover->moveBy(100, 0, SolidType("solid"), true);
    // The mover's 10-pixel box stops with its right edge at 60, flush against the wall, since
    // touching is not a collision.
    EXPECT_EQ(mover->x, 50);
}

TEST_F(GridTest, DrawsTheSolidTilesOnScreenOnly) {
    QRW::width = 100;
    QRW::height = 100;
    QRW::camera->x = 10;
    Entity owner(20, 30);
    auto grid = std::make_shared<Grid>(40, 40, 10, 10);
    grid->setTileXY(1, 2);
    owner.set_mask(grid);
    platform::Graphics g;
    // Tile (1, 2) sits at 20 + 10 = 30 and 30 + 20 = 50. Less the camera's 10, x is 20, scaled by
    // 2 to 40, while y is scaled by 1 to 50. The size is 10 × 2 by 10 × 1.
    grid->debugDraw(g, 2, 1);
    platform::Rectangle b = g.bounds();
    EXPECT_NEAR(b.x, (20 + 10 - 10) * 2, 2);
    EXPECT_NEAR(b.y, 30 + 20, 2);
    EXPECT_NEAR(b.width, 20, 3);
    EXPECT_NEAR(b.height, 10, 3);

    // At x = 5000 the tile lies far past the 100-pixel-wide screen, so nothing is drawn.
    owner.x = 5000;
    platform::Graphics offScreen;
    grid->debugDraw(offScreen, 1, 1);
    EXPECT_TRUE(offScreen.bounds().isEmpty());
}
