// One entity tested against the 10,000 members of a collision type. The "per_test" counter is the time
// of one entity-against-entity test (printed in ns): for plain boxes, for hitbox masks on both sides, for
// a polygon mask, and for the scene's rectangle query over the same members. The shaped masks made of
// cells (tile grids, pixel masks) are timed one test at a time, each test walking to the end without a hit.
#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/masks/Masks.h"
#include "platform/BitmapData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

using namespace quarrow;

namespace {

constexpr int MEMBERS = 10000;

enum class Shapes { Boxes, Hitboxes };

// A scene of MEMBERS 8 × 8 entities of type "solid" on a 100 × 100 grid with gaps, and an 8 × 8 mover;
// with hitboxes, members and mover carry hitbox masks.
struct Field {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::shared_ptr<Entity> mover = std::make_shared<Entity>();

    explicit Field(Shapes shapes) {
        for (int i = 0; i < MEMBERS; ++i) {
            auto e = std::make_shared<Entity>((i % 100) * 10.0, (i / 100) * 10.0);
            if (shapes == Shapes::Boxes)
                e->setHitbox(8, 8);
            else
                e->set_mask(std::make_shared<masks::Hitbox>(8, 8));
            e->set_type("solid");
            scene->add(e);
        }
        mover->setHitbox(8, 8);
        if (shapes == Shapes::Hitboxes) mover->set_mask(std::make_shared<masks::Hitbox>(8, 8));
        scene->add(mover);
        scene->updateLists();
    }
};

void perTest(benchmark::State& state) {
    state.counters["per_test"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * MEMBERS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The mover is tested beyond the grid's far corner, so every box test fails.
void collideMissing(benchmark::State& state, Shapes shapes) {
    QRW::reset();
    Field field(shapes);
    for (auto _ : state)
        benchmark::DoNotOptimize(field.mover->collide("solid", 1001, 1001));
    perTest(state);
}

// With plain boxes no mask is asked.
void BM_CollideBoxesMissing(benchmark::State& state) {
    collideMissing(state, Shapes::Boxes);
}
BENCHMARK(BM_CollideBoxesMissing);

// The same walk through a member type whose every entity has a hitbox mask.
void BM_CollideHitboxesMissing(benchmark::State& state) {
    collideMissing(state, Shapes::Hitboxes);
}
BENCHMARK(BM_CollideHitboxesMissing);

// collideInto of the whole list of hitbox members by an entity carrying `mask`, which overlaps them all.
void collideIntoHitboxes(benchmark::State& state, std::shared_ptr<Mask> mask) {
    QRW::reset();
    Field field(Shapes::Hitboxes);
    auto big = std::make_shared<Entity>();
    big->set_mask(std::move(mask));
    field.scene->add(big);
    field.scene->updateLists();
    std::vector<Entity*> into;
    into.reserve(MEMBERS);
    for (auto _ : state) {
        into.clear();
        big->collideInto("solid", 0, 0, into);
        benchmark::DoNotOptimize(into.data());
    }
    state.counters["hits"] = static_cast<double>(into.size());
    perTest(state);
}

// Every member is checked and its mask asked, which finds each of them.
void BM_CollideIntoHitboxesAllHit(benchmark::State& state) {
    collideIntoHitboxes(state, std::make_shared<masks::Hitbox>(1000, 1000));
}
BENCHMARK(BM_CollideIntoHitboxesAllHit);

// A polygon mover against hitbox members whose boxes all overlap its own: each test is a separating-axis
// test.
void BM_CollideIntoPolygonAgainstHitboxes(benchmark::State& state) {
    collideIntoHitboxes(state, masks::Polygon::createPolygon(8, 500));
}
BENCHMARK(BM_CollideIntoPolygonAgainstHitboxes);

// The scene's rectangle query over the same members, none of them hit.
void BM_SceneCollideRectMissing(benchmark::State& state) {
    QRW::reset();
    Field field(Shapes::Boxes);
    for (auto _ : state)
        benchmark::DoNotOptimize(field.scene->collideRect("solid", 1001, 1001, 1, 1));
    perTest(state);
}
BENCHMARK(BM_SceneCollideRectMissing);

// Where the other shape lies in a cell mask, relative to its own parent.
constexpr double HALF_PIXEL = 0.5;

// Times one test of asking against asked, each carried by an entity of its own at the given position.
void timeCollide(benchmark::State& state, const std::shared_ptr<Mask>& asking, platform::Point askingAt,
                 const std::shared_ptr<Mask>& asked, platform::Point askedAt) {
    Entity askingOwner(askingAt.x, askingAt.y);
    askingOwner.set_mask(asking);
    Entity askedOwner(askedAt.x, askedAt.y);
    askedOwner.set_mask(asked);
    for (auto _ : state)
        benchmark::DoNotOptimize(asking->collide(*asked));
}

// A small polygon in the middle of a 100 × 100 grid of 10-pixel tiles whose only solid tiles lie in the far
// corner: the test finds nothing, after walking the tiles it looks at.
void BM_PolygonAgainstGrid(benchmark::State& state) {
    QRW::reset();
    auto grid = std::make_shared<masks::Grid>(1000, 1000, 10, 10);
    grid->setRect(95, 95, 5, 5);
    timeCollide(state, masks::Polygon::createPolygon(8, 20), {500 + HALF_PIXEL, 500 + HALF_PIXEL}, grid,
                {0, 0});
}
BENCHMARK(BM_PolygonAgainstGrid);

// Two 100 × 100 grids of 10- and 8-pixel tiles overlapping over a quarter of their area, half a pixel off,
// solid in checkerboards that never meet: every tile of the overlap is looked at.
void BM_GridAgainstGrid(benchmark::State& state) {
    QRW::reset();
    auto coarse = std::make_shared<masks::Grid>(1000, 1000, 10, 10);
    for (int row = 0; row < 100; ++row)
        for (int column = row % 2; column < 100; column += 2)
            coarse->setTileXY(column, row);
    timeCollide(state, coarse, {0, 0}, std::make_shared<masks::Grid>(800, 800, 8, 8),
                {500 + HALF_PIXEL, 500 + HALF_PIXEL});
}
BENCHMARK(BM_GridAgainstGrid);

// Two 128 × 128 pixel masks overlapping over a quarter of their area, half a pixel off, the one clear where
// the other is opaque: every pixel of the overlap is read.
void BM_PixelmaskAgainstPixelmask(benchmark::State& state) {
    QRW::reset();
    auto left = std::make_shared<platform::BitmapData>(128, 128, true, 0xFF000000);
    left->fillRect(platform::Rectangle(64, 64, 64, 64), 0);
    timeCollide(state, std::make_shared<masks::Pixelmask>(left), {0, 0},
                std::make_shared<masks::Pixelmask>(
                    std::make_shared<platform::BitmapData>(128, 128, true, 0xFF000000)),
                {64 + HALF_PIXEL, 64 + HALF_PIXEL});
}
BENCHMARK(BM_PixelmaskAgainstPixelmask);

} // namespace

BENCHMARK_MAIN();
