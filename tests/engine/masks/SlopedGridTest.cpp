// Sloped tile grids: size and its errors, the records the setters store, reads outside the grid, pixel
// positions, and the point and box tests on solid and half-solid cells.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/Graphics.h"

#include <stdexcept>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class SlopedGridTest : public CleanEngineState {};

// A sloped grid whose shared empty record can be compared with.
class OpenSlopedGrid : public SlopedGrid {
public:
    using SlopedGrid::SlopedGrid;
    // Exposes _emptyTile, the single record that reads outside the grid return, so tests can
    // compare addresses.
    static const Tile& emptyTile() { return _emptyTile; }
};

// Stored values are compared exactly, since the derived offsets in these tests are whole numbers.
void expectTile(const SlopedGrid::Tile& tile, TileType type, double slope, double yOffset) {
    EXPECT_EQ(tile.type, type);
    EXPECT_EQ(tile.slope, slope);
    EXPECT_EQ(tile.yOffset, yOffset);
}

} // namespace

TEST_F(SlopedGridTest, AGridHasWholeCellsOnlyAndRefusesSizesThatAreNotPositive) {
    // 100 ÷ 32 leaves 3 whole columns and 64 ÷ 32 gives 2 rows; the 4 leftover pixels make no
    // cell. A new grid's cells start empty.
    SlopedGrid grid(100, 64, 32, 32);
    EXPECT_TRUE(hasCells(grid, 3, 2, 32, 32));
    expectTile(grid.getTile(2, 1), TileType::Empty, 0, 0);
    // Each row zeroes or negates one of width, height, tile width and tile height.
    const int sizes[][4] = {{0, 64, 32, 32},  {100, 0, 32, 32},   {100, 64, 0, 32},
                            {100, 64, 32, 0}, {100, 64, -32, 32}, {100, -64, 32, 32}};
    expectSizesRefused<SlopedGrid>(sizes);
    Entity e(10, 10);
    // With the offset (−4, 6), the owner's box takes the negated offset and the full 100 × 64
    // pixel size, not the 96 pixels covered by whole columns.
    e.set_mask(std::make_shared<SlopedGrid>(100, 64, 32, 32, -4, 6));
    EXPECT_TRUE(hasBox(e, 4, -6, 100, 64));
}

