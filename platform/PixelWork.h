// Counts of the heavy pixel work the calling thread has done: pictures decoded from PNG, pictures
// shrunk by area and texts rasterised. Each thread counts its own, so that a test or a benchmark can tell, from two readings
// taken around a frame, whether that frame's pictures were made on the main thread or ahead of it.
#pragma once

#include <cstdint>

namespace platform {

struct PixelWork {
    /// Pictures decoded from PNG, whole or a band of rows at a time.
    std::uint64_t decodes = 0;
    /// Pictures made smaller by AreaShrink.
    std::uint64_t shrinks = 0;
    /// Texts whose glyphs were painted into a picture.
    std::uint64_t texts = 0;

    /// The calling thread's counts since it started.
    static PixelWork onThisThread();
    /// Counts a decode on the calling thread.
    static void countDecode();
    /// Counts a shrink on the calling thread.
    static void countShrink();
    /// Counts a text rasterised on the calling thread.
    static void countText();
    /// The calling thread's counts back to zero (the test reset, on the main thread: a worker's
    /// counts end with its thread).
    static void resetOnThisThread();
};

} // namespace platform
