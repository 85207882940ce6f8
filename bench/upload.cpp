// Memory of uploading one of our largest pictures, 1792 × 1590 pixels (the bear's body strip, from the
// program's embedded assets), drawn small as the 320-pixel window shows the 1242-pixel world: the texture is
// made at the drawn size, from a picture whose pixels are not held (decoded from PNG when needed). Each
// benchmark reports "peak_bytes", the most bytes allocated at once during one upload above what was
// held before it (every malloc of the process counts: libpng's, zlib's and SDL's as well as ours), and
// "kept_bytes", what is still held after it.
// - BM_ShrinkWhole: the picture decoded whole, then shrunk (the way uploads went before they read rows).
// - BM_ShrinkRows: the picture decoded a band of rows at a time, each band shrunk as it comes.
// - BM_UploadFrame: a headless frame of the stage that uploads the picture, as the window's renderer
//   does it (the texture's own memory included).
// - BM_UploadFrameAtSize: the same with the picture drawn at its own size, its texture filled a band
//   of rows at a time (11.4 MB of texture: what the frame holds beyond it is the bands' cost).
#include "app/DefaultAssetLibrary.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/TextureScale.h"

#include "support/LiveBytes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* PICTURE = "graphics/2/bear_body_strip.png";
// The window's 320 pixels over the world's 1242.
constexpr double DRAWN_SCALE = 320.0 / 1242.0;

const tessolin::EmbeddedAsset& embeddedPicture() {
    for (const tessolin::EmbeddedAsset& asset : tessolin::DefaultAssetLibrary::embedded()) {
        if (std::strcmp(asset.id, PICTURE) == 0) return asset;
    }
    throw std::runtime_error(std::string(PICTURE) + " is not embedded");
}

std::shared_ptr<platform::BitmapData> pictureNotHeld() {
    const tessolin::EmbeddedAsset& asset = embeddedPicture();
    return platform::BitmapData::fromPNGOnDemand(nullptr, asset.data, static_cast<std::size_t>(asset.size));
}

int drawnSide(int side) {
    return std::max(1, static_cast<int>(std::ceil(side * DRAWN_SCALE)));
}

/// Runs upload once per iteration, each on a picture fresh from its PNG after prepare, and reports the
/// largest peak.
template <typename Prepare, typename Upload>
void measure(benchmark::State& state, const Prepare& prepare, const Upload& upload) {
    std::int64_t peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto picture = pictureNotHeld();
        prepare(picture);
        const std::int64_t before = bench::startPeak();
        state.ResumeTiming();
        upload(*picture);
        state.PauseTiming();
        peak = std::max(peak, bench::peakBytes() - before);
        kept = bench::liveBytes() - before;
        state.ResumeTiming();
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["kept_bytes"] = static_cast<double>(kept);
}

void nothingToPrepare(const std::shared_ptr<platform::BitmapData>&) {}

void BM_ShrinkWhole(benchmark::State& state) {
    measure(state, nothingToPrepare, [](const platform::BitmapData& picture) {
        picture.withPixels([&](const std::uint32_t* pixels) {
            auto small = platform::shrinkByArea(pixels, picture.width(), picture.height(),
                                                drawnSide(picture.width()), drawnSide(picture.height()));
            benchmark::DoNotOptimize(small.data());
        });
    });
}

void BM_ShrinkRows(benchmark::State& state) {
    measure(state, nothingToPrepare, [](const platform::BitmapData& picture) {
        platform::AreaShrink shrink(picture.width(), picture.height(), drawnSide(picture.width()),
                                    drawnSide(picture.height()));
        picture.withRows([&](int, int count, const std::uint32_t* rows) { shrink.addRows(rows, count); });
        auto small = shrink.finish();
        benchmark::DoNotOptimize(small.data());
    });
}

void uploadFrame(benchmark::State& state, double scale) {
    platform::Headless::setRenderEveryStep(true);
    std::shared_ptr<platform::Sprite> sprite;
    platform::Headless::start(320, 568, [&] {
        sprite = std::make_shared<platform::Sprite>();
        platform::Lib::current()->addChild(sprite);
    });
    auto showOnly = [&, scale](const std::shared_ptr<platform::BitmapData>& picture) {
        // A frame without the last picture lets its texture go, then the new one is laid out.
        sprite->graphics().clear();
        platform::Headless::step();
        platform::Tilesheet sheet(picture);
        std::vector<double> record{0,     0, 0, 0,    double(picture->width()), double(picture->height()),
                                   scale, 0, 0, scale};
        sheet.drawTiles(sprite->graphics(), record, true,
                        platform::Tilesheet::TILE_RECT | platform::Tilesheet::TILE_TRANS_2x2);
    };
    measure(state, showOnly, [](const platform::BitmapData&) { platform::Headless::step(); });
    sprite->graphics().clear();
    platform::Headless::shutdown();
    platform::Headless::setRenderEveryStep(false);
}

void BM_UploadFrame(benchmark::State& state) {
    uploadFrame(state, DRAWN_SCALE);
}

void BM_UploadFrameAtSize(benchmark::State& state) {
    uploadFrame(state, 1);
}

} // namespace

BENCHMARK(BM_ShrinkWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadFrameAtSize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
