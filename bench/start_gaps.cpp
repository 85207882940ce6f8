// Frame gaps of a first start as a player lives it: the real game, headless at the window's size, on the
// wall clock. Each frame is paced at 60 a second as the window's loop paces them and advances the game by
// the time that really passed since the frame before, so that a frame that stalls holds back the next one
// as it would on screen. The route: start, the splash, the tutorial a first run opens on (paged through by
// three taps, the last of which moves the camera to the title), then "new game" and the camera's move to
// the board. One iteration is one such start, in a store folder of its own. BM_LaterStart is a start of a
// player who has seen the tutorial: the title shows at the hand-over, then "new game". Counters:
// - longest_gap_ms: the longest time between the ends of two frames, after the first frame (which shows
//   the first picture); target at most 50 ms on a quiet machine.
// - longest_cpu_ms: the most CPU time the main thread spent on one frame after the first: a frame's
//   own work, which a busy machine stretches less than the wall time between frames.
// - handover_s: from the end of the splash's first frame to the end of the game scene's first frame;
//   target 2.5 s and a frame (DURATION, exceeded at a frame's end, then the switch at the next).
// - splash_gap_ms, handover_gap_ms, tutorial_gap_ms, to_title_gap_ms, to_board_gap_ms: the longest gap
//   of each stretch (the splash's own frames while the game's pictures are readied beside them, the
//   frame that builds and first draws the game scene, the tutorial's pages, the camera's moves).
// - main_decodes, main_shrinks: pictures decoded and shrunk on the main thread after the splash's first
//   frame (the rest is the pictures' own preparation, off the main thread).
#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/utils/Data.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PixelWork.h"
#include "platform/Stage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tessolin;
using quarrow::QRW;

namespace {

constexpr int WIDTH = ApplicationMain::WINDOW_WIDTH;
constexpr int HEIGHT = ApplicationMain::WINDOW_HEIGHT;
using WallClock = std::chrono::steady_clock;

// Milliseconds of CPU time the calling thread has used.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The stretches of the route, each with its longest gap.
enum Stretch { SPLASH, HANDOVER, TUTORIAL, TO_TITLE, TO_BOARD, STRETCHES };

class Route {
public:
    Route() : _next(WallClock::now()), _last(_next) {}

