// Circles: the bounding square they write into the parent and a list, their projection, and the tests
// against circles, boxes, hitboxes, tile grids and sloped tile grids.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/Graphics.h"

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class CircleTest : public CleanEngineState {};

// A circle of radius r centred on the position of its entity, which stands at (x, y).
struct Centred {
    Entity owner;
    std::shared_ptr<Circle> circle;
    // The circle's square is offset by (−r, −r) from the entity, so its top-left corner sits r
    // left of and above (x, y) and its centre falls on (x, y). For example, r = 5 at (50, 50)
    // gives a square from (45, 45) to (55, 55).
    Centred(int r, double x, double y) : owner(x, y), circle(std::make_shared<Circle>(r, -r, -r)) {
        // Attaching writes the square into owner with the offset negated, so owner.originX and
        // originY become r. The struct keeps its own pointer to the circle so that tests can call
        // collide and set_radius on it directly.
        owner.set_mask(circle);
    }
};

} // namespace

TEST_F(CircleTest, TheBoundingSquareIsWhatTheParentAndAListSee) {
    Circle ten(10);
    EXPECT_EQ(ten.get_x(), 0);
    EXPECT_EQ(ten.get_y(), 0);
    // The square is 2r on each side and starts at the circle's offset, here (0, 0).
    EXPECT_EQ(ten.get_width(), 20);
    EXPECT_EQ(ten.get_height(), 20);
    Entity e;
    e.set_mask(std::make_shared<Circle>(5, 3, 4));
    // The offset (3, 4) reaches the parent negated as the origin (−3, −4), and the size is 2 × 5 =
    // 10.
    EXPECT_TRUE(hasBox(e, -3, -4, 10, 10));

    // A radius of 0 is the one a circle starts with, so nothing is set.
    Circle none(0, 7, 8);
    // Width and height stay 1 rather than 2 × 0, yet the offset 7 is still applied, so only the
    // radius is skipped.
    EXPECT_EQ(none.get_width(), 1);
    EXPECT_EQ(none.get_height(), 1);
    EXPECT_EQ(none.get_x(), 7);

    auto circle = std::make_shared<Circle>(5);
    // The circle covers 0 to 10 on both axes, and the hitbox covers 20 to 22 across and 0 to 2
    // down. Their union is 22 wide and max(10, 2) = 10 high.
    auto list = std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Hitbox>>{circle, std::make_shared<Hitbox>(2, 2, 20, 0)});
    Entity listed;
    listed.set_mask(list);
    EXPECT_EQ(listed.width, 22);
    EXPECT_EQ(listed.height, 10);
    // The centre stays at (5, 5), so the square becomes −10 to 20. The list's union then runs from
    // −10 to 22 across (32 wide, origin 10) and from −10 to 20 down (30 high), which shows the
    // list follows a member's change.
    circle->set_radius(15);
    EXPECT_EQ(circle->get_x(), -10) << "the centre stays where it was";
    EXPECT_EQ(listed.originX, 10);
    EXPECT_EQ(listed.width, 32);
    EXPECT_EQ(listed.height, 30);
}

TEST_F(CircleTest, ANewRadiusUpdatesTheParentAndTheSameRadiusNothing) {
    Centred c(5, 0, 0);
    EXPECT_EQ(c.owner.originX, 5);
    // set_radius returns the radius it was given. The centre stays at 0, so the offset becomes −8
    // and the parent's origin 8 and width 16.
    EXPECT_EQ(c.circle->set_radius(8), 8);
    EXPECT_EQ(c.owner.originX, 8) << "the centre keeps its place";
    EXPECT_EQ(c.owner.width, 16);
    // The width is overwritten behind the mask's back, so that the repeated radius below can be
    // seen to write nothing: the width stays 99.
    c.owner.width = 99;
    c.circle->set_radius(8);
    EXPECT_EQ(c.owner.width, 99);
}

TEST_F(CircleTest, ProjectsItsRadiusOnEveryAxis) {
    Circle circle(7, 100, 100);
    Projection p;
    // Both axes have length 1, since 0.6² + 0.8² = 1. The result is −r to r on each, measured from
    // the centre, so the offset (100, 100) does not shift it.
    for (const platform::Point& axis : {platform::Point(1, 0), platform::Point(0.6, -0.8)}) {
        circle.project(axis, p);
        EXPECT_EQ(p.min, -7);
        EXPECT_EQ(p.max, 7);
    }
}

