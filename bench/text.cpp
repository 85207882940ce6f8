// Text costs per change: a 100-character text laid out and rasterised by a platform text field, and a
// score text graphic that gets a new number every frame (layout, rasterising into its bitmap and the
// image buffer rebuild), in both render modes. One iteration is one change, so the time column reads
// microseconds per change. The glyph caches are warm, as they are after the first frames of a game. Faces:
// the repository's pixel face and cozy face.
#include "engine/graphics/Text.h"
#include "engine/QRW.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "platform/Font.h"
#include "platform/TextField.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

using namespace quarrow;

namespace {

void registerFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    platform::Font::registerFontFile("font/04B_03__.ttf", (root / "assets/font/04B_03__.ttf").string());
    platform::Font::registerFontFile("font/cozy.ttf", (root / "assets/font/cozy.ttf").string());
}

// Two different texts of 100 characters, so that every iteration is a change.
const std::string TEXTS[2] = {
    "The quick brown fox jumps over the lazy dog while the puzzle pieces slide into their places: 1234567",
    "Every domino that touches a neighbour one apart lights up, and a chain of them clears for n squared.",
};

void BM_FieldLayoutAndRasterise(benchmark::State& state, const char* font) {
    registerFonts();
    platform::TextField field;
    field.set_defaultTextFormat(platform::TextFormat(std::string(font), 16.0, 0xFFFFFF));
    field.set_width(1200);
    field.set_height(24);
    int i = 0;
    for (auto _ : state) {
        field.set_text(TEXTS[i++ & 1]);
        benchmark::DoNotOptimize(field.renderedBitmap());
    }
}
BENCHMARK_CAPTURE(BM_FieldLayoutAndRasterise, pixel_face, "Quarrow Pixel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldLayoutAndRasterise, cozy_face, "cozy Regular")->Unit(benchmark::kMicrosecond);

void BM_ScoreTextChange(benchmark::State& state, RenderMode mode) {
    registerFonts();
    QRW::renderMode = mode;
    TextOptions options{{"font", platform::Dynamic("font/cozy.ttf")},
                        {"size", platform::Dynamic(48)},
                        {"color", platform::Dynamic(0xFFCC00)}};
    Text score("0", 0, 0, 0, 0, &options);
    int value = 0;
    for (auto _ : state) {
        value += 9;
        score.set_text(std::to_string(value));
    }
    AtlasData::set_active(nullptr);
    QRW::renderMode = RenderMode::HARDWARE;
}
BENCHMARK_CAPTURE(BM_ScoreTextChange, software, RenderMode::BUFFER)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScoreTextChange, hardware, RenderMode::HARDWARE)->Unit(benchmark::kMicrosecond);

long minorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Where a text's pictures land: on memory freed by the iteration before (warm), or on memory the process
// has just handed back to the system, as a first start finds it: every page of its pictures is touched
// for the first time then, and each first touch is a page fault.
enum class Memory { WARM, FRESH };

// A text made whole, as a scene makes its texts: the first layout at its size, its bitmaps and its
// texture's region. "faults" is the page faults of one text.
void buildWhole(benchmark::State& state, const std::string& text, const TextOptions& options,
                Memory memory = Memory::WARM) {
    registerFonts();
    QRW::renderMode = RenderMode::HARDWARE;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (memory == Memory::FRESH) malloc_trim(0);
        const long before = minorFaultsOfThisThread();
        state.ResumeTiming();
        TextOptions own = options;
        Text made(text, 0, 0, 0, 0, &own);
        benchmark::DoNotOptimize(made.get_width());
        state.PauseTiming();
        faults += minorFaultsOfThisThread() - before;
        state.ResumeTiming();
    }
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    AtlasData::set_active(nullptr);
}

// A large headline, as a scene makes it when it starts.
void BM_HeadlineBuild(benchmark::State& state) {
    buildWhole(state, "new high score!",
               {{"font", platform::Dynamic("font/cozy.ttf")}, {"size", platform::Dynamic(148)}});
}
BENCHMARK(BM_HeadlineBuild)->Unit(benchmark::kMicrosecond);

// A tutorial caption at the largest scale, three centred lines: what one frame of the tutorial's first
// page does when it draws a later page's caption ahead, here with warm glyphs and no window. On fresh
// memory it pays what a window's first start paid for it beyond the warm figure: on a virtual machine
// whose page faults are dear, perf on the window's run put most of a caption's time in the first fill of
// its transparent picture (BitmapData::madePixels) and in the kernel's fault path.
void BM_CaptionBuild(benchmark::State& state, Memory memory) {
    buildWhole(state, "match both\nnumbers on a piece\nthen tap to clear",
               {{"font", platform::Dynamic("font/cozy.ttf")},
                {"size", platform::Dynamic(120)},
                {"align", platform::Dynamic("center")},
                {"leading", platform::Dynamic(20)}},
               memory);
}
BENCHMARK_CAPTURE(BM_CaptionBuild, warm_memory, Memory::WARM)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CaptionBuild, fresh_memory, Memory::FRESH)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