TEST_F(SlopedGridTest, TheCornerShorthandsAreStoredAsSlopeRecords) {
    struct Case {
        const char* name;
        TileType given;
        double slope, yOffset; // as given, yOffset in tile heights
        TileType type;
        double storedSlope, storedOffset; // as stored, yOffset in pixels
    } cases[] = {
        {"top left", TileType::TopLeft, 3, 3, TileType::AboveSlope, -1, 20},
        {"top right", TileType::TopRight, 3, 3, TileType::AboveSlope, 1, 0},
        {"bottom left", TileType::BottomLeft, 3, 3, TileType::BelowSlope, 1, 0},
        {"bottom right", TileType::BottomRight, 3, 3, TileType::BelowSlope, -1, 20},
        {"a slope of its own", TileType::AboveSlope, 0.5, 0.25, TileType::AboveSlope, 0.5, 5},
        {"solid", TileType::Solid, 0, 0, TileType::Solid, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlopedGrid grid(40, 40, 10, 20);
        grid.setTile(1, 1, c.given, c.slope, c.yOffset);
        expectTile(grid.getTile(1, 1), c.type, c.storedSlope, c.storedOffset);
        expectTile(grid.data[1][1], c.type, c.storedSlope, c.storedOffset);
    }
    SlopedGrid grid(40, 40, 10, 10);
    // With no type given, setTile makes a solid cell. clearTile resets the type, slope and offset.
    grid.setTile(0, 0);
    expectTile(grid.getTile(0, 0), TileType::Solid, 0, 0);
    grid.setTile(1, 0, TileType::AboveSlope, 2, 1);
    grid.clearTile(1, 0);
    expectTile(grid.getTile(1, 0), TileType::Empty, 0, 0);
}

TEST_F(SlopedGridTest, OutsideTheGridWritesAreIgnoredAndReadsGiveTheSharedEmptyCell) {
    OpenSlopedGrid grid(40, 40, 10, 10);
    // The grid has 4 × 4 cells, so indices 4 and −1 are outside and these writes change nothing.
    // The 3 × 3 rectangle from (−2, −2) reaches only cell (0, 0).
    grid.setTile(4, 0);
    grid.setTile(0, -1);
    grid.setRect(-2, -2, 3, 3);
    // Reads outside return the shared empty record itself, the same address every time.
    EXPECT_EQ(&grid.getTile(4, 0), &OpenSlopedGrid::emptyTile());
    EXPECT_EQ(&grid.getTile(-1, 2), &OpenSlopedGrid::emptyTile());
    EXPECT_FALSE(grid.checkTile(4, 0));
    // (3, 3) is the last cell and is still inside. checkTile is true for this empty cell, so it
    // reports whether the index lies in the grid, not whether the cell is solid.
    EXPECT_TRUE(grid.checkTile(3, 3));
    expectTile(grid.getTile(0, 0), TileType::Solid, 0, 0);
    expectTile(grid.getTile(1, 0), TileType::Empty, 0, 0);
    expectTile(grid.getTile(0, 1), TileType::Empty, 0, 0);
    expectTile(OpenSlopedGrid::emptyTile(), TileType::Empty, 0, 0);
}

TEST_F(SlopedGridTest, RectanglesFillTheirCellsAndPositionsAreConvertedOnce) {
    SlopedGrid grid(128, 64, 32, 32);
    // TopRight is stored as AboveSlope over columns 1 and 2 of both rows.
    grid.setRect(1, 0, 2, 2, TileType::TopRight);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(grid.getTile(c, r).type, c == 1 || c == 2 ? TileType::AboveSlope : TileType::Empty);
    grid.clearRect(2, 0, 1, 2);
    EXPECT_EQ(grid.getTile(2, 1).type, TileType::Empty);
    // A width of 0 or a height of −1 fills no cells.
    grid.setRect(0, 0, 0, 2);
    grid.setRect(0, 0, 2, -1);
    EXPECT_EQ(grid.getTile(0, 0).type, TileType::Empty) << "no width or height, no cells";

    SlopedGrid positions(128, 64, 32, 32);
    // With usePositions, setTile and getTile take pixels, so (100, 40) is column 3 (100 ÷ 32 =
    // 3.1) and row 1 (40 ÷ 32 = 1.25). getTileXY keeps taking indices.
    positions.usePositions = true;
    positions.setTile(100, 40, TileType::Solid);
    EXPECT_EQ(positions.getTileXY(3, 1).type, TileType::Solid);
    EXPECT_EQ(positions.getTile(100, 40).type, TileType::Solid);
    EXPECT_EQ(positions.getTile(3, 1).type, TileType::Empty) << "read as pixels, (3, 1) is cell (0, 0)";
    // 64 × 32 pixels from (0, 0) cover columns 0 and 1 of row 0.
    positions.setRect(0, 0, 64, 32, TileType::Solid);
    EXPECT_EQ(positions.getTileXY(0, 0).type, TileType::Solid);
    EXPECT_EQ(positions.getTileXY(1, 0).type, TileType::Solid);
    EXPECT_EQ(positions.getTileXY(2, 0).type, TileType::Empty);
    EXPECT_EQ(positions.getTileXY(0, 1).type, TileType::Empty);
    EXPECT_TRUE(positions.checkTile(3, 1)) << "checkTile takes indices";
}

// The owner at (90, 55) plus the grid's offset (10, −5) puts the frame at (100, 50). A point
// exactly on the line counts as solid for AboveSlope but not for BelowSlope, as the centre and
// flat cases show.
TEST_F(SlopedGridTest, PointsOnTheSolidSideOfTheLineCollide) {
    // A 32-pixel cell at column 1, row 1 of a grid whose frame is at (100, 50): it spans 132 to 164 and
    // 82 to 114.
    struct Case {
        const char* name;
        TileType type;
        double slope, yOffset;
        double x, y;
        bool expected;
    } cases[] = {
        {"top left: its top left corner", TileType::TopLeft, 0, 0, 132, 82, true},
        {"top left: its bottom right corner", TileType::TopLeft, 0, 0, 163.9, 113.9, false},
        {"top left: the centre, on the line", TileType::TopLeft, 0, 0, 148, 98, true},
        {"bottom right: the centre, on the line", TileType::BottomRight, 0, 0, 148, 98, false},
        {"bottom right: its bottom right corner", TileType::BottomRight, 0, 0, 163.9, 113.9, true},
        {"top right: upper right", TileType::TopRight, 0, 0, 160, 86, true},
        {"bottom left: lower left", TileType::BottomLeft, 0, 0, 136, 110, true},
        {"solid", TileType::Solid, 0, 0, 140, 100, true},
        {"empty", TileType::Empty, 0, 0, 140, 100, false},
        // A flat line a quarter of the way down, at y = 90.
        {"flat, solid above: above the line", TileType::AboveSlope, 0, 0.25, 140, 89, true},
        {"flat, solid above: on the line", TileType::AboveSlope, 0, 0.25, 140, 90, true},
        {"flat, solid above: below the line", TileType::AboveSlope, 0, 0.25, 140, 91, false},
        {"flat, solid below: below the line", TileType::BelowSlope, 0, 0.25, 140, 91, true},
        {"flat, solid below: on the line", TileType::BelowSlope, 0, 0.25, 140, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity owner(90, 55);
        auto grid = std::make_shared<SlopedGrid>(128, 128, 32, 32, 10, -5);
        grid->setTile(1, 1, c.type, c.slope, c.yOffset);
        owner.set_mask(grid);
        EXPECT_EQ(grid->collidePoint(c.x, c.y), c.expected);
    }
}

TEST_F(SlopedGridTest, PointsAndBoxesOutsideTheGridNeverCollide) {
    Entity owner(0, 0);
    auto grid = std::make_shared<SlopedGrid>(64, 64, 32, 32);
    // Both cells are solid, so any point inside the 64 × 64 grid collides.
    grid->setRect(0, 0, 2, 2, TileType::Solid);
    owner.set_mask(grid);
    EXPECT_TRUE(grid->collidePoint(0, 0));
    EXPECT_TRUE(grid->collidePoint(63.9, 63.9));
    // Less than one cell left of or above the grid: outside, not in column or row 0.
    EXPECT_FALSE(grid->collidePoint(-0.5, 10));
    EXPECT_FALSE(grid->collidePoint(10, -31));
    EXPECT_FALSE(grid->collidePoint(-40, 10));
    // 64 is the right edge itself, one past the last column.
    EXPECT_FALSE(grid->collidePoint(64, 10));
    // A box 5 wide at x −9 ends at −4, clear of the grid. At −5 it ends at 0 and only touches,
    // which does not collide here. At −4 it reaches 1 pixel in.
    EXPECT_FALSE(grid->collideBox(-9, 10, 5, 5, 0, 0));
    EXPECT_FALSE(grid->collideBox(10, -9, 5, 5, 0, 0));
    EXPECT_FALSE(grid->collideBox(-5, 10, 5, 5, 0, 0)) << "touching";
    EXPECT_TRUE(grid->collideBox(-4, 10, 5, 5, 0, 0));
}

// Touching column 2 at x 20 is not enough, so the 11-pixel box from 10 is needed. For TopRight,
// with the line y = x: the box at (8, 12), 7 wide, has its top right at (15, 12), where 12 < 15,
// so it is solid, while its left edge lies in empty column 0. For TopLeft, with x + y = 30: the
// box at (12, 12) has top left sum 24, above the line, and the box at (17, 17) has 34, below it.
TEST_F(SlopedGridTest, BoxesAreTestedOnTheCellsTheyCover) {
    // 10-pixel cells at (0, 0); the case's record at column 1, row 1 (10 to 20), and column 2, row 1
    // solid (20 to 30).
    struct Case {
        const char* name;
        TileType type;
        double x, y;
        int width, height;
        bool expected;
    } cases[] = {
        {"exactly over the empty cell", TileType::Empty, 10, 10, 10, 10, false},
        {"one pixel wider reaches the solid cell", TileType::Empty, 10, 10, 11, 10, true},
        {"over the solid cell", TileType::Solid, 12, 12, 2, 2, true},
        // The diagonal from (10, 10) to (20, 20), solid above it: the top right corner decides.
        {"top right corner in the solid half, left edge outside it", TileType::TopRight, 8, 12, 7, 2, true},
        {"wholly below the diagonal", TileType::TopRight, 10, 15, 4, 4, false},
        // Solid below it: the bottom left corner decides.
        {"bottom left corner in the solid half", TileType::BottomLeft, 11, 9, 3, 8, true},
        {"wholly above the diagonal", TileType::BottomLeft, 15, 10, 4, 4, false},
        // The diagonal from (10, 20) to (20, 10), solid above it: the top left corner decides.
        {"top left corner in the top left half", TileType::TopLeft, 12, 12, 2, 2, true},
        {"in the bottom right half", TileType::TopLeft, 17, 17, 2, 2, false},
        // Solid below it: the bottom right corner decides.
        {"bottom right corner in the bottom right half", TileType::BottomRight, 14, 10, 4, 8, true},
        {"in the top left half", TileType::BottomRight, 11, 11, 2, 2, false},
    };
    // Each case is checked four ways. These are collideBox directly, the grid against an owner's
    // HITBOX and back, and a Hitbox with offset (−5, 5). That Hitbox's owner stands at (x + 5, y −
    // 5), the same place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity owner(0, 0);
        auto grid = std::make_shared<SlopedGrid>(40, 40, 10, 10);
        grid->setTile(1, 1, c.type);
        grid->setTile(2, 1, TileType::Solid);
        owner.set_mask(grid);
        EXPECT_EQ(grid->collideBox(c.x, c.y, c.width, c.height, 0, 0), c.expected);
        Entity boxed(c.x, c.y);
        boxed.setHitbox(c.width, c.height);
        EXPECT_EQ(grid->collide(*boxed.HITBOX), c.expected);
        EXPECT_EQ(boxed.HITBOX->collide(*grid), c.expected);
        Entity hitboxed(c.x + 5, c.y - 5);
        auto hitbox = std::make_shared<Hitbox>(c.width, c.height, -5, 5);
        hitboxed.set_mask(hitbox);
        EXPECT_EQ(grid->collide(*hitbox), c.expected);
        EXPECT_EQ(hitbox->collide(*grid), c.expected);
    }
}

// The grid's offset of 10 puts column 0 at 110 to 120 and column 1 at 120 to 130. The hitbox at
// −50 lies far to the left, so only the grid decides.
TEST_F(SlopedGridTest, InAMaskListTheGridIsPlacedByItsOwnOffset) {
    Entity owner(100, 0);
    auto grid = std::make_shared<SlopedGrid>(20, 20, 10, 10, 10, 0);
    grid->setTile(1, 0, TileType::Solid); // 120 to 130
    owner.set_mask(std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Hitbox>>{std::make_shared<Hitbox>(5, 5, -50, 0), grid}));
    Entity boxed(121, 2);
    boxed.setHitbox(2, 2);
    EXPECT_TRUE(owner.get_mask()->collide(*boxed.HITBOX));
    // Moved to 111, the 2 × 2 box spans 111 to 113, inside empty column 0.
    boxed.x = 111;
    EXPECT_FALSE(owner.get_mask()->collide(*boxed.HITBOX));
}

