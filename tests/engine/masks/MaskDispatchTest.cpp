// The mask base: every shape against every other from both sides, the order in which the two dispatch
// tables are asked, the plain box test, parents and projections.
#include "engine/EngineTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/BitmapData.h"

#include <string>
#include <vector>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;

namespace {

enum class Shape { Box, Hitbox, Masklist, Polygon, Grid, Circle, SlopedGrid, Pixelmask };

std::string shapeName(Shape s) {
    switch (s) {
    case Shape::Box:
        return "box";
    case Shape::Hitbox:
        return "hitbox";
    case Shape::Masklist:
        return "masklist";
    case Shape::Polygon:
        return "polygon";
    case Shape::Grid:
        return "grid";
    case Shape::Circle:
        return "circle";
    case Shape::SlopedGrid:
        return "slopedgrid";
    case Shape::Pixelmask:
        return "pixelmask";
    }
    return "?";
}

// Gives owner a shape covering the 10 × 10 square whose top-left corner is the owner's position (a circle
// is the one inscribed in it), built with an offset (−3, −4) from a position placed (3, 4) further on, so
// that every test has to place the shape through its offset. Grids are of 5 × 5 tiles, all solid, so that
// their tests step through tiles. Returns the mask that stands for the owner in collisions.
Mask& giveShape(Entity& owner, Shape s, double left, double top) {
    owner.x = left + 3;
    owner.y = top + 4;
    switch (s) {
    case Shape::Box:
        owner.setHitbox(10, 10, 3, 4);
        return *owner.HITBOX;
    case Shape::Hitbox:
        owner.set_mask(std::make_shared<Hitbox>(10, 10, -3, -4));
        break;
    case Shape::Masklist:
        // Two halves, so the list answers only through its members.
        owner.set_mask(std::make_shared<Masklist>(std::vector<std::shared_ptr<Hitbox>>{
            std::make_shared<Hitbox>(10, 5, -3, -4), std::make_shared<Hitbox>(10, 5, -3, 1)}));
        break;
    case Shape::Polygon:
        owner.set_mask(
            std::make_shared<Polygon>(std::vector<platform::Point>{{-3, -4}, {7, -4}, {7, 6}, {-3, 6}}));
        break;
    case Shape::Grid: {
        // A row and a column of empty tiles before the square, so that the solid tiles meet empty ones.
        auto grid = std::make_shared<Grid>(15, 15, 5, 5, -8, -9);
        grid->setRect(1, 1, 2, 2);
        owner.set_mask(grid);
        break;
    }
    case Shape::Circle:
        owner.set_mask(std::make_shared<Circle>(5, -3, -4));
        break;
    case Shape::SlopedGrid: {
        auto grid = std::make_shared<SlopedGrid>(10, 10, 5, 5, -3, -4);
        grid->setRect(0, 0, 2, 2, TileType::Solid);
        owner.set_mask(grid);
        break;
    }
    case Shape::Pixelmask:
        owner.set_mask(std::make_shared<Pixelmask>(
            std::make_shared<platform::BitmapData>(10, 10, true, 0xFF000000), -3, -4));
        break;
    }
    return *owner.get_mask();
}

// How a pair of shapes decides: by a strict overlap of rectangles (or of opaque pixels), by an overlap in
// which touching counts, by a circle against a square (touching counts), by two circles (touching does
// not), or not at all.
enum class Rule { Strict, Touching, CircleSquare, CircleCircle, Never };

Rule ruleFor(Shape a, Shape b) {
    auto either = [&](Shape s) { return a == s || b == s; };
    auto other = [&](Shape s) { return a == s ? b : a; };
    if (either(Shape::Pixelmask)) return a == b ? Rule::Strict : Rule::Never;
    if (either(Shape::SlopedGrid)) {
        switch (other(Shape::SlopedGrid)) {
        case Shape::Box:
        case Shape::Hitbox:
        case Shape::Masklist:
            return Rule::Strict;
        case Shape::Circle:
            return Rule::CircleSquare;
        default:
            return Rule::Never; // grids, sloped grids and polygons have no test for each other
        }
    }
    if (either(Shape::Circle)) return a == b ? Rule::CircleCircle : Rule::CircleSquare;
    if (either(Shape::Polygon)) return Rule::Touching;
    return Rule::Strict;
}

struct PlacementCase {
    const char* name;
    double dx, dy;     // the second square's corner, the first being at (0, 0)
    bool strict;       // rectangles overlapping strictly
    bool touching;     // rectangles overlapping or touching: a polygon's separating axis must be strict
    bool circleSquare; // a circle inscribed in one square against the other square
    bool circleCircle; // the two inscribed circles
};

const PlacementCase placements[] = {
    {"overlapping", 5, 6, true, true, true, true},
    {"overlapping by one column", 9, 0, true, true, true, true},
    {"the corner reaching into the circle", 8, 8, true, true, true, false},
    {"one inside the other's corner", 9, 9, true, true, false, false},
    {"touching along the right edge", 10, 0, false, true, true, false},
    {"touching along the bottom edge", 0, 10, false, true, true, false},
    {"touching at a corner", -10, -10, false, true, false, false},
    {"apart by one pixel", 11, 0, false, false, false, false},
    {"apart diagonally", 12, 12, false, false, false, false},
};

// The same squares placed a quarter, a half and three quarters of a pixel off the whole pixels on both
// axes: fractions that fall inside one image's pixels and one grid's tiles but not the other's.
const PlacementCase fractionalPlacements[] = {
    {"a quarter column overlapping", 9.75, 0.25, true, true, true, true},
    {"half a column overlapping", 9.5, 0.5, true, true, true, true},
    {"three quarters of a column overlapping", 9.25, 0.75, true, true, true, true},
    {"a quarter column overlapping from the left", -9.75, 0.25, true, true, true, true},
    {"half a column overlapping from the left", -9.5, 0.5, true, true, true, true},
    {"three quarters of a column overlapping from the left", -9.25, 0.75, true, true, true, true},
    {"a quarter pixel overlapping at a corner", -9.75, 9.75, true, true, false, false},
    {"half a pixel overlapping at a corner", 9.5, -9.5, true, true, false, false},
    {"three quarters of a pixel overlapping at a corner", 9.25, 9.25, true, true, false, false},
    {"half a tile in on both axes", 2.5, 7.5, true, true, true, true},
    {"a quarter pixel apart", 10.25, 0.25, false, false, false, false},
    {"half a pixel apart", 0.5, 10.5, false, false, false, false},
    {"three quarters of a pixel apart", -10.75, 0.75, false, false, false, false},
};

bool expectedFor(Rule rule, const PlacementCase& place) {
    switch (rule) {
    case Rule::Strict:
        return place.strict;
    case Rule::Touching:
        return place.touching;
    case Rule::CircleSquare:
        return place.circleSquare;
    case Rule::CircleCircle:
        return place.circleCircle;
    case Rule::Never:
        return false;
    }
    return false;
}

struct PairCase {
    Shape a, b;
    bool followCamera;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << shapeName(c.a) << " and " << shapeName(c.b) << (c.followCamera ? ", following the camera" : "");
}

std::vector<PairCase> allPairs() {
    const Shape shapes[] = {Shape::Box,  Shape::Hitbox, Shape::Masklist,   Shape::Polygon,
                            Shape::Grid, Shape::Circle, Shape::SlopedGrid, Shape::Pixelmask};
    std::vector<PairCase> out;
    for (bool follow : {false, true})
        for (Shape a : shapes)
            for (Shape b : shapes)
                out.push_back({a, b, follow});
    return out;
}

class EveryShapePair : public CleanEngineState, public ::testing::WithParamInterface<PairCase> {};

} // namespace

