// Scene queries on a small fixture: hit tests by type, lines, nearest members, counts, the ends of the
// layer lists and the collectors.
#include "EngineTestSupport.h"

#include "engine/Entity.h"
#include "engine/Scene.h"

#include <cmath>

using namespace quarrow;
using namespace enginetest;

namespace {

// Empty subclasses let class queries tell the exact class apart from derived ones.
class Piece : public Entity {};
class BigPiece : public Piece {};

class SceneQueryTest : public CleanEngineState {
protected:
    OpenScene scene;

    // Builds, places and types a member, then applies the queue at once, because queued additions
    // are not seen by queries.
    template <typename T = Entity>
    std::shared_ptr<T> member(double x, double y, int w, int h, const std::string& type, int layer = 0) {
        auto e = std::make_shared<T>();
        e->x = x;
        e->y = y;
        e->setHitbox(w, h);
        e->set_type(type);
        e->set_layer(layer);
        scene.add(e);
        scene.updateLists();
        return e;
    }
};

} // namespace

TEST_F(SceneQueryTest, QueriesOnWhatIsNotThereGiveNothing) {
    member(0, 0, 10, 10, "solid", 4);
    Entity placeholder;
    // The collectors must append only, so the placeholder already present shows whether anything
    // was added or cleared.
    std::vector<Entity*> into{&placeholder};
    platform::Point p(-1, -1);
    EXPECT_EQ(scene.collideRect("ghost", 0, 0, 100, 100), nullptr);
    EXPECT_EQ(scene.collidePoint("ghost", 5, 5), nullptr);
    EXPECT_EQ(scene.collideLine("ghost", 0, 5, 20, 5, 1, &p), nullptr);
    // With no hit, the point is set to the end of the line.
    EXPECT_EQ(p, platform::Point(20, 5));
    EXPECT_EQ(scene.nearestToRect("ghost", 0, 0, 1, 1), nullptr);
    EXPECT_EQ(scene.nearestToPoint("ghost", 0, 0), nullptr);
    EXPECT_EQ(scene.nearestToEntity("ghost", placeholder), nullptr);
    // The solid member is a plain Entity, so a search for Piece finds nothing even though the type
    // matches.
    EXPECT_EQ(scene.nearestToClass<Piece>("solid", placeholder), nullptr);
    EXPECT_EQ(scene.typeCount("ghost"), 0);
    EXPECT_EQ(scene.classCount("Piece"), 0);
    EXPECT_EQ(scene.classCount<Piece>(), 0);
    EXPECT_EQ(scene.layerCount(3), 0);
    EXPECT_EQ(scene.entitiesForType("ghost"), nullptr);
    EXPECT_EQ(scene.classFirst<Piece>(), nullptr);
    EXPECT_EQ(scene.layerFirst(3), nullptr);
    EXPECT_EQ(scene.layerLast(3), nullptr);
    EXPECT_EQ(scene.getInstance("nobody"), nullptr);
    scene.collideRectInto("ghost", 0, 0, 100, 100, into);
    scene.collidePointInto("ghost", 5, 5, into);
    scene.collideCircleInto("ghost", 0, 0, 100, into);
    scene.getType("ghost", into);
    scene.getLayer(3, into);
    std::vector<Piece*> pieces;
    EXPECT_TRUE(scene.getClass(pieces).empty());
    EXPECT_EQ(into, std::vector<Entity*>{&placeholder});

    // An empty scene reports zero counts and null ends, and 0 for both layer ends.
    OpenScene empty;
    EXPECT_EQ(empty.get_count(), 0);
    EXPECT_EQ(empty.get_first(), nullptr);
    EXPECT_EQ(empty.get_nearest(), nullptr);
    EXPECT_EQ(empty.get_farthest(), nullptr);
    EXPECT_EQ(empty.get_layerNearest(), 0);
    EXPECT_EQ(empty.get_layerFarthest(), 0);
    EXPECT_EQ(empty.get_layers(), 0);
    EXPECT_EQ(empty.get_uniqueTypes(), 0);
}

