// One frame of the game in steady play, headless at the window's size: the whole engine update (the
// scene's fifteen steps, the pieces, the cells, the evaluation-free steady state) plus the render, against
// the same frame's tiles handed straight to SDL_RenderGeometry. The baseline packs every texture of the
// frame into one sheet, so that it draws all the frame's triangles in a single call: the least any
// renderer could do with them. Prints the game's cost as a multiple of that; the target is at most 1.3.
#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/QRW.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/RawGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace tessolin;
using quarrow::QRW;

namespace {

constexpr int WIDTH = ApplicationMain::WINDOW_WIDTH;
constexpr int HEIGHT = ApplicationMain::WINDOW_HEIGHT;
constexpr double FRAME_MS = 1000.0 / 60;

// The board of the documentation's picture: placed pieces, some of them matched, and the two offered.
std::shared_ptr<MainScene> startSteadyGame() {
    QRW::reset();
    QRW::set_randomSeed(1234);
    platform::Headless::start(WIDTH, HEIGHT, ApplicationMain::onWindowReady);
    auto scene = std::make_shared<MainScene>();
    QRW::set_scene(scene);
    platform::Headless::step(1, FRAME_MS);
    struct Placed {
        int column, row;
        bool vertical;
        int first, second;
    };
    const Placed board[] = {{0, 1, true, 3, 7},  {1, 1, true, 4, 8},  {0, 3, false, 6, 2}, {2, 3, false, 3, 9},
                            {4, 0, true, 5, 1},  {5, 2, true, 9, 6},  {3, 5, false, 8, 4}, {1, 5, false, 7, 2},
                            {4, 2, true, 2, 4}};
    for (const Placed& p : board) {
        auto piece = Piece::create(scene->gridOriginX + p.column * scene->cellWidth,
                                   scene->gridOriginY + p.row * scene->cellHeight, p.vertical, p.first, p.second);
        piece->hasBeenPlayed = true;
        scene->add(piece);
    }
    scene->score = 42;
    platform::Headless::step(2, FRAME_MS);
    scene->updateBoard(false);
    // Past every slide and fade, and short of the first shine at 6 s.
    platform::Headless::step(60, FRAME_MS);
    return scene;
}

// The frame's triangles in window coordinates, all sampling one sheet that holds every texture they use.
struct PackedFrame {
    std::shared_ptr<platform::BitmapData> sheet;
    std::vector<platform::Vertex> vertices;
    int batches = 0;
};

PackedFrame packFrame(const platform::Sprite& sprite) {
    PackedFrame packed;
    const auto& batches = sprite.graphics().batches();
    packed.batches = static_cast<int>(batches.size());
    // Textures side by side in rows no wider than 4096; a solid batch samples a white pixel at (0, 0).
    std::map<const platform::BitmapData*, platform::Point> place;
    double x = 2, y = 0, rowHeight = 2, sheetWidth = 2;
    for (const auto& batch : batches) {
        const platform::BitmapData* texture = batch.texture.get();
        if (!texture || place.count(texture)) continue;
        if (x + texture->width() > 4096) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        place[texture] = platform::Point(x, y);
        x += texture->width();
        sheetWidth = std::max(sheetWidth, x);
        rowHeight = std::max(rowHeight, static_cast<double>(texture->height()));
    }
    packed.sheet = std::make_shared<platform::BitmapData>(static_cast<int>(sheetWidth),
                                                          static_cast<int>(y + rowHeight), true, 0);
    packed.sheet->fillRect(platform::Rectangle(0, 0, 2, 2), 0xFFFFFFFF);
    for (const auto& [texture, at] : place)
        packed.sheet->copyPixels(*texture, texture->rect(), at);
    double sw = packed.sheet->width(), sh = packed.sheet->height();
    platform::Matrix toWindow = sprite.concatenatedMatrix();
    for (const auto& batch : batches) {
        const platform::BitmapData* texture = batch.texture.get();
        for (platform::Vertex v : batch.vertices) {
            platform::Point p = toWindow.transformPoint(platform::Point(v.x, v.y));
            v.x = static_cast<float>(p.x);
            v.y = static_cast<float>(p.y);
            if (texture) {
                const platform::Point& at = place[texture];
                v.u = static_cast<float>((at.x + v.u * texture->width()) / sw);
                v.v = static_cast<float>((at.y + v.v * texture->height()) / sh);
            } else {
                v.u = static_cast<float>(1 / sw);
                v.v = static_cast<float>(1 / sh);
            }
            packed.vertices.push_back(v);
        }
    }
    return packed;
}

void BM_GameFrame(benchmark::State& state) {
    auto scene = startSteadyGame();
    for (auto _ : state) platform::Headless::step(1, FRAME_MS);
    state.counters["tiles"] = static_cast<double>(scene->sprite->graphics().batches().empty()
                                                      ? 0
                                                      : packFrame(*scene->sprite).vertices.size() / 6);
    scene.reset();
    platform::Headless::shutdown();
}

void BM_RawFrame(benchmark::State& state) {
    auto scene = startSteadyGame();
    PackedFrame packed = packFrame(*scene->sprite);
    scene.reset();
    platform::Headless::shutdown();
    platform::RawGeometry raw(WIDTH, HEIGHT);
    raw.setTexture(*packed.sheet);
    raw.setVertices(packed.vertices);
    for (auto _ : state) raw.drawFrame(ApplicationMain::BACKGROUND);
    state.counters["tiles"] = static_cast<double>(packed.vertices.size() / 6);
}

// Both in turn, frame by frame, timed separately: a machine that gets busier or quieter during the run
// slows both alike, so their ratio holds.
void BM_Ratio(benchmark::State& state) {
    auto scene = startSteadyGame();
    PackedFrame packed = packFrame(*scene->sprite);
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
    state.counters["batches"] = packed.batches;
    scene.reset();
    platform::Headless::shutdown();
}

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMicrosecond);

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.ratio > 0)
        std::printf("a game frame (update and render) takes %.3f× the raw SDL_RenderGeometry call of its tiles "
                    "(target ≤ 1.3)\n", reporter.ratio);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