namespace {

void expectBothSidesAnswer(const PairCase& pair, const PlacementCase& place) {
    SCOPED_TRACE(place.name);
    Entity first;
    Entity second;
    Mask& a = giveShape(first, pair.a, 0, 0);
    // A second entity that follows the camera is stored that much nearer the origin.
    double shiftX = pair.followCamera ? QRW::camera->x : 0;
    double shiftY = pair.followCamera ? QRW::camera->y : 0;
    second.followCamera = pair.followCamera;
    Mask& b = giveShape(second, pair.b, place.dx - shiftX, place.dy - shiftY);
    bool expected = expectedFor(ruleFor(pair.a, pair.b), place);
    EXPECT_EQ(a.collide(b), expected) << shapeName(pair.a) << " asking " << shapeName(pair.b);
    EXPECT_EQ(b.collide(a), expected) << shapeName(pair.b) << " asking " << shapeName(pair.a);
}

} // namespace

TEST_P(EveryShapePair, AgreesFromBothSidesOnTouchingOverlappingAndSeparatedSquares) {
    QRW::camera->x = 100;
    QRW::camera->y = 50;
    for (const PlacementCase& place : placements)
        expectBothSidesAnswer(GetParam(), place);
}

TEST_P(EveryShapePair, AgreesFromBothSidesOnSquaresPlacedAtFractionsOfAPixel) {
    QRW::camera->x = 100;
    QRW::camera->y = 50;
    for (const PlacementCase& place : fractionalPlacements)
        expectBothSidesAnswer(GetParam(), place);
}

