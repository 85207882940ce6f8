// Start-up: the time from a process's start to its first drawn frame of a stage that shows an image
// from the asset catalogue. Each iteration starts this program again as a child, which opens the
// headless stage, installs the catalogue as the application will (working directory beside the
// executable, manifest read, fonts registered), shows "graphics/1/splash.png" through the engine's
// bitmap cache and draws one frame, then signals the parent. Prints the median (target: under 200 ms)
// and the sizes of this executable, which embeds every asset, and of the game's.
#include "app/DefaultAssetLibrary.h"
#include "engine/QRW.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* CHILD_SWITCH = "--first-frame";
constexpr const char* SPLASH = "graphics/1/splash.png";

std::vector<double> g_startupMs;

std::filesystem::path executable() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// The child: start-up to the first frame, then one byte on the parent's pipe.
int firstFrame(int signalFd) {
    std::error_code error;
    std::filesystem::current_path(executable().parent_path(), error);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    bool shown = false;
    platform::Headless::setRenderEveryStep(true); // the first frame is drawn, as the window loop does
    platform::Headless::start(320, 568, [&] {
        tessolin::DefaultAssetLibrary::install({});
        auto image = quarrow::QRW::getBitmap(SPLASH);
        if (!image) return;
        platform::Lib::current()->addChild(std::make_shared<platform::Bitmap>(image));
        shown = true;
    });
    platform::Headless::step(1);
    char done = shown ? '1' : '0';
    if (::write(signalFd, &done, 1) != 1) return 3;
    ::close(signalFd);
    platform::Headless::shutdown();
    return shown ? 0 : 2;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string self = executable().string();
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string fdText = std::to_string(fds[1]);
        std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>(CHILD_SWITCH),
                                   fdText.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char done = 0;
        ssize_t got = spawned == 0 ? ::read(fds[0], &done, 1) : -1;
        auto end = std::chrono::steady_clock::now();
        ::close(fds[0]);
        int status = 0;
        if (spawned == 0) ::waitpid(child, &status, 0);
        if (got != 1 || done != '1' || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not draw its first frame");
            return;
        }
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        g_startupMs.push_back(seconds * 1000);
    }
    state.counters["exe_bytes"] = static_cast<double>(std::filesystem::file_size(executable()));
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printSize(const char* what, const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        std::printf("%s: %s not built\n", what, path.string().c_str());
    else
        std::printf("%s: %s is %.2f MB (%ju bytes)\n", what, path.string().c_str(), size / 1e6,
                    std::uintmax_t(size));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], CHILD_SWITCH) == 0) return firstFrame(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (!g_startupMs.empty()) {
        std::sort(g_startupMs.begin(), g_startupMs.end());
        std::printf(
            "Process start to first drawn frame with a catalogue image: median %.1f ms over %zu starts "
            "(target < 200 ms)\n",
            g_startupMs[g_startupMs.size() / 2], g_startupMs.size());
    }
    printSize("Executable with every asset embedded", executable());
    printSize("Game executable", executable().parent_path().parent_path() / "tessolin");
    std::uintmax_t embedded = 0;
    for (const tessolin::EmbeddedAsset& asset : tessolin::DefaultAssetLibrary::embedded())
        embedded += asset.size;
    std::printf("Embedded assets: %zu files, %ju bytes\n", tessolin::DefaultAssetLibrary::embedded().size(),
                embedded);
    benchmark::Shutdown();
    return 0;
}
