// One entity tested against the 10,000 members of a collision type. The "per_test" counter is the time
// of one entity-against-entity test (printed in ns): for plain boxes, for hitbox masks on both sides, for
// a polygon mask, and for the scene's rectangle query over the same members.
#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/masks/Masks.h"

#include <benchmark/benchmark.h>

#include <memory>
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

// The mover is tested beyond the grid's far corner, so every box test fails and no mask is asked.
void BM_CollideBoxesMissing(benchmark::State& state) {
    QRW::reset();
    Field field(Shapes::Boxes);
    for (auto _ : state)
        benchmark::DoNotOptimize(field.mover->collide("solid", 1001, 1001));
    perTest(state);
}
BENCHMARK(BM_CollideBoxesMissing);

// The same walk through a member type whose every entity has a hitbox mask.
void BM_CollideHitboxesMissing(benchmark::State& state) {
    QRW::reset();
    Field field(Shapes::Hitboxes);
    for (auto _ : state)
        benchmark::DoNotOptimize(field.mover->collide("solid", 1001, 1001));
    perTest(state);
}
BENCHMARK(BM_CollideHitboxesMissing);

// collideInto of the whole list: every member is checked and its mask asked, which finds each of them.
void BM_CollideIntoHitboxesAllHit(benchmark::State& state) {
    QRW::reset();
    Field field(Shapes::Hitboxes);
    auto big = std::make_shared<Entity>();
    big->set_mask(std::make_shared<masks::Hitbox>(1000, 1000));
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
BENCHMARK(BM_CollideIntoHitboxesAllHit);

// A polygon mover against hitbox members whose boxes all overlap its own: each test is a separating-axis
// test.
void BM_CollideIntoPolygonAgainstHitboxes(benchmark::State& state) {
    QRW::reset();
    Field field(Shapes::Hitboxes);
    auto big = std::make_shared<Entity>();
    big->set_mask(masks::Polygon::createPolygon(8, 500));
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

} // namespace

BENCHMARK_MAIN();