TEST_F(SceneQueryTest, RectangleHitsGoToTheMostRecentCollidableMember) {
    auto older = member(0, 0, 10, 10, "solid");
    auto newer = member(5, 5, 10, 10, "solid");
    // hidden is the newest and overlaps everything, but it is skipped once it is not collidable.
    auto hidden = member(0, 0, 10, 10, "solid");
    hidden->collidable = false;
    // The rectangle 8..10 reaches both boxes, older (0..10) and newer (5..15). newer wins because
    // a type list puts its latest member first.
    EXPECT_EQ(scene.collideRect("solid", 8, 8, 2, 2), newer.get());
    EXPECT_EQ(scene.collideRect("solid", 0, 0, 1, 1), older.get());
    EXPECT_EQ(scene.collideRect("solid", 10, 10, 0, 0), newer.get()) << "the edges count";
    Entity placeholder;
    std::vector<Entity*> into{&placeholder, &placeholder};
    scene.collideRectInto("solid", 8, 8, 2, 2, into);
    // Hits are appended after the existing entries, newest first, and the non-collidable member is
    // left out.
    EXPECT_EQ(into, (std::vector<Entity*>{&placeholder, &placeholder, newer.get(), older.get()}));
    into.clear();
    scene.collidePointInto("solid", 9, 9, into);
    EXPECT_EQ(into, (std::vector<Entity*>{newer.get(), older.get()}));
}

TEST_F(SceneQueryTest, APointHitsTheMemberOnTheSmallestLayerWhateverTheOrder) {
    // Both registration orders are run, so the choice cannot come from list order.
    for (bool lowFirst : {false, true}) {
        SCOPED_TRACE(lowFirst ? "layer 2 registered first" : "layer 5 registered first");
        OpenScene fresh;
        auto place = [&](int layer) {
            auto e = std::make_shared<Entity>(0, 0);
            e->setHitbox(10, 10);
            e->set_type("button");
            e->set_layer(layer);
            fresh.add(e);
            fresh.updateLists();
            return e;
        };
        std::shared_ptr<Entity> low, high;
        if (lowFirst) {
            low = place(2);
            high = place(5);
        } else {
            high = place(5);
            low = place(2);
        }
        // The member on the smaller layer number wins.
        EXPECT_EQ(fresh.collidePoint("button", 5, 5), low.get());
        // x = 10 is the box's right edge, 0 + 10, and a point there does not count as inside.
        EXPECT_EQ(fresh.collidePoint("button", 10, 5), nullptr) << "the right edge is outside";
        low->collidable = false;
        // Once the low member stops colliding, the next layer up answers.
        EXPECT_EQ(fresh.collidePoint("button", 5, 5), high.get());
    }
}

TEST_F(SceneQueryTest, CirclesTestPositionsOfEveryMemberStrictlyInside) {
    auto inside = member(2, 2, 1, 1, "spark");
    inside->collidable = false;
    // Its 1000 × 1000 box covers the centre, but only its position is tested. That position lies
    // exactly at radius 5, so it is not strictly inside.
    auto onTheRim = member(5, 0, 1000, 1000, "spark");
    // (2, 2) lies at a distance of √8 < 5 and is collected despite collidable being false. (−8, 0)
    // lies outside.
    auto outside = member(-8, 0, 1, 1, "spark");
    std::vector<Entity*> into;
    scene.collideCircleInto("spark", 0, 0, 5, into);
    EXPECT_EQ(into, std::vector<Entity*>{inside.get()});
}