    // One frame of the window's loop: waits until it is due, then steps by the time that passed. Its gap
    // counts in the stretch that stretchOf names once the frame is over.
    template <typename StretchOf> void frame(const StretchOf& stretchOf) {
        std::this_thread::sleep_until(_next);
        WallClock::time_point start = WallClock::now();
        double ms = std::chrono::duration<double, std::milli>(start - _last).count();
        const double cpu = threadCpuMs();
        platform::Headless::step(1, _frames == 0 ? PERIOD_MS : ms);
        WallClock::time_point end = WallClock::now();
        if (_frames > 0) {
            _longestCpu = std::max(_longestCpu, threadCpuMs() - cpu);
            double gap = std::chrono::duration<double, std::milli>(end - _end).count();
            Stretch stretch = stretchOf();
            _longest[stretch] = std::max(_longest[stretch], gap);
        }
        ++_frames;
        _last = start;
        _end = end;
        _next += std::chrono::microseconds(static_cast<long>(PERIOD_MS * 1000));
        if (_next < end) _next = end + std::chrono::microseconds(static_cast<long>(PERIOD_MS * 1000));
    }
    void frame(Stretch stretch) {
        frame([stretch] { return stretch; });
    }
    void frames(double seconds, Stretch stretch) {
        const auto until = WallClock::now() + std::chrono::duration_cast<WallClock::duration>(
                                                  std::chrono::duration<double>(seconds));
        while (WallClock::now() < until && platform::Headless::running())
            frame(stretch);
    }
    double longest(Stretch stretch) const { return _longest[stretch]; }
    double longestCpu() const { return _longestCpu; }
    WallClock::time_point lastEnd() const { return _end; }

private:
    static constexpr double PERIOD_MS = 1000.0 / 60;
    WallClock::time_point _next;
    WallClock::time_point _last;
    WallClock::time_point _end;
    long _frames = 0;
    double _longest[STRETCHES] = {};
    double _longestCpu = 0;
};

// A click at a point of the world, in window pixels wherever the camera stands.
void clickWorld(double x, double y) {
    platform::Headless::click(x * WIDTH / Main::WIDTH + QRW::screen->get_x(),
                              y * HEIGHT / Main::HEIGHT + QRW::screen->get_y());
}

void resetStatics() {
    quarrow::resetGlobals();
    tessolin::resetApplication();
}

std::string g_folder; // the benchmark's own, holding a store folder for each start

// A first start (the tutorial first) or, with seenTutorial, a later one (the title at once).
void playStart(benchmark::State& state, bool seenTutorial) {
    double longest = 0, longestCpu = 0, handover = 0, perStretch[STRETCHES] = {};
    long mainDecodes = 0, mainShrinks = 0, starts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A first start: a store no start has written to.
        const std::string store = g_folder + "/start-" + std::to_string(++starts) + (seenTutorial ? "-later" : "");
        ::setenv("XDG_DATA_HOME", store.c_str(), 1);
        resetStatics();
        if (seenTutorial) {
            quarrow::Data::write("hasSeenTutorial", true);
            if (!quarrow::Data::save("save")) {
                state.SkipWithError("the store could not be written");
                return;
            }
        }
        platform::Headless::setRenderEveryStep(true); // every frame is drawn, as the window draws moving ones
        state.ResumeTiming();

        platform::Headless::start(WIDTH, HEIGHT, ApplicationMain::onWindowReady);
        // Tiles leave out their pictures' transparent margins, as on the window's GPU renderers.
        platform::Lib::stage()->partialQuadsExact = true;
        Route route;
        route.frame(SPLASH);
        const WallClock::time_point splashStart = route.lastEnd();
        const platform::PixelWork before = platform::PixelWork::onThisThread();
        // The frame that switches to the game scene builds it and draws its first picture.
        auto game = [] { return std::dynamic_pointer_cast<MainScene>(QRW::get_scene()); };
        while (!game() && platform::Headless::running())
            route.frame([&] { return game() ? HANDOVER : SPLASH; });
        const WallClock::time_point gameStart = route.lastEnd();
        auto scene = game();
        if (!scene) {
            state.SkipWithError("the game did not reach its main scene");
            return;
        }
        if (!seenTutorial) {
            route.frames(0.5, TUTORIAL);
            for (int page = 0; page < 3; ++page) {
                platform::Headless::click(WIDTH / 2.0, HEIGHT / 2.0); // the tutorial fills the window
                route.frames(0.5, page < 2 ? TUTORIAL : TO_TITLE);
            }
            route.frames(1.5, TO_TITLE); // the camera's move (1.2 s) to the title
        } else {
            route.frames(0.5, TO_TITLE); // the title's fade-in
        }
        const Button& newGame = *scene->titleNewGameButton;
        clickWorld(newGame.x + 0.5, newGame.y + 0.5);
        route.frames(3, TO_BOARD); // the camera's move (1.2 s) and the first pieces' slide-in
        const platform::PixelWork after = platform::PixelWork::onThisThread();
        if (QRW::screen->get_y() != 0) {
            state.SkipWithError("the route did not reach the board");
            return;
        }

        handover = std::chrono::duration<double>(gameStart - splashStart).count();
        for (int s = 0; s < STRETCHES; ++s) {
            perStretch[s] = route.longest(static_cast<Stretch>(s));
            longest = std::max(longest, perStretch[s]);
        }
        longestCpu = route.longestCpu();
        mainDecodes = after.decodes - before.decodes;
        mainShrinks = after.shrinks - before.shrinks;
        state.PauseTiming();
        scene.reset();
        platform::Headless::shutdown();
        resetStatics();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["handover_s"] = handover;
    state.counters["splash_gap_ms"] = perStretch[SPLASH];
    state.counters["handover_gap_ms"] = perStretch[HANDOVER];
    state.counters["tutorial_gap_ms"] = perStretch[TUTORIAL];
    state.counters["to_title_gap_ms"] = perStretch[TO_TITLE];
    state.counters["to_board_gap_ms"] = perStretch[TO_BOARD];
    state.counters["main_decodes"] = static_cast<double>(mainDecodes);
    state.counters["main_shrinks"] = static_cast<double>(mainShrinks);
}
void BM_FirstStart(benchmark::State& state) { playStart(state, false); }
void BM_LaterStart(benchmark::State& state) { playStart(state, true); }
BENCHMARK(BM_FirstStart)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LaterStart)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    g_folder = (std::filesystem::temp_directory_path() / "tessolin-bench-XXXXXX").string();
    if (!::mkdtemp(g_folder.data())) return 1;
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
    return 0;
}
