// Tiles through the layer (Tilesheet::drawTiles into a sprite, then a headless frame) against the same
// quads handed straight to SDL_RenderGeometry, both on SDL's software renderer at the game's window
// size. Prints the layer's cost as a multiple of the raw call's; the target is at most 1.10.
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/RawGeometry.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 568;
constexpr std::uint32_t BACKGROUND = 0x333333;
constexpr int FLAGS = Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA;

// A 64 × 64 texture of sixteen 16 × 16 tiles, each with a transparent border.
std::shared_ptr<BitmapData> makeAtlas() {
    auto atlas = std::make_shared<BitmapData>(64, 64, true, 0);
    for (int i = 0; i < 16; ++i) {
        auto shade = static_cast<std::uint32_t>(64 + i * 12);
        atlas->fillRect(Rectangle((i % 4) * 16 + 1, (i / 4) * 16 + 1, 14, 14),
                        0xFF000000 | (shade << 16) | ((255 - shade) << 8) | 0x80);
    }
    return atlas;
}

// Records as the engine's atlases write them: 14 numbers a tile, spread over the window.
std::vector<double> makeRecords(int tiles) {
    std::vector<double> data;
    data.reserve(static_cast<std::size_t>(tiles) * 14);
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < tiles; ++i) {
        int tile = static_cast<int>(next(16));
        data.insert(data.end(), {next(WIDTH - 16), next(HEIGHT - 16), double(tile % 4 * 16), double(tile / 4 * 16),
                                 16, 16, 1, 0, 0, 1, 1, 1, 1, 1});
    }
    return data;
}

// The layer's side: a headless stage, drawing at every step as the window loop does, whose one sprite
// takes the tiles each frame.
class LayerFrames {
public:
    LayerFrames() {
        Headless::setRenderEveryStep(true);
        Headless::start(
            WIDTH, HEIGHT,
            [this] {
                _sprite = std::make_shared<Sprite>();
                Lib::current()->addChild(_sprite);
            },
            60, BACKGROUND);
    }
    ~LayerFrames() { Headless::shutdown(); }
    LayerFrames(const LayerFrames&) = delete;
    LayerFrames& operator=(const LayerFrames&) = delete;

    // What the engine does each frame: clear the scene sprite, flush the batch, render.
    void draw(const Tilesheet& sheet, const std::vector<double>& records) {
        _sprite->graphics().clear();
        sheet.drawTiles(_sprite->graphics(), records, false, FLAGS, static_cast<int>(records.size()));
        Headless::step();
    }

private:
    std::shared_ptr<Sprite> _sprite;
};

// The raw side: the quads the layer would draw for `records`, converted once for SDL.
void prepareRaw(RawGeometry& raw, const Tilesheet& sheet, const BitmapData& atlas,
                const std::vector<double>& records) {
    Graphics graphics;
    sheet.drawTiles(graphics, records, false, FLAGS);
    raw.setTexture(atlas);
    raw.setVertices(graphics.batches().at(0).vertices);
}

void BM_Layer(benchmark::State& state) {
    auto atlas = makeAtlas();
    Tilesheet sheet(atlas);
    auto records = makeRecords(static_cast<int>(state.range(0)));
    LayerFrames layer;
    for (auto _ : state)
        layer.draw(sheet, records);
}

void BM_Raw(benchmark::State& state) {
    auto atlas = makeAtlas();
    Tilesheet sheet(atlas);
    RawGeometry raw(WIDTH, HEIGHT);
    prepareRaw(raw, sheet, *atlas, makeRecords(static_cast<int>(state.range(0))));
    for (auto _ : state) raw.drawFrame(BACKGROUND);
}

// Both paths frame by frame in turn, timed separately: a machine that gets busier or quieter during the
// run then slows both alike, so their ratio holds where two separate runs would drift apart.
void BM_Ratio(benchmark::State& state) {
    auto atlas = makeAtlas();
    Tilesheet sheet(atlas);
    auto records = makeRecords(static_cast<int>(state.range(0)));
    LayerFrames layer;
    RawGeometry raw(WIDTH, HEIGHT);
    prepareRaw(raw, sheet, *atlas, records);

    using Clock = std::chrono::steady_clock;
    Clock::duration layerTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.draw(sheet, records);
        auto t1 = Clock::now();
        raw.drawFrame(BACKGROUND);
        auto t2 = Clock::now();
        layerTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["ratio"] = std::chrono::duration<double>(layerTime).count() /
                              std::chrono::duration<double>(rawTime).count();
}

BENCHMARK(BM_Layer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps the ratios to print them together at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto ratio = run.counters.find("ratio");
            if (ratio == run.counters.end()) continue;
            // With repetitions, the median stands for them all.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                ratios[run.run_name.args] = ratio->second.value;
            }
        }
    }
    std::map<std::string, double> ratios;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [tiles, ratio] : reporter.ratios) {
        std::printf("%s tiles: the layer takes %.3f× the time of the raw SDL_RenderGeometry call (target ≤ 1.10)\n",
                    tiles.c_str(), ratio);
    }
    benchmark::Shutdown();
    return 0;
}
