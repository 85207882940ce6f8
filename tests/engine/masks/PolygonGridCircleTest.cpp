// Polygons against circles (the centre inside, or an edge within the radius) and against tile grids
// (each solid tile a box for the separating-axis test).
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class PolygonGridCircleTest : public CleanEngineState {};

using Points = std::vector<platform::Point>;

} // namespace

TEST_F(PolygonGridCircleTest, ACircleCollidesWhenItsCentreIsInsideOrItReachesAnEdge) {
    // The diamond's frame is at (100, 100): its upper left edge runs from (100, 110) to (110, 100).
    struct Case {
        const char* name;
        int radius;
        double x, y; // the circle's centre
        bool expected;
    } cases[] = {
        {"centre inside with radius 0", 0, 110, 110, true},
        {"centre inside near a corner", 0, 119, 110, true},
        {"centre on the far side of a corner, radius 0", 0, 121, 110, false},
        {"exactly the radius right of the right corner", 5, 125, 110, true},
        {"just beyond the radius right of the right corner", 5, 125.01, 110, false},
        // (100, 100) lies 10 / √2 ≈ 7.07 from the upper left edge.
        {"short of the diagonal edge", 7, 100, 100, false},
        {"reaching over the diagonal edge", 8, 100, 100, true},
        {"a large circle around the whole diamond", 50, 90, 90, true},
        {"far away", 5, 200, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity polygonOwner(96, 103);
        auto polygon = diamond();
        polygon->set_x(4);
        polygon->set_y(-3);
        polygonOwner.set_mask(polygon);
        Entity circleOwner(c.x, c.y);
        auto circle = std::make_shared<Circle>(c.radius, -c.radius, -c.radius);
        circleOwner.set_mask(circle);
        EXPECT_EQ(polygon->collide(*circle), c.expected);
        EXPECT_EQ(circle->collide(*polygon), c.expected);
    }
}

TEST_F(PolygonGridCircleTest, ACircleExactlyTheRadiusFromAnEdgeCollides) {
    Entity polygonOwner;
    auto square = std::make_shared<Polygon>(Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    polygonOwner.set_mask(square);
    Entity circleOwner(15, 5);
    auto circle = std::make_shared<Circle>(5, -5, -5);
    circleOwner.set_mask(circle);
    EXPECT_TRUE(square->collide(*circle));
    circleOwner.x = 15.001;
    EXPECT_FALSE(square->collide(*circle));
    // Off the corner (10, 10) by (3, 4): exactly the radius.
    circleOwner.x = 13;
    circleOwner.y = 14;
    EXPECT_TRUE(square->collide(*circle));
    circleOwner.y = 14.01;
    EXPECT_FALSE(circle->collide(*square));
}

TEST_F(PolygonGridCircleTest, EachSolidTileIsTestedAsABox) {
    // The diamond at (0, 0); one solid tile of the grid, which is placed at (gridX, gridY).
    struct Case {
        const char* name;
        int tile;
        int column, row;
        double gridX, gridY;
        bool expected;
    } cases[] = {
        {"a tile inside the diamond", 4, 2, 2, 0, 0, true},
        // The tile (0, 0) to (4, 4) lies in the diamond's bounding box, but the edge x + y = 10 separates it.
        {"a tile clear of the diagonal edge", 4, 0, 0, 0, 0, false},
        {"a tile touching the diagonal edge at its corner", 5, 0, 0, 0, 0, true},
        {"a tile beyond the lower right edge", 10, 2, 2, 0, 0, false},
        {"a tile touching the right corner", 10, 0, 0, 20, 5, true},
        {"a tile just right of the right corner", 10, 0, 0, 20.5, 5, false},
        {"a grid moved onto the diamond", 4, 0, 0, 8, 8, true},
        {"a grid moved away from it", 4, 2, 2, 30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool positions : {false, true}) {
            Entity polygonOwner;
            auto polygon = diamond();
            polygonOwner.set_mask(polygon);
            Entity gridOwner(c.gridX - 2, c.gridY + 3);
            auto grid = std::make_shared<Grid>(5 * c.tile, 5 * c.tile, c.tile, c.tile, 2, -3);
            grid->setTileXY(c.column, c.row);
            grid->usePositions = positions; // the test reads tiles by index whatever this says
            gridOwner.set_mask(grid);
            EXPECT_EQ(polygon->collide(*grid), c.expected);
            EXPECT_EQ(grid->collide(*polygon), c.expected);
        }
    }
}

TEST_F(PolygonGridCircleTest, TheTileProbeTakesEachGridsTileSize) {
    Entity polygonOwner;
    auto polygon = diamond();
    polygonOwner.set_mask(polygon);
    Entity gridOwner;
    auto coarse = std::make_shared<Grid>(50, 50, 5, 5);
    coarse->setTileXY(0, 0); // touches the diagonal edge at (5, 5)
    gridOwner.set_mask(coarse);
    Entity otherOwner;
    auto fine = std::make_shared<Grid>(20, 20, 4, 4);
    fine->setTileXY(0, 0); // clear of it
    otherOwner.set_mask(fine);
    EXPECT_TRUE(polygon->collide(*coarse));
    EXPECT_FALSE(polygon->collide(*fine));
    EXPECT_TRUE(polygon->collide(*coarse));
    Grid empty(50, 50, 5, 5);
    EXPECT_FALSE(polygon->collide(empty));
}