TEST_F(SceneQueryTest, LinesFindTheFirstMemberAndTheLastFreeSample) {
    // The wall spans x 5..8 and y −2..2. Positions x 5–7 and y −2..1 hit, and the far edges 8 and
    // 2 are outside.
    member(5, -2, 3, 4, "wall");
    struct Case {
        const char* name;
        int fromX, fromY, toX, toY, precision;
        bool hit;
        platform::Point p;
    } cases[] = {
        {"along x, unit steps", 0, 0, 10, 0, 1, true, {4, 0}},
        {"along x, refined from coarse steps", 0, 0, 10, 0, 3, true, {4, 0}},
        {"a precision below 1 counts as 1", 0, 0, 10, 0, 0, true, {4, 0}},
        {"reversed", 20, 0, 0, 0, 1, true, {8, 0}},
        {"reversed and coarse", 20, 0, 0, 0, 3, true, {8, 0}},
        {"hit at the start", 6, 0, 20, 0, 1, true, {5, 0}},
        {"vertical", 6, -20, 6, 20, 1, true, {6, -3}},
        {"vertical and coarse", 6, -20, 6, 20, 5, true, {6, -3}},
        {"nothing on the way", 0, 10, 20, 10, 1, false, {20, 10}},
        {"ending on the wall, unit steps never sample the end", 0, 0, 5, 0, 1, false, {5, 0}},
        {"zero length on the wall", 6, 0, 6, 0, 1, true, {6, 0}},
        {"zero length elsewhere", 0, 0, 0, 0, 1, false, {0, 0}},
        {"shorter than the precision", 0, 0, 3, 0, 4, false, {3, 0}},
    };
    // Each case is run with and without a point, and both runs must return the same member.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The point is preset to (−99, −99), so every case proves it gets written, hit or not.
        platform::Point p(-99, -99);
        Entity* withPoint = scene.collideLine("wall", c.fromX, c.fromY, c.toX, c.toY, c.precision, &p);
        EXPECT_EQ(withPoint != nullptr, c.hit);
        EXPECT_EQ(p, c.p);
        Entity* without = scene.collideLine("wall", c.fromX, c.fromY, c.toX, c.toY, c.precision);
        EXPECT_EQ(without, withPoint);
    }
    // The end point is tested after a coarse walk, but the unit walk that then looks for the last free
    // position never samples the end: with p the hit is lost, without p it is reported.
    platform::Point end;
    EXPECT_EQ(scene.collideLine("wall", 0, 0, 5, 0, 2, &end), nullptr);
    EXPECT_EQ(end, platform::Point(5, 0));
    EXPECT_NE(scene.collideLine("wall", 0, 0, 5, 0, 2), nullptr);

    // The start sample itself hits: the free position lies one step before it.
    platform::Point p;
    // The post covers only the position (0, 0), the start of the line.
    member(0, 0, 1, 1, "post");
    EXPECT_NE(scene.collideLine("post", 0, 0, 10, 0, 1, &p), nullptr);
    EXPECT_EQ(p, platform::Point(-1, 0));
}

TEST_F(SceneQueryTest, NearestSearches) {
    // a's box spans x 10..20 and b's spans −10..0. Without the flag, distances are measured to the
    // members' positions.
    auto a = member(10, 0, 10, 10, "n");
    auto b = member(-10, 0, 10, 10, "n"); // b now heads the list
    // Equal distances: the earlier in the list wins.
    EXPECT_EQ(scene.nearestToPoint("n", 0, 0), b.get());
    // (9, 0) is 1 from a's position (10, 0) and 19 from b's (−10, 0).
    EXPECT_EQ(scene.nearestToPoint("n", 9, 0), a.get());
    EXPECT_EQ(scene.nearestToPoint("n", 4, 5, true), b.get()) << "4 from b's box, 6 from a's";
    EXPECT_EQ(scene.nearestToPoint("n", 5, 5, true), b.get()) << "a tie between the boxes";
    // Rectangles are compared with boxes. The rectangle 21..26 is 1 from a's box. The rectangle
    // −2..3 overlaps b's box at distance 0 and is 7 from a's.
    EXPECT_EQ(scene.nearestToRect("n", 21, 0, 5, 5), a.get());
    EXPECT_EQ(scene.nearestToRect("n", -2, 0, 5, 5), b.get());

    // The entity itself, at distance 0, when it is of the type and has its origin at its corner.
    auto self = member(50, 50, 10, 10, "n");
    // The search does not skip the entity it measures from.
    EXPECT_EQ(scene.nearestToEntity("n", *self), self.get());
    // Measured from the box corner to the positions: the position (3, 0) lies nearer a, the corner nearer b.
    self->x = 3;
    self->y = 0;
    self->setHitbox(10, 10, 5, 0);
    // An empty type takes self out of the "n" candidates.
    self->set_type("");
    EXPECT_EQ(scene.nearestToEntity("n", *self), b.get());
    self->x = -40;
    // With the flag, the box −45..−35 is 25 from b's box and 45 from a's.
    EXPECT_EQ(scene.nearestToEntity("n", *self, true), b.get());
}

