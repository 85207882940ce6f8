// Entity collision and movement: the three box tests, type lists and their order, masks deciding after
// the boxes, the trial position always put back, sub-pixel movement against solid types, and clamps.
#include "EngineTestSupport.h"

#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/masks/Masks.h"

#include <stdexcept>

using namespace quarrow;
using namespace enginetest;

namespace {

// Each test gets a fresh OpenScene on a clean state, and members are added through it so that they
// appear in its type lists.
class EntityCollisionTest : public CleanEngineState {
protected:
    OpenScene scene;

    /// A member of the scene: a width × height box at (x, y) of the given type.
    std::shared_ptr<Entity> member(double x, double y, int w, int h, const std::string& type = "solid") {
        auto e = std::make_shared<Entity>(x, y);
        e->setHitbox(w, h);
        // An empty type keeps the entity out of every type list, so nothing can find it by type.
        if (!type.empty()) e->set_type(type);
        scene.add(e);
        // Flushing at once puts the entity in its type list, so tests can collide with it without
        // an engine update.
        scene.updateLists();
        return e;
    }
};

// A mask that throws when asked, standing for a shape that fails in the middle of a test.
class FailingMask : public Mask {
public:
    // collideMask always throws, which lets a test check that an error leaves the entity's
    // position as it was.
    FailingMask() : Mask("test.Failing") {}
    bool collideMask(Mask&) override { throw std::runtime_error("mask failed"); }
};

// An entity whose movement remainder can be read.
class Mover : public Entity {
public:
    // Exposes the part of x that moveBy has not yet applied.
    double remainderX() const { return _moveX; }
};

// An entity that lets solid entities of the given kind pass along x, counting the contacts.
class Ghost : public Entity {
public:
    // Returning false lets the move continue through the solid entity; each call counts one
    // contact.
    bool moveCollideX(Entity&) override {
        ++contactsX;
        return false;
    }
    int contactsX = 0;
};

} // namespace

TEST_F(EntityCollisionTest, EntitiesCollideStrictlyRectanglesInclusivelyAndPointsHalfOpen) {
    auto a = member(0, 0, 10, 10, "a");
    auto b = member(10, 0, 10, 10, "b");
    // a spans x 0..10 and b spans 10..20. collide needs real overlap: at offset 0 the edges only
    // touch, at offset 1 they overlap by one.
    EXPECT_EQ(a->collide("b", 0, 0), nullptr) << "touching along an edge";
    EXPECT_EQ(a->collide("b", 1, 0), b.get());
    EXPECT_EQ(a->collideWith(*b, 0, 0), nullptr);
    EXPECT_EQ(a->collideWith(*b, 0.5, 0), b.get());
    // collideRect counts touching: a rectangle starting at 10 meets a's right edge, one starting
    // at 10.5 misses it.
    EXPECT_TRUE(a->collideRect(0, 0, 10, 0, 10, 10)) << "a rectangle that touches counts";
    EXPECT_FALSE(a->collideRect(0, 0, 10.5, 0, 10, 10));

    struct Point {
        double x, y;
        bool inside;
    } points[] = {{0, 0, true},   {9.9, 9.9, true}, {10, 5, false},
                  {5, 10, false}, {-0.1, 5, false}, {5, 0, true}};
    // Points are half-open: (0, 0) and (5, 0) on the left and top edges are inside, while x = 10
    // or y = 10 on the right and bottom edges is outside.
    for (const Point& p : points)
        EXPECT_EQ(a->collidePoint(0, 0, p.x, p.y), p.inside) << p.x << ", " << p.y;
}

