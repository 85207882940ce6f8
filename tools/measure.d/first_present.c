/* Preloaded into a program under measurement; watches its SDL_RenderPresent calls and changes nothing
 * else. When the first one returns, writes the CLOCK_MONOTONIC time in nanoseconds and the name of the
 * SDL renderer to the file named by MEASURE_FIRST_PRESENT. After every one, updates a record in the
 * shared file named by MEASURE_FRAMES: frames presented so far, and the game time they stand for, the
 * sum of the intervals between presents each capped at 1/30 s as the engine caps its step, so that a
 * reader can wait for the game's own clock on a machine too busy to keep 60 frames per second. */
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
};

static double seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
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

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    static struct Frames* frames = NULL;
    static double last = 0;
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    double now = seconds();
    if (last == 0) {
        noteFirst(renderer);
        frames = openFrames();
    } else if (frames) {
        double step = now - last;
        frames->gameSeconds += step < 1.0 / 30 ? step : 1.0 / 30;
    }
    if (frames) ++frames->presented;
    last = now;
}