INSTANTIATE_TEST_SUITE_P(Masks, EveryShapePair, ::testing::ValuesIn(allPairs()),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return shapeName(info.param.a) + "_" + shapeName(info.param.b) +
                                    (info.param.followCamera ? "_followingTheCamera" : "");
                         });

namespace {

// A shape of a class of its own that counts how it is asked and answers as told.
class CountingMask : public Mask {
public:
    explicit CountingMask(std::string name, bool answer = true) : Mask(std::move(name)), answer(answer) {}
    bool collideMask(Mask& other) override {
        ++maskTests;
        lastOther = &other;
        return answer;
    }
    void update() override { ++updates; }
    /// Adds a test against the class named name that counts and answers as given.
    void knows(const std::string& name, bool result) {
        _check[name] = [this, result](Mask& other) {
            ++ownTests;
            lastOther = &other;
            return result;
        };
    }
    bool answer;
    int maskTests = 0;
    int ownTests = 0;
    int updates = 0;
    Mask* lastOther = nullptr;
};

class MaskBaseTest : public CleanEngineState {};

} // namespace

TEST_F(MaskBaseTest, EachConcreteMaskCarriesItsExactClassName) {
    EXPECT_EQ(Mask().get_class(), "com.quarrow.Mask");
    EXPECT_EQ(Hitbox().get_class(), "com.quarrow.masks.Hitbox");
    EXPECT_EQ(Masklist().get_class(), "com.quarrow.masks.Masklist");
    EXPECT_EQ(Polygon::createPolygon()->get_class(), "com.quarrow.masks.Polygon");
    EXPECT_EQ(Grid(10, 10, 5, 5).get_class(), "com.quarrow.masks.Grid");
    EXPECT_EQ(Circle().get_class(), "com.quarrow.masks.Circle");
    EXPECT_EQ(SlopedGrid(10, 10, 5, 5).get_class(), "com.quarrow.masks.SlopedGrid");
    EXPECT_EQ(Pixelmask(std::make_shared<platform::BitmapData>(1, 1)).get_class(),
              "com.quarrow.masks.Pixelmask");
}

TEST_F(MaskBaseTest, APlainMaskAskingADerivedShapeUsesTheShapesEntryCalledOnTheShape) {
    Mask plain;
    CountingMask shape("test.Counting");
    EXPECT_TRUE(plain.collide(shape));
    EXPECT_EQ(shape.maskTests, 1);
    EXPECT_EQ(shape.lastOther, &plain);
    // Asked directly, the shape finds the same entry in its own table first.
    EXPECT_TRUE(shape.collide(plain));
    EXPECT_EQ(shape.maskTests, 2);
    EXPECT_EQ(shape.lastOther, &plain);
}

TEST_F(MaskBaseTest, TheFirstTableThatKnowsThePairDecidesEvenWhenItSaysNo) {
    CountingMask asking("test.Asking");
    CountingMask asked("test.Asked");
    asking.knows("test.Asked", false);
    asked.knows("test.Asking", true);
    EXPECT_FALSE(asking.collide(asked));
    EXPECT_EQ(asking.ownTests, 1);
    EXPECT_EQ(asked.ownTests, 0);
    // The other way round, the asked side's own entry now decides.
    EXPECT_TRUE(asked.collide(asking));
    EXPECT_EQ(asked.ownTests, 1);
    EXPECT_EQ(asked.lastOther, &asking);
}

