// Every allocation of the process counted in live bytes, with their peak. Linking LiveBytes.cpp in
// replaces malloc and its kin with glibc's own behind a count, so that libpng's, zlib's, SDL's and
// vorbis's blocks count as well as ours, on every thread.
#pragma once

#include <cstdint>

namespace bench {

/// Bytes allocated and not yet freed.
std::int64_t liveBytes();
/// Starts a new peak from the bytes live now, and returns them.
std::int64_t startPeak();
/// The most bytes live at once since startPeak.
std::int64_t peakBytes();

} // namespace bench
