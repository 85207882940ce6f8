// Polygons: construction and its errors, the axes left after duplicates are dropped, bounds and what
// reaches the parent, rotation, and the separating-axis tests against boxes, hitboxes and polygons.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/Graphics.h"

#include <cmath>
#include <stdexcept>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

// A polygon whose axes can be read.
class OpenPolygon : public Polygon {
public:
    using Polygon::Polygon;
    // Gives tests read access to _axes, the axis list kept after parallel duplicates are dropped.
    const std::vector<platform::Point>& axes() const { return _axes; }
};

using Points = std::vector<platform::Point>;

// The x and y size of a unit vector at 45 degrees, about 0.7071, as in the diamond's axes.
const double HALF_ROOT = std::sqrt(0.5);

// A 10 × 10 square at the frame's corner.
std::shared_ptr<Polygon> square() {
    return std::make_shared<Polygon>(Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// Corners from createPolygon go through sine and cosine, so equality is checked to within 1e-9.
void expectPoint(const platform::Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Every path that can build a polygon must fail with this exact message.
void expectThrowsTooFewSides(const std::function<void()>& make) {
    expectError(make, "The polygon needs at least 3 sides.");
}

class PolygonTest : public CleanEngineState {};

} // namespace

TEST_F(PolygonTest, FewerThanThreeCornersAreRefusedEverywhere) {
    expectThrowsTooFewSides([] { Polygon(Points{{0, 0}, {1, 1}}); });
    expectThrowsTooFewSides([] { Polygon(Points{}); });
    expectThrowsTooFewSides([] { Polygon::createPolygon(2); });
    expectThrowsTooFewSides([] { Polygon::createFromArray({0, 0, 5, 5}); });
    Polygon triangle(Points{{0, 0}, {10, 0}, {0, 10}});
    // set_points on an already valid polygon refuses two corners the same way the constructors do.
    expectThrowsTooFewSides([&] { triangle.set_points(Points{{0, 0}, {1, 0}}); });
    EXPECT_EQ(triangle.get_points().size(), 3u) << "a refused set leaves the corners as they were";
}

TEST_F(PolygonTest, ARegularSquareHasItsCornersOnTheCircleAndTwoAxes) {
    // Four corners on a circle of radius 10 about (10, 10), the first at the left. The shape spans
    // 0 to 20 both ways, so its owner gets a 20 × 20 size with origin 0.
    auto square = Polygon::createPolygon(4, 10);
    const Points& p = square->get_points();
    ASSERT_EQ(p.size(), 4u);
    expectPoint(p[0], 0, 10);
    expectPoint(p[1], 10, 0);
    expectPoint(p[2], 20, 10);
    expectPoint(p[3], 10, 20);
    expectPoint(square->origin, 10, 10);
    Entity e;
    e.set_mask(square);
    EXPECT_EQ(e.width, 20);
    EXPECT_EQ(e.height, 20);
    EXPECT_EQ(e.originX, 0);
    EXPECT_EQ(e.originY, 0);

    // The four edges form two pairs of parallel edges, so only two unit axes are kept. The
    // triangle's three edges point three different ways and keep three axes.
    OpenPolygon same(Points{p.begin(), p.end()});
    ASSERT_EQ(same.axes().size(), 2u);
    expectPoint(same.axes()[0], -HALF_ROOT, HALF_ROOT);
    expectPoint(same.axes()[1], -HALF_ROOT, -HALF_ROOT);
    OpenPolygon triangle(Points{{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(triangle.axes().size(), 3u);
}

TEST_F(PolygonTest, AFlatArrayGivesCornersWithAMissingLastYReadAsZero) {
    // Seven numbers make three full pairs and a lone 5, which becomes the corner (5, 0). Unlike
    // createPolygon, the origin is left at (0, 0).
    auto polygon = Polygon::createFromArray({0, 0, 10, 0, 10, 10, 5});
    const Points& p = polygon->get_points();
    ASSERT_EQ(p.size(), 4u);
    expectPoint(p[3], 5, 0);
    expectPoint(polygon->origin, 0, 0);
}

TEST_F(PolygonTest, TheBoundsIncludeTheOffsetAndReachTheParent) {
    Entity e(100, 100);
    // The corners span −2.4 to 8 across and 3 to 12.5 down, and the offset of 5 shifts only x.
    auto polygon = std::make_shared<Polygon>(Points{{-2.4, 3}, {8, 3}, {8, 12.5}});
    polygon->set_x(5);
    e.set_mask(polygon);
    EXPECT_EQ(polygon->minX, 3); // 5 + round(−2.4)
    EXPECT_EQ(polygon->minY, 3);
    EXPECT_EQ(polygon->maxX, 13); // width round(10.4)
    EXPECT_EQ(polygon->maxY, 13); // height round(9.5), halves up
    EXPECT_TRUE(hasBox(e, -3, -3, 10, 10));
}

TEST_F(PolygonTest, RotationTurnsCounterClockwiseAndOnlyTheAngleSetterRefreshesTheBounds) {
    Points wide{{0, 0}, {20, 0}, {20, 4}, {0, 4}};
    auto turned = std::make_shared<Polygon>(wide);
    Entity e;
    e.set_mask(turned);
    EXPECT_EQ(turned->maxX, 20);
    // rotate turns the corners but leaves the bounds and the owner's size at their unturned
    // values.
    turned->rotate(90);
    // Counter-clockwise on a y-down screen: (20, 0) goes to (0, −20).
    expectPoint(turned->get_points()[1], 0, -20);
    EXPECT_EQ(turned->get_angle(), 90);
    EXPECT_EQ(turned->maxX, 20) << "rotate leaves the bounds";
    EXPECT_EQ(e.width, 20);

    // set_angle turns the 20 × 4 rectangle so it spans 0 to 4 across and −20 to 0 down. It then
    // pushes that to the owner: width 4, height 20 and originY 20, the negated top.
    auto set = std::make_shared<Polygon>(wide);
    Entity f;
    f.set_mask(set);
    EXPECT_EQ(set->set_angle(90), 90);
    expectPoint(set->get_points()[1], 0, -20);
    EXPECT_EQ(set->minX, 0);
    EXPECT_EQ(set->maxX, 4);
    EXPECT_EQ(set->minY, -20);
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 20);
    EXPECT_EQ(f.originY, 20);
    // originY is overwritten by hand so that any refresh would show. Setting 90 again must leave
    // it at 77.
    f.originY = 77;
    set->set_angle(90);
    EXPECT_EQ(f.originY, 77) << "the same angle changes nothing";
    // Going back to 0 restores the corner (20, 0) and the owner's width of 20.
    set->set_angle(0);
    expectPoint(set->get_points()[1], 20, 0);
    EXPECT_EQ(f.width, 20);
}

TEST_F(PolygonTest, NewCornersRefreshAnAttachedPolygon) {
    Entity e;
    auto polygon = std::make_shared<OpenPolygon>(Points{{0, 0}, {10, 0}, {0, 10}});
    e.set_mask(polygon);
    // The rectangle's four edges give two axes, replacing the triangle's three, and the owner
    // takes the new 30 × 5 size.
    polygon->set_points(Points{{0, 0}, {30, 0}, {30, 5}, {0, 5}});
    EXPECT_EQ(e.width, 30);
    EXPECT_EQ(e.height, 5);
    EXPECT_EQ(polygon->axes().size(), 2u);
}

// From the case names, the diamond's corners lie 10 from its centre, so its upper left edge is the
// line x + y = 10. The box at −7 reaches (3, 3), where x + y = 6, short of the line. At −4 it
// reaches (6, 6), where x + y = 12, across it.
TEST_F(PolygonTest, SeparatingAxesAgainstABox) {
    // A diamond (the square turned by 45 degrees) with its centre at (10, 10) relative to its entity.
    struct Case {
        const char* name;
        double boxX, boxY;
        bool expected;
    } cases[] = {
        {"overlapping", 5, 5, true},
        {"touching the right corner", 20, 5, true},
        {"apart to the right", 20.5, 5, false},
        // Near the diamond's upper left edge but clear of it: only the diagonal axis separates them.
        {"apart on a diagonal only", -7, -7, false},
        {"reaching over the diagonal", -4, -4, true},
    };
    // Each case is checked both ways round, once against the owner's HITBOX and once against a
    // Hitbox with offset (1, 2). That Hitbox's owner is moved by (−1, −2), so both boxes sit at
    // the same place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity diamondOwner;
        auto diamond = masktest::diamond();
        diamondOwner.set_mask(diamond);
        Entity boxOwner(c.boxX, c.boxY);
        boxOwner.setHitbox(10, 10);
        EXPECT_EQ(diamond->collide(*boxOwner.HITBOX), c.expected);
        EXPECT_EQ(boxOwner.HITBOX->collide(*diamond), c.expected);
        Entity hitboxOwner(c.boxX - 1, c.boxY - 2);
        auto hitbox = std::make_shared<Hitbox>(10, 10, 1, 2);
        hitboxOwner.set_mask(hitbox);
        EXPECT_EQ(diamond->collide(*hitbox), c.expected);
        EXPECT_EQ(hitbox->collide(*diamond), c.expected);
    }
}

// The first diamond's lower right edge is x + y = 30, and the second's upper left edge is x + y =
// 10 plus both offsets. That gives 26 at (8, 8), which overlaps, and 31 at (10.5, 10.5), which
// does not. Touching squares count as colliding.
TEST_F(PolygonTest, SeparatingAxesBetweenPolygons) {
    struct Case {
        const char* name;
        // A factory, so each side of a case gets its own polygon and owner.
        std::shared_ptr<Polygon> (*shape)();
        double x, y;
        bool expected;
    } cases[] = {
        {"overlapping diamonds", diamond, 8, 8, true},
        {"diamonds apart along their facing edges", diamond, 10.5, 10.5, false},
        {"diamonds apart sideways", diamond, 21, 0, false},
        {"overlapping squares", square, 9, 3, true},
        {"squares touching edge to edge", square, 10, 0, true},
        {"squares touching at a corner", square, 10, 10, true},
        {"squares apart", square, 10.5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity a;
        auto first = c.shape();
        a.set_mask(first);
        Entity b(c.x, c.y);
        auto second = c.shape();
        b.set_mask(second);
        EXPECT_EQ(first->collide(*second), c.expected);
        EXPECT_EQ(second->collide(*first), c.expected);
    }
}

TEST_F(PolygonTest, APolygonInAListContributesItsBounds) {
    Entity e;
    auto polygon = std::make_shared<Polygon>(Points{{-5, -5}, {5, -5}, {0, 5}});
    // The triangle spans −5 to 5 both ways, and the 2 × 2 hitbox at offset (10, 0) spans 10 to 12
    // across. Together the list covers 17 × 10 from (−5, −5).
    auto list = std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Hitbox>>{polygon, std::make_shared<Hitbox>(2, 2, 10, 0)});
    e.set_mask(list);
    EXPECT_TRUE(hasBox(e, 5, 5, 17, 10));
    // Turned by 180, the triangle still spans −5 to 5 down. The owner, refreshed through the list,
    // keeps originY 5 and height 10.
    polygon->set_angle(180);
    EXPECT_EQ(e.originY, 5);
    EXPECT_EQ(e.height, 10);
}

TEST_F(PolygonTest, DrawsAFillShiftedByTheFrameLessTheCamera) {
    // With the camera at x 5, the square at the owner's (20, 30) is drawn from 15 to 25 across and
    // 30 to 40 down.
    QRW::camera->x = 5;
    Entity e(20, 30);
    auto polygon = square();
    e.set_mask(polygon);
    platform::Graphics g;
    g.lineStyle(1, 0x0000FF);
    polygon->debugDraw(g, 1, 1);
    platform::Rectangle b = g.bounds();
    EXPECT_NEAR(b.x, 15 - 2, 1) << "the origin circle reaches 2 further left";
    EXPECT_NEAR(b.y, 30 - 2, 1);
    EXPECT_NEAR(b.right(), 25, 1);
    EXPECT_NEAR(b.bottom(), 40, 1);
}