TEST_F(MaskBaseTest, APairThatNeitherTableKnowsDoesNotCollide) {
    CountingMask one("test.One");
    CountingMask two("test.Two");
    EXPECT_FALSE(one.collide(two));
    EXPECT_FALSE(two.collide(one));
    EXPECT_EQ(one.maskTests + one.ownTests + two.maskTests + two.ownTests, 0);
}

TEST_F(MaskBaseTest, APlainMaskAskingAListGetsTheListsAnswer) {
    Entity owner;
    owner.setHitbox(10, 10);
    // Only the second member reaches the owner's box.
    auto list = std::make_shared<Masklist>(std::vector<std::shared_ptr<Hitbox>>{
        std::make_shared<Hitbox>(5, 5, 100, 100), std::make_shared<Hitbox>(10, 10, 0, 0)});
    Entity other(5, 5);
    other.set_mask(list);
    EXPECT_TRUE(owner.HITBOX->collide(*list));
    other.x = 50;
    EXPECT_FALSE(owner.HITBOX->collide(*list));
    Masklist empty;
    EXPECT_FALSE(owner.HITBOX->collide(empty)) << "an empty list collides with nothing";
}

TEST_F(MaskBaseTest, PlainBoxesOverlapStrictly) {
    struct Case {
        const char* name;
        double bx, by;
        int bw, bh;
        bool expected;
    } cases[] = {
        {"overlapping", 5, 5, 10, 10, true},
        {"touching along an edge", 10, 0, 10, 10, false},
        {"touching along the bottom", 0, 10, 10, 10, false},
        {"a point-sized box strictly inside", 5, 5, 0, 0, true},
        {"a point-sized box on the edge", 10, 5, 0, 0, false},
        {"apart", 20, 20, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity a(0, 0);
        a.setHitbox(10, 10);
        Entity b(c.bx, c.by);
        b.setHitbox(c.bw, c.bh);
        EXPECT_EQ(a.HITBOX->collide(*b.HITBOX), c.expected);
        EXPECT_EQ(b.HITBOX->collide(*a.HITBOX), c.expected);
    }
}

TEST_F(MaskBaseTest, AParentIsSetWithAnUpdateAndClearedWithout) {
    CountingMask mask("test.Counting");
    EXPECT_EQ(mask.get_parent(), nullptr);
    mask.set_parent(nullptr);
    EXPECT_EQ(mask.updates, 0);
    Entity e;
    EXPECT_EQ(mask.set_parent(&e), &e);
    EXPECT_EQ(mask.get_parent(), &e);
    EXPECT_EQ(mask.updates, 1);
    mask.set_parent(nullptr);
    EXPECT_EQ(mask.get_parent(), nullptr);
    EXPECT_EQ(mask.updates, 1);
    // The placeholder entity counts as no parent.
    mask.set_parent(Entity::_EMPTY());
    EXPECT_EQ(mask.get_parent(), nullptr);
}

TEST_F(MaskBaseTest, AMaskWithoutAParentIsAZeroBoxAtTheOrigin) {
    Mask loose;
    Entity e(-5, -5);
    e.setHitbox(10, 10);
    EXPECT_TRUE(loose.collide(*e.HITBOX)) << "the origin lies strictly inside the box";
    e.x = 0;
    EXPECT_FALSE(loose.collide(*e.HITBOX)) << "the origin on the box's edge";
}

TEST_F(MaskBaseTest, ProjectsTheParentsBoxRelativeToItsPosition) {
    Entity e(100, 200);
    e.setHitbox(10, 4, 2, 1);
    Projection p;
    e.HITBOX->project(platform::Point(1, 0), p);
    EXPECT_EQ(p.min, -2);
    EXPECT_EQ(p.max, 8);
    e.HITBOX->project(platform::Point(0, -1), p);
    EXPECT_EQ(p.min, -3);
    EXPECT_EQ(p.max, 1);
}