TEST_F(SceneQueryTest, NearestToClassKeepsToTheClassInBothModes) {
    auto plain = member(12, 0, 10, 10, "n");
    auto piece = member<Piece>(40, 0, 10, 10, "n");
    auto big = member<BigPiece>(60, 0, 10, 10, "n");
    Entity from(0, 0);
    from.setHitbox(10, 10);
    // plain's box 12..22 lies 2 from the box 0..10, nearer than either piece.
    EXPECT_EQ(scene.nearestToEntity("n", from), plain.get());
    EXPECT_EQ(scene.nearestToClass<Piece>("n", from), piece.get());
    EXPECT_EQ(scene.nearestToClass<Piece>("n", from, true), piece.get());
    // Restricted to BigPiece, the search passes over the nearer Piece.
    EXPECT_EQ(scene.nearestToClass<BigPiece>("n", from, true), big.get());
}

TEST_F(SceneQueryTest, SquaredDistancesBetweenRectanglesAndPoints) {
    struct RectCase {
        const char* name;
        double x2, y2;
        double expected;
    } rects[] = {
        {"overlapping", 5, 5, 0},
        {"touching", 10, 0, 0},
        {"beside", 13, 2, 9},
        {"below", 2, 14, 16},
        {"above", 0, -12, 4},
        {"diagonal", 13, 14, 25},
        {"diagonal to the upper left", -13, -14, 25},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(c.name);
        // Each axis contributes its squared gap. Beside (13, 2) gives a gap of 3 → 9. Above (0,
        // −12) gives −12..−2, a gap of 2 → 4. Diagonal gives 3² + 4² = 25. Touching gives 0.
        // Swapping the rectangles gives the same result.
        EXPECT_EQ(Scene::squareRects(0, 0, 10, 10, c.x2, c.y2, 10, 10), c.expected);
        EXPECT_EQ(Scene::squareRects(c.x2, c.y2, 10, 10, 0, 0, 10, 10), c.expected);
    }
    struct PointCase {
        double px, py;
        double expected;
    } points[] = {{5, 5, 0}, {10, 10, 0}, {13, 5, 9}, {5, -4, 16}, {-3, 5, 9}, {13, 14, 25}, {-3, -4, 25}};
    for (const PointCase& c : points)
        EXPECT_EQ(Scene::squarePointRect(c.px, c.py, 0, 0, 10, 10), c.expected) << c.px << ", " << c.py;
}

