/* Preloaded into a program under measurement; watches its SDL_RenderPresent and SDL_PollEvent calls and
 * changes nothing else. When the first present returns, writes the CLOCK_MONOTONIC time in nanoseconds
 * and the name of the SDL renderer to the file named by MEASURE_FIRST_PRESENT. Keeps a record in the
 * shared file named by MEASURE_FRAMES, updated after every present and every look at input:
 * - frames presented so far, and the game time since the first: the sum of the intervals between two
 *   looks at input, each capped at 1/30 s as the engine caps its step, so that a reader can wait for the
 *   game's own clock on a machine too busy to keep 60 frames per second, and on a still screen, which
 *   presents nothing;
 * - the longest gap since the first present: the longest time between two looks at input. The window's
 *   loop looks at input before every frame and wakes to look while it waits for the next, so a gap is
 *   a frame's own time, or a wait of at most a frame; a frame that stalls shows as a long gap even when
 *   it presents nothing;
 * - the hand-over: seconds from the first present to the first present after a pause of at least
 *   HANDOVER_PAUSE s. The splash presents while its picture fades in, then nothing until the game
 *   scene's first frame;
 * - the most CPU time the main thread spent between two looks at input since the first present: a
 *   frame's own work (its update, drawing and present), which a busy machine stretches less than the
 *   wall time between frames; with the frames presented by its end and that end in seconds since the
 *   first present, to say which frame it was;
 * - the most CPU time the main thread spent between two looks at input since the reader last set it to
 *   zero (it writes the field), to say what one stretch of play cost, such as the frames after a click. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

struct Frames {
    uint64_t presented;
    double gameSeconds;
    double longestGap;
    double handover;
    double longestCpu;
    uint64_t longestCpuFrame;
    double longestCpuAt;
    double stretchCpu;
};

#define HANDOVER_PAUSE 1.0

static struct Frames* frames = NULL; /* mapped at the first present */
static double firstPresent = 0;      /* when the first present returned; 0 before */
static double lastPoll = 0;
static double lastPollCpu = 0; /* the main thread's CPU time at the last look at input */

static double seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + now.tv_nsec / 1e9;
}

static double threadCpuSeconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + now.tv_nsec / 1e9;
}

static void noteFirst(SDL_Renderer* renderer) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = getenv("MEASURE_FIRST_PRESENT");
    if (!path) return;
    SDL_RendererInfo info;
    int (*getInfo)(SDL_Renderer*, SDL_RendererInfo*) =
        (int (*)(SDL_Renderer*, SDL_RendererInfo*))dlsym(RTLD_NEXT, "SDL_GetRendererInfo");
    const char* name = getInfo && getInfo(renderer, &info) == 0 ? info.name : "unknown";
    FILE* out = fopen(path, "w");
    if (!out) return;
    fprintf(out, "%lld %s\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, name);
    fclose(out);
}

static struct Frames* openFrames(void) {
    const char* path = getenv("MEASURE_FRAMES");
    if (!path) return NULL;
    int fd = open(path, O_RDWR);
    if (fd < 0) return NULL;
    void* shared = mmap(NULL, sizeof(struct Frames), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return shared == MAP_FAILED ? NULL : (struct Frames*)shared;
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*) = NULL;
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    double now = seconds();
    double cpu = threadCpuSeconds();
    if (frames) {
        double gap = now - lastPoll;
        if (gap > frames->longestGap) frames->longestGap = gap;
        frames->gameSeconds += gap < 1.0 / 30 ? gap : 1.0 / 30;
        if (cpu - lastPollCpu > frames->stretchCpu) frames->stretchCpu = cpu - lastPollCpu;
        if (cpu - lastPollCpu > frames->longestCpu) {
            frames->longestCpu = cpu - lastPollCpu;
            frames->longestCpuFrame = frames->presented;
            frames->longestCpuAt = now - firstPresent;
        }
    }
    lastPoll = now;
    lastPollCpu = cpu;
    return real(event);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    static double last = 0;
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    double now = seconds();
    if (last == 0) {
        noteFirst(renderer);
        frames = openFrames();
        firstPresent = lastPoll = now;
        lastPollCpu = threadCpuSeconds();
    } else if (frames && frames->handover == 0 && now - last >= HANDOVER_PAUSE) {
        frames->handover = now - firstPresent;
    }
    if (frames) ++frames->presented;
    last = now;
}
