// The mask base: every built shape against every other from both sides, the order in which the two
// dispatch tables are asked, the plain box test, parents and projections.
#include "engine/EngineTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"

#include <string>
#include <vector>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;

namespace {

enum class Shape { Box, Hitbox, Masklist, Polygon };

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
    }
    return "?";
}

// Gives owner a shape covering the 10 × 10 square whose top-left corner is the owner's position, built
// with an offset (−3, −4) from a position placed (3, 4) further on, so that every test has to place the
// shape through its offset. Returns the mask that stands for the owner in collisions.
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
    }
    return *owner.get_mask();
}

struct PlacementCase {
    const char* name;
    double dx, dy;    // the second square's corner, the first being at (0, 0)
    bool boxes;       // answer when neither shape is a polygon
    bool withPolygon; // answer when one is: a separating axis must be strict, so touching polygons collide
};

const PlacementCase placements[] = {
    {"overlapping", 5, 6, true, true},
    {"one inside the other's corner", 9, 9, true, true},
    {"touching along the right edge", 10, 0, false, true},
    {"touching along the bottom edge", 0, 10, false, true},
    {"touching at a corner", -10, -10, false, true},
    {"apart by one pixel", 11, 0, false, false},
    {"apart diagonally", 12, 12, false, false},
};

struct PairCase {
    Shape a, b;
    bool followCamera;
};

std::vector<PairCase> allPairs() {
    const Shape shapes[] = {Shape::Box, Shape::Hitbox, Shape::Masklist, Shape::Polygon};
    std::vector<PairCase> out;
    for (bool follow : {false, true})
        for (Shape a : shapes)
            for (Shape b : shapes)
                out.push_back({a, b, follow});
    return out;
}

class EveryShapePair : public CleanEngineState, public ::testing::WithParamInterface<PairCase> {};

} // namespace

TEST_P(EveryShapePair, AgreesFromBothSidesOnTouchingOverlappingAndSeparatedSquares) {
    const PairCase& pair = GetParam();
    QRW::camera->x = 100;
    QRW::camera->y = 50;
    for (const PlacementCase& place : placements) {
        SCOPED_TRACE(place.name);
        Entity first;
        Entity second;
        Mask& a = giveShape(first, pair.a, 0, 0);
        // A second entity that follows the camera is stored that much nearer the origin.
        double shiftX = pair.followCamera ? QRW::camera->x : 0;
        double shiftY = pair.followCamera ? QRW::camera->y : 0;
        second.followCamera = pair.followCamera;
        Mask& b = giveShape(second, pair.b, place.dx - shiftX, place.dy - shiftY);
        bool expected =
            pair.a == Shape::Polygon || pair.b == Shape::Polygon ? place.withPolygon : place.boxes;
        EXPECT_EQ(a.collide(b), expected) << shapeName(pair.a) << " asking " << shapeName(pair.b);
        EXPECT_EQ(b.collide(a), expected) << shapeName(pair.b) << " asking " << shapeName(pair.a);
    }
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