TEST_F(EntityCollisionTest, TypeListsAreWalkedFromTheMostRecentAndNeverYieldTheAskingEntity) {
    auto older = member(5, 5, 10, 10);
    auto newer = member(2, 2, 10, 10);
    auto asking = member(0, 0, 10, 10);
    // older at 5, newer at 2 and asking at 0 all overlap; newer, the most recently added other
    // entity, is found first.
    EXPECT_EQ(asking->collide("solid", 0, 0), newer.get());
    // Only the asking entity itself lies there.
    EXPECT_EQ(asking->collide("solid", 100, 100), nullptr);
    older->x = 100;
    // older, moved to 100, meets only itself at its trial position, and the asking entity is never
    // returned.
    EXPECT_EQ(older->collide("solid", 100, 100), nullptr);

    Entity placeholder;
    std::vector<Entity*> into{&placeholder, &placeholder};
    older->x = 5;
    // collideInto appends after what the vector already holds, newest first.
    asking->collideInto("solid", 0, 0, into);
    EXPECT_EQ(into, (std::vector<Entity*>{&placeholder, &placeholder, newer.get(), older.get()}));

    // collideWith has no test against itself: a collidable box with no mask meets itself.
    EXPECT_EQ(asking->collideWith(*asking, 0, 0), asking.get());
    // A 0 × 0 box overlaps nothing, not even itself.
    asking->setHitbox(0, 0);
    EXPECT_EQ(asking->collideWith(*asking, 0, 0), nullptr) << "an empty box overlaps nothing";
}

TEST_F(EntityCollisionTest, NonCollidableEntitiesAndEntitiesOutsideAScene) {
    auto solid = member(0, 0, 10, 10);
    auto asking = member(0, 0, 10, 10, "");
    solid->collidable = false;
    EXPECT_EQ(asking->collide("solid", 0, 0), nullptr);
    EXPECT_EQ(asking->collideWith(*solid, 0, 0), nullptr);
    solid->collidable = true;
    asking->collidable = false;
    EXPECT_EQ(asking->collide("solid", 0, 0), nullptr);
    EXPECT_EQ(asking->collideWith(*solid, 0, 0), nullptr);
    EXPECT_TRUE(asking->collideRect(0, 0, 5, 5, 1, 1)) << "rectangle and point tests ignore collidable";
    EXPECT_TRUE(asking->collidePoint(0, 0, 5, 5));

    // With no scene there are no type lists, so every list-based test finds nothing, while
    // collideWith still compares the two boxes.
    Entity outside(0, 0);
    outside.setHitbox(10, 10);
    std::vector<Entity*> into;
    EXPECT_EQ(outside.collide("solid", 0, 0), nullptr);
    EXPECT_EQ(outside.collideTypes("solid", 0, 0), nullptr);
    outside.collideInto("solid", 0, 0, into);
    outside.collideTypesInto({"solid"}, 0, 0, into);
    EXPECT_TRUE(into.empty());
    EXPECT_EQ(outside.collideWith(*solid, 0, 0), solid.get()) << "collideWith needs no scene";
    EXPECT_EQ(asking->collide("nothing of this type", 0, 0), nullptr);
}

TEST_F(EntityCollisionTest, CollideTypesTriesEachTypeOfAListInOrder) {
    auto wall = member(0, 0, 10, 10, "wall");
    auto water = member(0, 0, 10, 10, "water");
    auto asking = member(0, 0, 10, 10, "player");
    EXPECT_EQ(asking->collideTypes("water", 0, 0), water.get());
    // Types are tried in list order and the first with a hit wins: lava has no member, so water is
    // returned even though wall overlaps too.
    EXPECT_EQ(asking->collideTypes(std::vector<std::string>{"lava", "water", "wall"}, 0, 0), water.get());
    EXPECT_EQ(asking->collideTypes(std::vector<std::string>{"wall", "water"}, 0, 0), wall.get());
    EXPECT_EQ(asking->collideTypes(std::vector<std::string>{"lava"}, 0, 0), nullptr);
    EXPECT_EQ(asking->collideTypes(std::vector<std::string>{}, 0, 0), nullptr);

    std::vector<Entity*> into;
    // The Into form gathers the hits of every type in list order and skips types with no hit.
    asking->collideTypesInto({"wall", "lava", "water"}, 0, 0, into);
    EXPECT_EQ(into, (std::vector<Entity*>{wall.get(), water.get()}));
}

