// Time of reading the game's shipped pictures whole: the engine's read (BitmapData::fromPNG, then its
// pixels touched) beside libpng's own simplified read of the same bytes (png_image_finish_read into
// BGRA, the engine's byte order, in room for the pixels made per picture as the engine makes it). Both
// give the same pixels: the pictures are read both ways once before anything is timed, and a picture on
// which they part fails every benchmark. The engine's reader does more around the same inflate (the file
// copied to be kept, outlined and its lengths checked before libpng is given it); the target is that it costs
// at most 1.1 times libpng's simplified read. All run in one process, so that their figures are taken under
// the same load on the machine:
// - BM_ShippedPng/engine and BM_ShippedPng/libpng: every embedded picture (the three scales, the debug
//   console's and the preloader's), each read once an iteration by the one reader.
// - BM_ShippedPng/ratio: both readers in turn, picture by picture, each read timed with a steady clock
//   (which reader goes first changes with every picture, so that neither always finds the file in cache);
//   "ratio" is the engine's time over libpng's over the whole run, "engine_ms" and "libpng_ms" their
//   times an iteration.
// - BM_LargestPng/engine, /libpng and /ratio: the same for the picture of most pixels alone (its id is
//   the label), a figure for one large file.
#include "app/DefaultAssetLibrary.h"
#include "platform/BitmapData.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

/// One shipped picture: its id, and its bytes as fromPNG takes them (copied once, before any timing).
struct Picture {
    std::string id;
    std::vector<std::uint8_t> bytes;
};

/// The pictures a benchmark reads, or why it cannot.
struct PictureSet {
    std::vector<const Picture*> pictures;
    std::string label;
    std::string fault;
};

/// Reads bytes whole by the engine, and touches the pixels.
void engineRead(const std::vector<std::uint8_t>& bytes) {
    const auto picture = platform::BitmapData::fromPNG(bytes);
    benchmark::DoNotOptimize(picture->pixels().back());
}

/// Reads bytes whole by libpng's simplified interface into pixels (made here, zeroed as the engine's
/// are), which it hands to keep when given one.
void libpngRead(const std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>* keep = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng frees the image itself on an error and at the end of a read; this covers a throw between.
    struct Freed {
        png_image* image;
        ~Freed() { png_image_free(image); }
    } freed{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t{image.width} * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    benchmark::DoNotOptimize(pixels.back());
    if (keep) *keep = std::move(pixels);
}

/// Why the two readers part on picture, or empty when they give the same pixels; counts its pixels.
std::string partingOf(const Picture& picture, std::size_t& pixelCount) {
    try {
        const auto engine = platform::BitmapData::fromPNG(picture.bytes);
        std::vector<std::uint32_t> libpng;
        libpngRead(picture.bytes, &libpng);
        pixelCount = libpng.size();
        if (engine->pixels() != libpng) return picture.id + ": the readers give other pixels";
    } catch (const std::exception& e) {
        return picture.id + ": " + e.what();
    }
    return {};
}

/// Every embedded picture, and the one of most pixels (the larger file where two tie), each checked.
struct Shipped {
    std::vector<Picture> pictures;
    PictureSet all;
    PictureSet largest;

    // The sets point into pictures.
    Shipped(const Shipped&) = delete;
    Shipped& operator=(const Shipped&) = delete;

    Shipped() {
        for (const tessolin::EmbeddedAsset& asset : tessolin::DefaultAssetLibrary::embedded())
            if (std::strcmp(asset.kind, "IMAGE") == 0)
                pictures.push_back(
                    {asset.id, std::vector<std::uint8_t>(asset.data, asset.data + asset.size)});
        std::size_t mostPixels = 0;
        const Picture* largestPicture = nullptr;
        for (const Picture& picture : pictures) {
            std::size_t pixelCount = 0;
            const std::string parting = partingOf(picture, pixelCount);
            if (all.fault.empty()) all.fault = parting;
            all.pictures.push_back(&picture);
            if (pixelCount > mostPixels || (pixelCount == mostPixels && largestPicture &&
                                            picture.bytes.size() > largestPicture->bytes.size())) {
                mostPixels = pixelCount;
                largestPicture = &picture;
            }
        }
        if (pictures.empty()) all.fault = "no picture is embedded";
        all.label = std::to_string(pictures.size()) + " pictures";
        largest.fault = all.fault;
        if (largestPicture) {
            largest.pictures.push_back(largestPicture);
            largest.label = largestPicture->id;
        }
    }
};

const Shipped& shipped() {
    static const Shipped pictures;
    return pictures;
}

enum class Reading { ENGINE, LIBPNG, RATIO };

/// Seconds that read takes.
template <typename Read> double timed(const Read& read) {
    const auto start = std::chrono::steady_clock::now();
    read();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void readPictures(benchmark::State& state, const PictureSet& set, Reading reading) {
    if (!set.fault.empty()) {
        state.SkipWithError(set.fault.c_str());
        return;
    }
    double engineSeconds = 0, libpngSeconds = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        for (const Picture* picture : set.pictures) {
            const std::vector<std::uint8_t>& bytes = picture->bytes;
            if (reading == Reading::ENGINE) {
                engineRead(bytes);
            } else if (reading == Reading::LIBPNG) {
                libpngRead(bytes);
            } else if (engineFirst) {
                engineSeconds += timed([&] { engineRead(bytes); });
                libpngSeconds += timed([&] { libpngRead(bytes); });
            } else {
                libpngSeconds += timed([&] { libpngRead(bytes); });
                engineSeconds += timed([&] { engineRead(bytes); });
            }
            engineFirst = !engineFirst;
        }
    }
    state.SetLabel(set.label);
    if (reading == Reading::RATIO && libpngSeconds > 0) {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["ratio"] = engineSeconds / libpngSeconds;
        state.counters["engine_ms"] = engineSeconds * 1000 / iterations;
        state.counters["libpng_ms"] = libpngSeconds * 1000 / iterations;
    }
}

void BM_ShippedPng(benchmark::State& state, Reading reading) {
    readPictures(state, shipped().all, reading);
}

void BM_LargestPng(benchmark::State& state, Reading reading) {
    readPictures(state, shipped().largest, reading);
}

} // namespace

// A whole set takes about a second: a few of them, so that a figure is not one read's.
BENCHMARK_CAPTURE(BM_ShippedPng, engine, Reading::ENGINE)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShippedPng, libpng, Reading::LIBPNG)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShippedPng, ratio, Reading::RATIO)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargestPng, engine, Reading::ENGINE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargestPng, libpng, Reading::LIBPNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargestPng, ratio, Reading::RATIO)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
