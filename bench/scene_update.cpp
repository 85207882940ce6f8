// One engine step of a scene of 1,000 and 10,000 entities, each running its own looping tween of x, an
// update hook and an animated graphic: the queues applied, the scene's entities updated, removals
// applied. Reports nanoseconds per entity per frame and the heap allocations of a steady-state frame,
// which must be 0.
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Ease.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long long> allocations{0};

class Mover : public quarrow::Entity {
public:
    void update() override { y += 0.5; }
};

class Blinker : public quarrow::Graphic {
public:
    Blinker() { active = true; }
    void update() override { set_visible(!get_visible()); }
};

// The engine's order within one step, for the scene part of it.
void step(quarrow::Scene& scene) {
    scene.updateLists();
    if (scene.get_hasTween()) scene.updateTweens();
    scene.update();
    scene.updateLists(false);
}

void BM_SceneUpdate(benchmark::State& state) {
    quarrow::QRW::reset();
    quarrow::QRW::elapsed = 1.0 / 60;
    const auto count = static_cast<int>(state.range(0));
    auto scene = std::make_shared<quarrow::Scene>();
    for (int i = 0; i < count; ++i) {
        auto e = std::make_shared<Mover>();
        e->x = i;
        e->set_layer(i % 8);
        e->set_type(i % 2 ? "piece" : "cell");
        e->set_graphic(std::make_shared<Blinker>());
        auto t = std::make_shared<quarrow::VarTween>(nullptr, quarrow::TweenType::Looping);
        e->addTween(t);
        t->tween(e, "x", i + 100, 1.5, quarrow::Ease::quadInOut);
        scene->add(e);
    }
    // Warm-up: the additions, and every reusable buffer grown to its steady size.
    for (int i = 0; i < 3; ++i) step(*scene);

    long long before = allocations.load();
    for (auto _ : state) step(*scene);
    long long made = allocations.load() - before;

    state.counters["ns_per_entity_frame"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    if (made != 0) state.SkipWithError("a steady-state frame allocated on the heap");
    scene.reset();
    quarrow::QRW::reset();
}

} // namespace

BENCHMARK(BM_SceneUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Counts every heap allocation of the process, so that the frame loop above can show it makes none. The
// replacements pair malloc with free themselves, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
