// How often the current thread called operator new, and for how much at most: a test counts before and
// after the code it watches. Linking this in replaces the global operator new of the test executable
// with a counting one, and the media library's allocator with one that records its largest block too
// (its loaders size buffers from what a file claims, so that is where a hostile file shows).
#pragma once

#include <cstddef>

namespace test {

/// Allocations made through operator new on this thread since it started.
long allocationsOnThisThread();

/// The bytes of memory this thread has made the system commit since it started (its minor page faults):
/// room reserved and never touched costs nothing here. Under AddressSanitizer it counts the shadow of
/// freed blocks too, which is as large as an eighth of them.
std::size_t committedBytesOnThisThread();

/// The largest block this thread asked of operator new or the media library's allocator since the last call (or since it started).
std::size_t takeLargestAllocationOnThisThread();

} // namespace test
