#include "support/AllocationCount.h"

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
