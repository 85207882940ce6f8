// Steady frames of the game as a player sees them, headless at the window's size. The game starts as the
// program does (catalogue, splash) from a stored game and the tutorial already seen; the title is
// measured once its fade-in is over, the board after a click on "resume" and the camera's move, with
// the stored pieces on screen. One frame is the whole step: timers, the engine's update and render
// pass, and the platform's rasterising of the stage.
// - BM_GameFrame: a frame's time, with counters: triangles drawn and of them on screen, draw calls,
//   overdraw (area of the drawn triangles inside the window ÷ the window's area) and allocations per
//   frame, of the main thread (the frame's own) and of every other thread.
// - BM_RawFrame: the baseline, the board frame's triangles handed straight to SDL_RenderGeometry. It
//   packs every texture of the frame into one sheet and draws all the triangles in a single call: the
//   least any renderer could do with them.
// - BM_Ratio: both in turn, the game's cost as a multiple of the raw call's (target at most 1.3).
#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/utils/Data.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/RawGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

// ---- Counting every allocation made through operator new ----

namespace {
std::atomic<std::uint64_t> g_allocations{0};   // of every thread
thread_local std::uint64_t t_allocations = 0; // of the calling thread

void* allocate(std::size_t size, std::size_t alignment = 0) {
    ++t_allocations;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace tessolin;
using quarrow::QRW;

namespace {

constexpr int WIDTH = ApplicationMain::WINDOW_WIDTH;
constexpr int HEIGHT = ApplicationMain::WINDOW_HEIGHT;
constexpr double FRAME_MS = 1000.0 / 60;

enum class Screen { TITLE, BOARD };

void step(double seconds) { platform::Headless::step(static_cast<int>(seconds * 60 + 0.999), FRAME_MS); }

// The board of the documentation's picture: nine placed pieces, some of them matched, the two offered
// pieces and the rest of the deal list, as a player's earlier session would have left them.
struct Layout {
    double gridOriginX, gridOriginY;
    int cellWidth, cellHeight;
};

void storeGame(const Layout& layout) {
    using platform::Dynamic;
    using platform::DynamicObject;
    struct Placed {
        int column, row;
        bool vertical;
        int first, second;
    };
    const Placed board[] = {{0, 1, true, 3, 7},  {1, 1, true, 4, 8},  {0, 3, false, 6, 2}, {2, 3, false, 3, 9},
                            {4, 0, true, 5, 1},  {5, 2, true, 9, 6},  {3, 5, false, 8, 4}, {1, 5, false, 7, 2},
                            {4, 2, true, 2, 4}};
    Dynamic::Array pieces;
    for (const Placed& p : board) {
        pieces.push_back(DynamicObject{{"x", layout.gridOriginX + p.column * layout.cellWidth},
                                       {"y", layout.gridOriginY + p.row * layout.cellHeight},
                                       {"vert", p.vertical},
                                       {"first", p.first},
                                       {"second", p.second}});
    }
    quarrow::Data::load("save");
    quarrow::Data::write("hasSeenTutorial", true);
    quarrow::Data::write("normalScore", 120);
    quarrow::Data::write("pieces", pieces);
    quarrow::Data::write("hasFlip", false);
    quarrow::Data::write("flipCountdown", 3);
    quarrow::Data::write("numberList", Dynamic::Array{7, 2, 5, 8, 3, 6, 4, 8, 5, 7});
    quarrow::Data::write("currentVPiece", DynamicObject{{"first", 5}, {"second", 3}});
    quarrow::Data::write("currentHPiece", DynamicObject{{"first", 6}, {"second", 1}});
    quarrow::Data::write("savedScore", 42);
    quarrow::Data::save("save");
}

// What a new process would start from.
void resetStatics() {
    quarrow::resetGlobals();
    tessolin::resetApplication();
}

// The game started as the program starts it, on the title or, after "resume", on the board.
std::shared_ptr<MainScene> startGame(Screen screen) {
    // The store needs the board's layout, which only a running game has: a first start finds it. The
    // store is written after that game has closed, which saves its own (empty) board as it goes.
    resetStatics();
    platform::Headless::setRenderEveryStep(true); // each step draws in full, as the window does when something moves
    platform::Headless::start(WIDTH, HEIGHT, ApplicationMain::onWindowReady);
    auto first = std::make_shared<MainScene>();
    QRW::set_scene(first);
    platform::Headless::step(1, FRAME_MS);
    Layout layout{first->gridOriginX, first->gridOriginY, first->cellWidth, first->cellHeight};
    first.reset();
    resetStatics();
    storeGame(layout);
    QRW::set_randomSeed(1234);
    platform::Headless::setRenderEveryStep(true); // each step draws in full, as the window does when something moves
    platform::Headless::start(WIDTH, HEIGHT, ApplicationMain::onWindowReady);
    // Tiles leave out their pictures' transparent margins, as on the window's GPU renderers.
    platform::Lib::stage()->partialQuadsExact = true;
    step(3.5); // the splash (2.5 s), then the title's fade-in (0.3 s)
    auto scene = std::dynamic_pointer_cast<MainScene>(QRW::get_scene());
    if (!scene) return nullptr;
    if (screen == Screen::BOARD) {
        // Window pixels of the button's centre, wherever the camera shows the title.
        const Button& resume = *scene->titleResumeGameButton;
        double x = (resume.x + 0.5) * WIDTH / Main::WIDTH + QRW::screen->get_x();
        double y = (resume.y + 0.5) * HEIGHT / Main::HEIGHT + QRW::screen->get_y();
        platform::Headless::click(x, y);
        step(3); // the camera's move (1.2 s) and the first pieces' slide-in
    }
    // Past the first shine of matched pieces on screen, whose pictures are made into textures then: the
    // shine comes once in every period, from the scene's start, and is not drawn while off screen.
    step(MainScene::pieceShineRate);
    return scene;
}

// ---- What a frame draws, read from the display list as the renderer walks it ----

struct Drawn {
    platform::Vertex a, b, c;
    const platform::BitmapData* texture;
};

void collect(const platform::DisplayObject& object, const platform::Matrix& parent, double alpha,
             std::vector<Drawn>& out) {
    if (!object.visible || !(alpha * object.alpha > 0)) return;
    platform::Matrix m = object.getMatrix();
    m.concat(parent);
    if (const auto* sprite = dynamic_cast<const platform::Sprite*>(&object)) {
        for (const platform::DrawBatch& batch : sprite->graphics().batches()) {
            for (std::size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
                Drawn t{batch.vertices[i], batch.vertices[i + 1], batch.vertices[i + 2], batch.texture.get()};
                for (platform::Vertex* v : {&t.a, &t.b, &t.c}) {
                    platform::Point p = m.transformPoint(platform::Point(v->x, v->y));
                    v->x = static_cast<float>(p.x);
                    v->y = static_cast<float>(p.y);
                }
                out.push_back(t);
            }
        }
    }
    if (const auto* container = dynamic_cast<const platform::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children())
            if (child) collect(*child, m, alpha * object.alpha, out);
    }
}

std::vector<Drawn> drawnTriangles() {
    std::vector<Drawn> out;
    if (platform::Stage* stage = platform::Lib::stage()) {
        for (const auto& child : stage->children())
            if (child) collect(*child, platform::Matrix(), 1, out);
    }
    return out;
}

// The area of a triangle inside the window: the triangle clipped by each edge of the window in turn.
double areaOnScreen(const Drawn& t) {
    std::vector<platform::Point> poly = {{t.a.x, t.a.y}, {t.b.x, t.b.y}, {t.c.x, t.c.y}};
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<platform::Point> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const platform::Point& p = poly[i];
            const platform::Point& q = poly[(i + 1) % poly.size()];
            if (inside(p)) kept.push_back(p);
            if (inside(p) != inside(q)) kept.push_back(cross(p, q));
        }
        poly = kept;
    };
    auto atX = [](double x) {
        return [x](const platform::Point& p, const platform::Point& q) {
            return platform::Point(x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
        };
    };
    auto atY = [](double y) {
        return [y](const platform::Point& p, const platform::Point& q) {
            return platform::Point(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y);
        };
    };
    clip([](const platform::Point& p) { return p.x >= 0; }, atX(0));
    clip([](const platform::Point& p) { return p.x <= WIDTH; }, atX(WIDTH));
    clip([](const platform::Point& p) { return p.y >= 0; }, atY(0));
    clip([](const platform::Point& p) { return p.y <= HEIGHT; }, atY(HEIGHT));
    double twice = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const platform::Point& p = poly[i];
        const platform::Point& q = poly[(i + 1) % poly.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

void reportFrame(benchmark::State& state, std::uint64_t mainAllocations, std::uint64_t allAllocations) {
    std::vector<Drawn> triangles = drawnTriangles();
    double area = 0;
    int onScreen = 0;
    for (const Drawn& t : triangles) {
        double inside = areaOnScreen(t);
        area += inside;
        if (inside > 0) ++onScreen;
    }
    auto frames = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["on_screen"] = onScreen;
    state.counters["draw_calls"] = platform::Headless::lastFrameDrawCalls();
    state.counters["overdraw"] = area / (WIDTH * HEIGHT);
    state.counters["allocs/frame"] = static_cast<double>(mainAllocations) / frames;
    state.counters["other_threads_allocs/frame"] = static_cast<double>(allAllocations - mainAllocations) / frames;
}

void BM_GameFrame(benchmark::State& state, Screen screen) {
    auto scene = startGame(screen);
    if (!scene) {
        state.SkipWithError("the game did not reach its main scene");
        return;
    }
    std::uint64_t main0 = t_allocations, all0 = g_allocations.load();
    for (auto _ : state) platform::Headless::step(1, FRAME_MS);
    std::uint64_t main = t_allocations - main0, all = g_allocations.load() - all0;
    reportFrame(state, main, all);
    scene.reset();
    platform::Headless::shutdown();
}

// The frame's triangles in window coordinates, all sampling one sheet that holds every texture they use.
struct PackedFrame {
    std::shared_ptr<platform::BitmapData> sheet;
    platform::VertexList vertices;
};

PackedFrame packFrame(const std::vector<Drawn>& triangles) {
    PackedFrame packed;
    // Textures side by side in rows no wider than 4096; a solid triangle samples a white pixel at (0, 0).
    std::map<const platform::BitmapData*, platform::Point> place;
    double x = 2, y = 0, rowHeight = 2, sheetWidth = 2;
    for (const Drawn& t : triangles) {
        if (!t.texture || place.count(t.texture)) continue;
        if (x + t.texture->width() > 4096) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        place[t.texture] = platform::Point(x, y);
        x += t.texture->width();
        sheetWidth = std::max(sheetWidth, x);
        rowHeight = std::max(rowHeight, static_cast<double>(t.texture->height()));
    }
    packed.sheet = std::make_shared<platform::BitmapData>(static_cast<int>(sheetWidth),
                                                          static_cast<int>(y + rowHeight), true, 0);
    packed.sheet->fillRect(platform::Rectangle(0, 0, 2, 2), 0xFFFFFFFF);
    for (const auto& [texture, at] : place)
        packed.sheet->copyPixels(*texture, texture->rect(), at);
    double sw = packed.sheet->width(), sh = packed.sheet->height();
    for (const Drawn& t : triangles) {
        for (platform::Vertex v : {t.a, t.b, t.c}) {
            if (t.texture) {
                const platform::Point& at = place[t.texture];
                v.u = static_cast<float>((at.x + v.u * t.texture->width()) / sw);
                v.v = static_cast<float>((at.y + v.v * t.texture->height()) / sh);
            } else {
                v.u = static_cast<float>(1 / sw);
                v.v = static_cast<float>(1 / sh);
            }
            packed.vertices.push_back(v);
        }
    }
    return packed;
}

void BM_RawFrame(benchmark::State& state) {
    auto scene = startGame(Screen::BOARD);
    PackedFrame packed = packFrame(drawnTriangles());
    scene.reset();
    platform::Headless::shutdown();
    platform::RawGeometry raw(WIDTH, HEIGHT);
    raw.setTexture(*packed.sheet);
    raw.setVertices(packed.vertices);
    for (auto _ : state) raw.drawFrame(ApplicationMain::BACKGROUND);
    state.counters["triangles"] = static_cast<double>(packed.vertices.size() / 3);
}

// Both in turn, frame by frame, timed separately: a machine that gets busier or quieter during the run
// slows both alike, so their ratio holds.
void BM_Ratio(benchmark::State& state) {
    auto scene = startGame(Screen::BOARD);
    PackedFrame packed = packFrame(drawnTriangles());
    platform::RawGeometry raw(WIDTH, HEIGHT);
    raw.setTexture(*packed.sheet);
    raw.setVertices(packed.vertices);
    using Clock = std::chrono::steady_clock;
    Clock::duration gameTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        platform::Headless::step(1, FRAME_MS);
        auto t1 = Clock::now();
        raw.drawFrame(ApplicationMain::BACKGROUND);
        auto t2 = Clock::now();
        gameTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(gameTime).count() / std::chrono::duration<double>(rawTime).count();
    scene.reset();
    platform::Headless::shutdown();
}

// Keeps the ratio to print it after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("ratio");
            if (found == run.counters.end()) continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") ratio = found->second.value;
        }
    }
    double ratio = 0;
};

} // namespace

int main(int argc, char** argv) {
    // The game reads its store at start; a folder of its own keeps the player's away from the benchmark.
    std::string folder = (std::filesystem::temp_directory_path() / "tessolin-bench-XXXXXX").string();
    if (::mkdtemp(folder.data())) ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::RegisterBenchmark("BM_GameFrame/title", BM_GameFrame, Screen::TITLE)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_GameFrame/board", BM_GameFrame, Screen::BOARD)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RawFrame/board", BM_RawFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Ratio/board", BM_Ratio)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.ratio > 0)
        std::printf("a board frame (update and render) takes %.3f× the raw SDL_RenderGeometry call of its "
                    "triangles (target ≤ 1.3)\n", reporter.ratio);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