TEST_F(EntityCollisionTest, MasksDecideOnceTheBoxesOverlap) {
    // Two boxes 20 apart held in one list: the list's box spans the gap, its members do not.
    auto shaped = member(0, 0, 0, 0, "shaped");
    // The members are 10 × 10 at x 0 and 30, so the list's box is 40 wide and 10..30 is empty.
    shaped->set_mask(std::make_shared<masks::Masklist>(std::vector<std::shared_ptr<masks::Hitbox>>{
        std::make_shared<masks::Hitbox>(10, 10, 0, 0), std::make_shared<masks::Hitbox>(10, 10, 30, 0)}));
    EXPECT_EQ(shaped->width, 40);
    auto plain = member(15, 0, 5, 5, "plain");
    // plain spans 15..20, inside the box but in the gap, so the mask turns it away from either
    // side.
    EXPECT_EQ(plain->collide("shaped", 15, 0), nullptr) << "in the gap, through the other's mask";
    EXPECT_EQ(shaped->collide("plain", 0, 0), nullptr) << "in the gap, through its own mask";
    // At trial x 32, plain spans 32..37, inside the member at 30..40; shaped at −20 moves that
    // member to 10..20, over plain's 15..20.
    EXPECT_EQ(plain->collide("shaped", 32, 0), shaped.get());
    EXPECT_EQ(shaped->collide("plain", -20, 0), plain.get());
    // The rectangle 12..27 lies in the gap, 12..30 only touches the second member and is refused,
    // and 12..31 overlaps it.
    EXPECT_FALSE(shaped->collideRect(0, 0, 12, 0, 15, 10)) << "a rectangle in the gap";
    EXPECT_FALSE(shaped->collideRect(0, 0, 12, 0, 18, 10)) << "touching the second member";
    EXPECT_TRUE(shaped->collideRect(0, 0, 12, 0, 19, 10));
    EXPECT_FALSE(shaped->collidePoint(0, 0, 20, 5));
    EXPECT_TRUE(shaped->collidePoint(0, 0, 35, 5));
    // At trial (50, 50) the second member spans 80..90 by 50..60 and holds (85, 55); the stored x
    // stays 0.
    EXPECT_TRUE(shaped->collidePoint(50, 50, 85, 55)) << "the trial position moves the mask too";
    EXPECT_EQ(shaped->x, 0);
}

TEST_F(EntityCollisionTest, TheStoredPositionIsRestoredAfterEveryTestEvenWhenAMaskThrows) {
    // With the camera off zero and followCamera set, the position as read differs from the one
    // stored; every kind of test must still leave (7, 9) behind.
    QRW::camera->x = 300;
    QRW::camera->y = -40;
    auto solid = member(0, 0, 10, 10);
    auto asking = member(7, 9, 10, 10, "");
    asking->followCamera = true;
    std::vector<Entity*> into;
    asking->collide("solid", 0, 0);
    asking->collideTypes(std::vector<std::string>{"solid"}, 3, 3);
    asking->collideWith(*solid, 1, 1);
    asking->collideInto("solid", 2, 2, into);
    asking->collideRect(0, 0, 0, 0, 5, 5);
    asking->collidePoint(0, 0, 1, 1);
    EXPECT_EQ(asking->x, 7);
    EXPECT_EQ(asking->y, 9);

    // A mask that fails mid-test: the error reaches the caller, the position is put back.
    asking->set_mask(std::make_shared<FailingMask>());
    asking->setHitbox(10, 10);
    // The mask's exception passes through each test unchanged, and the position is still put back.
    EXPECT_THROW(asking->collide("solid", 0, 0), std::runtime_error);
    EXPECT_THROW(asking->collideRect(0, 0, 0, 0, 5, 5), std::runtime_error);
    EXPECT_THROW(asking->collidePoint(0, 0, 1, 1), std::runtime_error);
    EXPECT_EQ(asking->x, 7);
    EXPECT_EQ(asking->y, 9);
}

TEST_F(EntityCollisionTest, AFollowingEntitysMaskSeesTheTrialPositionWhereTheBoxesWereTested) {
    QRW::camera->x = 1000;
    auto solid = member(40, 0, 10, 10);
    auto asking = member(0, 0, 0, 0, "");
    asking->followCamera = true;
    asking->set_mask(std::make_shared<masks::Hitbox>(10, 10));
    // The trial position is in the coordinates of the position as read.
    EXPECT_EQ(asking->collide("solid", 35, 0), solid.get());
    EXPECT_EQ(asking->collide("solid", 30, 0), nullptr);
    EXPECT_TRUE(asking->collideRect(35, 0, 40, 0, 10, 10));
    EXPECT_EQ(asking->x, 0);
}

