#include "support/AllocationCount.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that another thread's work (a device's audio thread, a driver) never shows up in a count.
thread_local long t_allocations = 0;
thread_local std::size_t t_largest = 0;

} // namespace

namespace test {

long allocationsOnThisThread() {
    return t_allocations;
}

std::size_t committedBytesOnThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<std::size_t>(usage.ru_minflt) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t takeLargestAllocationOnThisThread() {
    const std::size_t largest = t_largest;
    t_largest = 0;
    return largest;
}

} // namespace test

// The array, nothrow and sized forms of the standard library call these two.
void* operator new(std::size_t size) {
    ++t_allocations;
    if (size > t_largest) t_largest = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

// The media library's allocator, wrapped before main so that every block it hands out is seen; the
// wrappers pass everything on, so blocks taken before the swap are freed by the allocator that made them.
namespace {

SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

void noteLargest(std::size_t size) {
    if (size > t_largest) t_largest = size;
}

void* countingMalloc(std::size_t size) {
    noteLargest(size);
    return g_malloc(size);
}

void* countingCalloc(std::size_t count, std::size_t size) {
    noteLargest(count * size);
    return g_calloc(count, size);
}

void* countingRealloc(void* p, std::size_t size) {
    noteLargest(size);
    return g_realloc(p, size);
}

void countingFree(void* p) {
    g_free(p);
}

[[maybe_unused]] const bool g_libraryAllocatorWrapped = [] {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    return SDL_SetMemoryFunctions(countingMalloc, countingCalloc, countingRealloc, countingFree) == 0;
}();

} // namespace