TEST_F(SceneQueryTest, CountsLayerEndsAndLookups) {
    auto first = member(0, 0, 1, 1, "a", 3);
    auto seven = member(0, 0, 1, 1, "b", 7);
    auto minusOne = member(0, 0, 1, 1, "a", -1);
    auto sevenAgain = member<Piece>(0, 0, 1, 1, "", 7);
    auto minusOneAgain = member<BigPiece>(0, 0, 1, 1, "", -1);
    minusOneAgain->set_name("last");
    EXPECT_EQ(scene.get_count(), 5);
    EXPECT_EQ(scene.typeCount("a"), 2);
    // The unique types are "a" and "b". Members with an empty type add none.
    EXPECT_EQ(scene.get_uniqueTypes(), 2);
    // Counting by that name finds only the three plain Entities, while the template count takes
    // the exact class only.
    EXPECT_EQ(scene.classCount("com.quarrow.Entity"), 3);
    EXPECT_EQ(scene.classCount<Piece>(), 1) << "the exact class only";
    EXPECT_EQ(scene.layerCount(7), 2);
    EXPECT_EQ(scene.get_layers(), 3);
    // The nearest layer is the largest number. get_nearest gives that layer's first member, and
    // get_farthest gives the last member of the smallest layer.
    EXPECT_EQ(scene.get_layerNearest(), 7);
    EXPECT_EQ(scene.get_layerFarthest(), -1);
    EXPECT_EQ(scene.get_nearest(), seven.get());
    EXPECT_EQ(scene.get_farthest(), minusOneAgain.get());
    EXPECT_EQ(scene.layerFirst(7), seven.get());
    // Layer lists keep insertion order, so the first is the oldest and the last is the newest.
    EXPECT_EQ(scene.layerLast(7), sevenAgain.get());
    EXPECT_EQ(scene.get_first(), first.get());
    EXPECT_EQ(scene.getInstance("last"), minusOneAgain.get());
    EXPECT_EQ(scene.classFirst<Piece>(), sevenAgain.get());
    EXPECT_EQ(scene.classFirst<BigPiece>(), minusOneAgain.get());

    // The type list handed out is the live one: later members show in it.
    const EntityList* as = scene.entitiesForType("a");
    ASSERT_NE(as, nullptr);
    auto later = member(0, 0, 1, 1, "a");
    EXPECT_EQ(as->length(), 3u);
    // The pointer handed out is the live list, and the newest member has become its head.
    EXPECT_EQ(as->first(), later.get());
}

TEST_F(SceneQueryTest, CollectorsAppendInTheirListsOrder) {
    auto piece = member<Piece>(0, 0, 1, 1, "t", 1);
    auto plain = member(0, 0, 1, 1, "t", 1);
    auto big = member<BigPiece>(0, 0, 1, 1, "", 2);
    plain->collidable = false;
    Entity placeholder;
    std::vector<Entity*> into{&placeholder, &placeholder};
    // getType returns the vector it filled. Unlike collisions, it includes the non-collidable
    // member, newest first.
    EXPECT_EQ(&scene.getType("t", into), &into);
    EXPECT_EQ(into, (std::vector<Entity*>{&placeholder, &placeholder, plain.get(), piece.get()}));
    into.resize(1);
    scene.getLayer(1, into);
    // Layer lists give insertion order, the reverse of the type list.
    EXPECT_EQ(into, (std::vector<Entity*>{&placeholder, piece.get(), plain.get()}));
    into.clear();
    scene.getAll(into);
    EXPECT_EQ(into, (std::vector<Entity*>{piece.get(), plain.get(), big.get()}));
    std::vector<Piece*> pieces{nullptr};
    EXPECT_EQ(&scene.getClass(pieces), &pieces);
    // getClass takes derived classes too, so BigPiece counts as a Piece. The existing nullptr
    // stays in front.
    EXPECT_EQ(pieces, (std::vector<Piece*>{nullptr, piece.get(), big.get()}));
    std::vector<BigPiece*> bigs;
    scene.getClass(bigs);
    EXPECT_EQ(bigs, std::vector<BigPiece*>{big.get()});
}

TEST_F(SceneQueryTest, QueuedEntitiesAreNotSeenAndRemovedOnesStillAre) {
    auto staying = member(0, 0, 10, 10, "t");
    auto queued = std::make_shared<Entity>(0, 0);
    queued->setHitbox(10, 10);
    queued->set_type("t");
    scene.add(queued);
    // Both changes are only queued, so the scene still reports staying and does not yet see
    // queued.
    scene.remove(staying);
    EXPECT_EQ(scene.typeCount("t"), 1);
    EXPECT_EQ(scene.collidePoint("t", 5, 5), staying.get());
    scene.updateLists();
    // After the queue is applied, staying is gone and queued answers.
    EXPECT_EQ(scene.collidePoint("t", 5, 5), queued.get());
}
