/*
 * Replaces glibc's malloc family with wrappers that forward to glibc's __libc_ entry points and
 * keep a process-wide count of live bytes and of their peak. Each block's size is taken from
 * malloc_usable_size, added by counted when it is handed out and subtracted by uncount before it
 * is released. bench::startPeak resets the peak to the current live count, so peakBytes minus its
 * return is the extra peak of the code run between them.
 */
#include "support/LiveBytes.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <malloc.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

// The usable size can exceed the size asked for. The loop raises g_peak only while live is above
// it, and retries when another thread changed it first.
void* counted(void* p) {
    if (p) {
        const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
        const std::int64_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
        std::int64_t peak = g_peak.load(std::memory_order_relaxed);
        while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void uncount(void* p) {
    if (p) g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

} // namespace

// glibc lets a program replace its allocator with these; they hand every call on to glibc's own.
extern "C" {
void* malloc(std::size_t size) noexcept {
    return counted(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    return counted(__libc_calloc(count, size));
}
void* realloc(void* p, std::size_t size) noexcept {
    // The old block's size must be read here, before __libc_realloc may free it.
    uncount(p);
    void* q = __libc_realloc(p, size);
    // A failed realloc leaves the old block in place.
    return counted(q ? q : (size ? p : nullptr));
}
void free(void* p) noexcept {
    uncount(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // Alignment must be a power of two no smaller than a pointer; for example, 24 fails because 24
    // & 23 is 16.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = counted(__libc_memalign(alignment, size));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    return counted(__libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size));
}
}

namespace bench {

std::int64_t liveBytes() {
    return g_live.load();
}

// Returns the live count that the new peak starts from.
std::int64_t startPeak() {
    const std::int64_t live = g_live.load();
    g_peak.store(live);
    return live;
}

std::int64_t peakBytes() {
    return g_peak.load();
}

} // namespace bench