TEST_F(SlopedGridTest, DrawsTheCellsOnScreenOnly) {
    // A 100 × 100 screen, so the grid at (20, 30) with 40 × 40 pixels lies wholly on it.
    QRW::width = 100;
    QRW::height = 100;
    Entity owner(20, 30);
    auto grid = std::make_shared<SlopedGrid>(40, 40, 10, 10);
    // The solid cell spans 30 to 40 and 40 to 50, and the TopRight cell spans 40 to 50 and 50 to
    // 60. The drawing therefore covers 30 to 50 across and 40 to 60 down, and empty cells add
    // nothing.
    grid->setTile(1, 1, TileType::Solid);
    grid->setTile(2, 2, TileType::TopRight);
    owner.set_mask(grid);
    platform::Graphics g;
    grid->debugDraw(g, 1, 1);
    platform::Rectangle b = g.bounds();
    EXPECT_NEAR(b.x, 30, 2);
    EXPECT_NEAR(b.y, 40, 2);
    EXPECT_NEAR(b.right(), 50, 2);
    EXPECT_NEAR(b.bottom(), 60, 2);

    // Once the grid is moved far off screen, nothing is drawn and the bounds stay empty.
    owner.x = -5000;
    platform::Graphics offScreen;
    grid->debugDraw(offScreen, 1, 1);
    EXPECT_TRUE(offScreen.bounds().isEmpty());
}