TEST_F(CircleTest, TwoCirclesMustOverlapTouchingIsNotEnough) {
    struct Case {
        const char* name;
        int r1, r2;
        double distance;
        bool expected;
    } cases[] = {
        {"apart", 5, 5, 10.5, false},
        {"touching", 5, 5, 10, false},
        {"overlapping", 5, 5, 9.9, true},
        {"of two sizes touching", 3, 4, 7, false},
        {"of two sizes overlapping", 3, 4, 6.9, true},
        {"one inside the other", 2, 9, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Centred a(c.r1, 50, 50);
        // Placed on a diagonal, 3 : 4, so that the distance is not along an axis.
        Centred b(c.r2, 50 + c.distance * 0.6, 50 - c.distance * 0.8);
        // Each pair is asked from both sides, and both answers must match. At a distance equal to
        // r1 + r2 the answer is false.
        EXPECT_EQ(a.circle->collide(*b.circle), c.expected);
        EXPECT_EQ(b.circle->collide(*a.circle), c.expected);
    }
}

TEST_F(CircleTest, AgainstARectangleTouchingCounts) {
    // A 10 × 10 rectangle from (100, 100) to (110, 110) and a circle of radius 5.
    struct Case {
        const char* name;
        double x, y;
        bool expected;
    } cases[] = {
        {"centred inside", 105, 105, true},
        {"touching the left edge level with its middle", 95, 105, true},
        {"half a pixel off the left edge", 94.5, 105, false},
        {"touching the top edge", 103, 95, true},
        {"off the corner at exactly the radius", 97, 96, true},
        {"off the corner a pixel farther", 97, 95, false},
        {"off the corner inside the bounding square but clear of the corner", 96.4, 96.4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Centred circle(5, c.x, c.y);
        Entity boxed(100, 100);
        boxed.setHitbox(10, 10);
        // The box runs from 100 to 110, and corners are judged by distance. From (97, 96) the
        // corner (100, 100) lies √(9 + 16) = 5 away, which counts. From (97, 95) it lies √34 ≈
        // 5.83 away. From (96.4, 96.4) it lies 3.6·√2 ≈ 5.09 away, which misses even though the
        // bounding squares overlap.
        EXPECT_EQ(circle.circle->collide(*boxed.HITBOX), c.expected);
        EXPECT_EQ(boxed.HITBOX->collide(*circle.circle), c.expected);
        // The camera (3, −6) plus the offset (7, −14) brings this hitbox to 90 + 3 + 7 = 100 and
        // 120 − 6 − 14 = 100, the same rectangle as before, reached through a camera-following
        // entity.
        Entity hitboxed(90, 120);
        hitboxed.followCamera = true;
        QRW::camera->x = 3;
        QRW::camera->y = -6;
        auto hitbox = std::make_shared<Hitbox>(10, 10, 7, -14);
        hitboxed.set_mask(hitbox);
        EXPECT_EQ(circle.circle->collide(*hitbox), c.expected);
        EXPECT_EQ(hitbox->collide(*circle.circle), c.expected);
        // The camera goes back to the origin before the next case and after the last one.
        QRW::camera->x = QRW::camera->y = 0;
    }
}

TEST_F(CircleTest, AgainstAGridTheSolidTilesCountAsRectangles) {
    // 10-pixel tiles at (0, 0), 5 × 5 of them; only the tile from (20, 20) to (30, 30) solid, plus tile
    // (0, 4) at the grid's left edge.
    struct Case {
        const char* name;
        int radius;
        double x, y;
        bool expected;
    } cases[] = {
        {"inside the solid tile", 5, 25, 25, true},
        {"touching its left edge", 5, 15, 25, true},
        {"half a pixel short of it", 5, 14.5, 25, false},
        {"reaching round its corner", 5, 16.5, 16.5, true},
        {"clear of its corner", 5, 16.4, 16.4, false},
        {"over empty tiles only", 3, 10, 10, false},
        {"left of the grid touching its edge tile", 5, -5, 45, true},
        {"left of the grid clear of it", 5, -5.5, 45, false},
        {"covering the whole grid", 1000, 25, 25, true},
        {"far away", 5, 500, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool positions : {false, true}) {
            Entity owner(0, 0);
            // With the owner at (0, 0) and no offset, tile (c, r) covers pixels 10c to 10c + 10.
            // Tile (2, 2) therefore spans 20 to 30, and tile (0, 4) spans x 0 to 10 and y 40 to
            // 50.
            auto grid = std::make_shared<Grid>(50, 50, 10, 10);
            grid->setTileXY(2, 2);
            grid->setTileXY(0, 4);
            grid->usePositions = positions; // the test reads tiles by index whatever this says
            owner.set_mask(grid);
            Centred circle(c.radius, c.x, c.y);
            // Corners are judged by distance. (16.5, 16.5) lies 3.5·√2 ≈ 4.95 from (20, 20), which
            // hits, while (16.4, 16.4) lies ≈ 5.09 away, which misses. At (−5, 45) the grid's left
            // edge is exactly 5 away, and touching counts.
            EXPECT_EQ(circle.circle->collide(*grid), c.expected);
            EXPECT_EQ(grid->collide(*circle.circle), c.expected);
        }
    }
}

TEST_F(CircleTest, AgainstASlopedGridTheSolidSideOfTheLineCounts) {
    // 10-pixel cells at (0, 0); the cell from (10, 10) to (20, 20) holds the case's record.
    struct Case {
        const char* name;
        TileType type;
        double slope, yOffset; // yOffset in cell heights
        int radius;
        double x, y;
        bool expected;
    } cases[] = {
        {"solid cell", TileType::Solid, 0, 0, 2, 9, 15, true},
        {"empty cell", TileType::Empty, 0, 0, 5, 15, 15, false},
        // The diagonal from (10, 10) to (20, 20), solid above and to the right of it.
        {"above the diagonal", TileType::AboveSlope, 1, 0, 1, 18, 12, true},
        {"below the diagonal, clear of it", TileType::AboveSlope, 1, 0, 1, 12, 18, false},
        {"below the diagonal, reaching over it", TileType::AboveSlope, 1, 0, 5, 12, 18, true},
        {"solid below: below the diagonal", TileType::BelowSlope, 1, 0, 1, 12, 18, true},
        {"solid below: above the diagonal, clear of it", TileType::BelowSlope, 1, 0, 1, 18, 12, false},
        {"solid below: above, reaching over it", TileType::BelowSlope, 1, 0, 5, 18, 12, true},
        // A flat line half way down the cell, at y = 15.
        {"flat, solid above: below the line, clear of it", TileType::AboveSlope, 0, 0.5, 2, 15, 18, false},
        {"flat, solid above: below the line, touching it", TileType::AboveSlope, 0, 0.5, 3, 15, 18, true},
        {"flat, solid above: above the line", TileType::AboveSlope, 0, 0.5, 1, 15, 12, true},
        {"flat, solid below: below the line", TileType::BelowSlope, 0, 0.5, 1, 15, 18, true},
        {"flat, solid below: above the line, clear of it", TileType::BelowSlope, 0, 0.5, 2, 15, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity owner(0, 0);
        auto grid = std::make_shared<SlopedGrid>(40, 40, 10, 10);
        // Cell (1, 1) covers 10 to 20 on both axes, and y grows downward, so "above" means smaller
        // y.
        grid->setTile(1, 1, c.type, c.slope, c.yOffset);
        owner.set_mask(grid);
        Centred circle(c.radius, c.x, c.y);
        // Diagonal case: (12, 18) lies |12 − 18| / √2 ≈ 4.24 from the line y = x, so radius 5
        // reaches over it and radius 1 does not. Flat line at y = 15: from y = 18, radius 3
        // touches it and counts, while radius 2 falls short.
        EXPECT_EQ(circle.circle->collide(*grid), c.expected);
        EXPECT_EQ(grid->collide(*circle.circle), c.expected);
    }
}

TEST_F(CircleTest, DrawsItselfAtTheCentreLessTheCamera) {
    QRW::camera->x = 10;
    // With the camera at x = 10, the circle's centre (50, 40) should be drawn at (50 − 10, 40).
    Centred c(5, 50, 40);
    platform::Graphics g;
    g.lineStyle(1, 0x0000FF);
    c.circle->debugDraw(g, 2, 2);
    platform::Rectangle b = g.bounds();
    // Every expectation is multiplied by 2, so here the last two arguments of debugDraw scale x
    // and y. The width 20 is 2 × 5 × 2, and the tolerances leave room for the stroke.
    EXPECT_NEAR(b.x + b.width / 2, (50 - 10) * 2, 1);
    EXPECT_NEAR(b.y + b.height / 2, 40 * 2, 1);
    EXPECT_NEAR(b.width, 20, 2);
}
