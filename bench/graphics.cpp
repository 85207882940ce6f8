// Image entities drawn by the engine in HARDWARE mode (scene update and render pass, atlas batching,
// tile records, a headless frame on SDL's software renderer at the game's window size) against the same
// quads handed straight to SDL_RenderGeometry. The "ratio" counter is the engine frame's cost as a
// multiple of the raw call's; the target is at most 1.2.
#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/TileAtlas.h"
#include "platform/Headless.h"
#include "platform/RawGeometry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

using namespace quarrow;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 568;
constexpr std::uint32_t BACKGROUND = 0x333333;

// A 64 × 64 texture of sixteen 16 × 16 pictures with transparent borders, cut as a tile atlas.
std::shared_ptr<TileAtlas> makeAtlas() {
    auto bitmap = std::make_shared<platform::BitmapData>(64, 64, true, 0);
    for (int i = 0; i < 16; ++i) {
        auto shade = static_cast<std::uint32_t>(64 + i * 12);
        bitmap->fillRect(platform::Rectangle((i % 4) * 16 + 1, (i / 4) * 16 + 1, 14, 14),
                         0xFF000000 | (shade << 16) | ((255 - shade) << 8) | 0x80);
    }
    auto atlas = std::make_shared<TileAtlas>(AtlasData::create(bitmap));
    atlas->prepare(16, 16);
    return atlas;
}

/// A running engine on a headless stage whose scene shows count images of one texture.
class ImageFrame {
public:
    explicit ImageFrame(int count) {
        QRW::reset();
        platform::Headless::start(WIDTH, HEIGHT, nullptr, 60, BACKGROUND);
        _engine = std::make_shared<Engine>(WIDTH, HEIGHT, 60, false, RenderMode::HARDWARE);
        _engine->attach();
        _atlas = makeAtlas();
        auto scene = std::make_shared<Scene>();
        std::uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
        };
        for (int i = 0; i < count; ++i) {
            auto image = std::make_shared<Image>(_atlas->getRegion(next(16)));
            image->smooth = false;
            scene->addGraphic(image, 0, next(WIDTH - 16), next(HEIGHT - 16));
        }
        _engine->set_scene(scene);
        _scene = scene;
        platform::Headless::step(2); // the scene becomes current; every array reaches its size
    }
    ~ImageFrame() {
        _scene.reset();
        _engine.reset();
        platform::Headless::shutdown();
        AtlasData::destroyAll();
        QRW::reset();
    }
    void step() { platform::Headless::step(); }
    /// The scene's render pass alone: tiles queued and handed to the sprite, nothing rasterised.
    void renderPass() { _scene->render(); }
    /// The scene's update alone.
    void updatePass() { _scene->update(); }
    /// The quads of the last frame, as the platform received them.
    const std::vector<platform::Vertex>& vertices() const { return _scene->sprite->graphics().batches().at(0).vertices; }
    const platform::BitmapData& texture() const { return *_atlas->data()->tilesheet().image(); }

private:
    std::shared_ptr<Engine> _engine;
    std::shared_ptr<Scene> _scene;
    std::shared_ptr<TileAtlas> _atlas;
};

void BM_EngineImages(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) frame.step();
}

// The engine's share of a frame, without the platform's rasterising.
void BM_RenderPass(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) frame.renderPass();
}

void BM_UpdatePass(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) frame.updatePass();
}

void BM_RawQuads(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    platform::RawGeometry raw(WIDTH, HEIGHT);
    raw.setTexture(frame.texture());
    raw.setVertices(frame.vertices());
    for (auto _ : state) raw.drawFrame(BACKGROUND);
}

// Both paths frame by frame in turn, timed separately, so that a machine getting busier or quieter
// during the run slows both alike.
void BM_Ratio(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    platform::RawGeometry raw(WIDTH, HEIGHT);
    raw.setTexture(frame.texture());
    raw.setVertices(frame.vertices());
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame.step();
        auto t1 = Clock::now();
        raw.drawFrame(BACKGROUND);
        auto t2 = Clock::now();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(engineTime).count() / std::chrono::duration<double>(rawTime).count();
}

BENCHMARK(BM_EngineImages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawQuads)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