TEST_F(EntityCollisionTest, SubPixelMovesAddUpAcrossCalls) {
    struct Step {
        double by;
        double moved;
        double remainder;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two fifths at a time", {{0.4, 0, 0.4}, {0.4, 1, -0.2}, {0.4, 0, 0.2}}},
        {"minus a half stays", {{-0.5, 0, -0.5}, {-0.5, -1, 0}}},
        {"a half goes up", {{0.5, 1, -0.5}, {0.5, 0, 0}}},
        {"minus one and a half", {{-1.5, -1, -0.5}}},
        {"not a number is dropped", {{0.4, 0, 0.4}, {std::nan(""), 0, 0}, {0.6, 1, -0.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs both without and with a solid type, so checking for solid entities must
        // not change the sub-pixel sum.
        for (bool withSolidType : {false, true}) {
            SCOPED_TRACE(withSolidType ? "with a solid type" : "without");
            auto e = std::make_shared<Mover>();
            e->setHitbox(1, 1);
            scene.add(e);
            scene.updateLists();
            double x = 0;
            for (const Step& s : c.steps) {
                if (withSolidType)
                    e->moveBy(s.by, 0, std::string("solid"));
                else
                    e->moveBy(s.by, 0);
                x += s.moved;
                EXPECT_EQ(e->x, x);
                EXPECT_NEAR(e->remainderX(), s.remainder, 1e-12);
                EXPECT_EQ(e->y, 0);
            }
        }
    }
}

TEST_F(EntityCollisionTest, MovementStopsAtSolidEntities) {
    auto wall = member(20, 0, 5, 10);
    auto mover = member(0, 0, 10, 10, "");
    // The wall spans 20..25 and the mover is 10 wide. Without a sweep only the free destination
    // 30..40 is tested, so the mover lands beyond the wall.
    mover->moveBy(30, 0, std::string("solid"));
    EXPECT_EQ(mover->x, 30) << "a free destination is reached in one step, over the wall";
    mover->x = 0;
    // A sweep steps towards the target and stops at 10, its right edge touching the wall.
    mover->moveBy(30, 0, std::string("solid"), true);
    EXPECT_EQ(mover->x, 10) << "a sweep stops in front of the wall";
    mover->x = 0;
    // The destination 15..25 overlaps the wall, so the move goes unit by unit and stops at 10.
    mover->moveBy(15, 0, std::string("solid"));
    EXPECT_EQ(mover->x, 10) << "a blocked destination is approached unit by unit";
    // Blocked along x, the vertical part still moves.
    mover->moveBy(4, 7, std::string("solid"));
    EXPECT_EQ(mover->x, 10);
    EXPECT_EQ(mover->y, 7);
    mover->y = 0;
    mover->moveBy(0, 0, std::string("solid"));
    EXPECT_EQ(mover->x, 10);

    mover->collidable = false;
    mover->moveBy(5, 0, std::string("solid"), true);
    EXPECT_EQ(mover->x, 15) << "a non-collidable entity moves through";
    mover->collidable = true;

    Entity outside(0, 0);
    outside.setHitbox(10, 10);
    outside.moveBy(15, 0, std::string("solid"), true);
    EXPECT_EQ(outside.x, 15) << "outside a scene nothing is solid";
}

TEST_F(EntityCollisionTest, AHookThatLetsGoStepsIntoAndThroughTheSolidEntity) {
    auto wall = member(20, 0, 5, 10);
    auto ghost = std::make_shared<Ghost>();
    ghost->setHitbox(10, 10);
    scene.add(ghost);
    scene.updateLists();
    ghost->moveBy(30, 0, std::string("solid"), true);
    EXPECT_EQ(ghost->x, 30);
    // A contact at every unit step whose box would overlap the wall: to x = 11 and on up to x = 24.
    EXPECT_EQ(ghost->contactsX, 14);
    ghost->x = 0;
    // A zero move through the vector overload leaves the ghost in place; the sweep to (−5, 30)
    // meets nothing.
    ghost->moveBy(0, 0, std::vector<std::string>{"solid"});
    ghost->moveBy(-5, 30, std::vector<std::string>{"solid"}, true);
    EXPECT_EQ(ghost->x, -5);
    EXPECT_EQ(ghost->y, 30);
}

TEST_F(EntityCollisionTest, MovingTowardsAPointAndAlongAnAngle) {
    Entity e(0, 0);
    // moveTowards reaches the point when it is nearer than the amount: 3 < 5. Towards (6, 8) the
    // distance is 10, so 5 goes halfway, to (3, 4).
    e.moveTowards(3, 0, 5);
    EXPECT_EQ(e.x, 3) << "a near point is reached";
    e.x = 0;
    e.moveTowards(6, 8, 5);
    EXPECT_EQ(e.x, 3);
    EXPECT_EQ(e.y, 4);
    Entity f(0, 0);
    // An angle of 90 moves upward, to y = −10.
    f.moveAtAngle(90, 10);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, -10);
    // 2.4 along angle 0 leaves a whole x of 2.
    f.moveAtAngle(0, 2.4);
    EXPECT_EQ(f.x, 2);
    f.moveTo(50, 60);
    EXPECT_EQ(f.x, 50);
    EXPECT_EQ(f.y, 60);
}

TEST_F(EntityCollisionTest, ClampsKeepTheBoxInRangeAndTheRightBoundWins) {
    Entity e(-5, 0);
    // The origin (2, 3) puts the left edge at x − 2, so clamping that edge to 0 sets x = 2.
    e.setHitbox(10, 10, 2, 3);
    e.clampHorizontal(0, 100);
    EXPECT_EQ(e.x, 2);
    e.x = 150;
    // A padding of 4 keeps the right edge at 100 − 4 = 96.
    e.clampHorizontal(0, 100, 4);
    EXPECT_EQ(e.get_right(), 96);
    e.y = -50;
    e.clampVertical(0, 40);
    EXPECT_EQ(e.get_top(), 0);
    Entity wide(50, 0);
    wide.setHitbox(120, 10);
    // A 120-wide box cannot fit in 0..100, and the right bound wins.
    wide.clampHorizontal(0, 100);
    EXPECT_EQ(wide.get_right(), 100);

    // For an entity that follows the camera the box as read is what ends in range.
    QRW::camera->x = 500;
    QRW::camera->y = 20;
    Entity following(0, 0);
    following.followCamera = true;
    following.setHitbox(10, 10);
    following.clampHorizontal(0, 100);
    // For a following entity the box as read ends in range: its right edge at 100, its top edge at
    // 30.
    EXPECT_EQ(following.get_right(), 100);
    following.clampVertical(30, 200);
    EXPECT_EQ(following.get_top(), 30);
}

TEST_F(EntityCollisionTest, DistancesBetweenPositionsAndBoxes) {
    Entity a(0, 0);
    a.setHitbox(10, 10);
    Entity b(13, 14);
    b.setHitbox(5, 5);
    // Without boxes the distance runs between positions, hypot(13, 14). With boxes, a's 0..10
    // against b's 13..18 by 14..19 leaves gaps of 3 and 4, so the distance is 5.
    EXPECT_EQ(a.distanceFrom(b), std::hypot(13, 14));
    EXPECT_EQ(a.distanceFrom(b, true), 5);
    // From position (0, 0), the point (3, 4) is 5 away. Measured from the box, (5, 5) lies inside,
    // giving 0, and (10, 15) sits on the right edge and 5 below it, giving 5.
    EXPECT_EQ(a.distanceToPoint(3, 4), 5);
    EXPECT_EQ(a.distanceToPoint(5, 5, true), 0);
    EXPECT_EQ(a.distanceToPoint(10, 15, true), 5);
    // The rectangle starting at x 20 is 20 − 10 = 10 from a's box; an overlapping rectangle is 0
    // away.
    EXPECT_EQ(a.distanceToRect(20, 0, 5, 5), 10);
    EXPECT_EQ(a.distanceToRect(5, 5, 5, 5), 0);
}
