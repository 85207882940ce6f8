// Still images drawn by the engine in HARDWARE mode against a plain SDL program drawing the same picture,
// both at the game's window size on SDL's software renderer (the headless stage's), each frame in the
// same three steps:
// - update: the engine's update pass over the scene; the plain program has nothing to update for
//   images that stand still;
// - render: the engine's render pass (tile records into atlas batches, batches into the stage's
//   triangles) and the platform renderer's conversion of them; the plain program writes the quads of
//   its list of images (position and atlas cell) into SDL's vertex format;
// - present: the target cleared, every triangle drawn and the frame flushed, one SDL_RenderGeometry
//   call for the plain program.
// The "ratio" counter is the engine frame's cost as a multiple of the plain program's; the target is
// at most 1.2. BM_RenderPass and BM_UpdatePass time the engine's two passes alone.
#include "engine/Engine.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/TileAtlas.h"
#include "platform/Headless.h"
#include "platform/RawGeometry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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
        platform::Headless::setRenderEveryStep(true); // each step draws, as the window loop does
        platform::Headless::setCoverageCounted(false); // nor does it measure what it covers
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
            int cell = next(16);
            auto image = std::make_shared<Image>(_atlas->getRegion(cell));
            image->smooth = false;
            int x = next(WIDTH - 16), y = next(HEIGHT - 16);
            scene->addGraphic(image, 0, x, y);
            // The engine draws one layer's images in the order they were added: the list keeps it.
            _placed.push_back({static_cast<float>(x), static_cast<float>(y), cell});
        }
        _engine->set_scene(scene);
        _scene = scene;
        platform::Headless::step(2); // the scene becomes current; every array reaches its size
    }
    ~ImageFrame() {
        _scene.reset();
        _engine.reset();
        quarrow::resetGlobals();
    }
    void step() { platform::Headless::step(); }
    /// The scene's render pass alone: tiles queued and handed to the sprite, nothing rasterised.
    void renderPass() { _scene->render(); }
    /// The scene's update alone.
    void updatePass() { _scene->update(); }
    /// The quads of the last frame, as the platform received them.
    const platform::VertexList& vertices() const { return _scene->sprite->graphics().batches().at(0).vertices; }
    const platform::BitmapData& texture() const { return *_atlas->data()->tilesheet().image(); }

    /// One image as the plain program keeps it: where it stands and which cell of the texture it shows.
    struct Placed {
        float x, y;
        int cell;
    };
    const std::vector<Placed>& placed() const { return _placed; }

private:
    std::shared_ptr<Engine> _engine;
    std::shared_ptr<Scene> _scene;
    std::shared_ptr<TileAtlas> _atlas;
    std::vector<Placed> _placed;
};

/// The plain SDL program: its list of images, turned into triangles and drawn in one call every frame.
class PlainProgram {
public:
    explicit PlainProgram(const ImageFrame& frame) : _raw(WIDTH, HEIGHT), _placed(frame.placed()) {
        _raw.setTexture(frame.texture());
    }
    void frame() {
        _vertices.clear();
        for (const ImageFrame::Placed& p : _placed) {
            float u0 = static_cast<float>(p.cell % 4) / 4, v0 = static_cast<float>(p.cell / 4) / 4;
            float u1 = u0 + 0.25f, v1 = v0 + 0.25f;
            platform::Vertex tl{p.x, p.y, u0, v0, 1, 1, 1, 1}, tr{p.x + 16, p.y, u1, v0, 1, 1, 1, 1};
            platform::Vertex br{p.x + 16, p.y + 16, u1, v1, 1, 1, 1, 1}, bl{p.x, p.y + 16, u0, v1, 1, 1, 1, 1};
            _vertices.insert(_vertices.end(), {tl, tr, br, tl, br, bl});
        }
        _raw.setVertices(_vertices);
        _raw.drawFrame(BACKGROUND);
    }
    const platform::VertexList& vertices() const { return _vertices; }

private:
    platform::RawGeometry _raw;
    std::vector<ImageFrame::Placed> _placed;
    platform::VertexList _vertices;
};

// Whether two lists of triangles draw the same: the same corners and texture coordinates in the same order.
bool samePicture(const platform::VertexList& a, const platform::VertexList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || std::abs(a[i].u - b[i].u) > 1e-6f ||
            std::abs(a[i].v - b[i].v) > 1e-6f || a[i].a != b[i].a)
            return false;
    }
    return true;
}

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

void BM_PlainQuads(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    PlainProgram plain(frame);
    for (auto _ : state) plain.frame();
}

// Both paths frame by frame in turn, timed separately, so that a machine getting busier or quieter
// during the run slows both alike.
void BM_Ratio(benchmark::State& state) {
    ImageFrame frame(static_cast<int>(state.range(0)));
    PlainProgram plain(frame);
    plain.frame();
    if (!samePicture(frame.vertices(), plain.vertices())) {
        state.SkipWithError("the plain program draws another picture than the engine");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame.step();
        auto t1 = Clock::now();
        plain.frame();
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
BENCHMARK(BM_PlainQuads)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
