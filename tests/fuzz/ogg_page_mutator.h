// A mutator for libFuzzer that knows OGG pages. Plain byte mutations break a page's checksum, and a
// reader skips a page whose checksum fails, so they almost never reach what a page holds. This one
// splits the input into pages, changes their fields, segment tables, packets (the Vorbis headers' fields
// among them) and order, writes extreme granules, and seals every page's checksum again. A share of its
// mutations stay plain byte mutations, for WAV input, for bytes between pages and for broken checksums.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

/// Mutates data (size bytes, room for maxSize) in place; returns its new size.
std::size_t mutateOgg(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed);

/// Writes into out (room for maxOutSize) a mix of two inputs' pages: one's first pages and the other's
/// last, the other's pages inserted in the middle, or one chained after the other; returns its size.
std::size_t crossOverOgg(const std::uint8_t* data1, std::size_t size1, const std::uint8_t* data2,
                         std::size_t size2, std::uint8_t* out, std::size_t maxOutSize, unsigned seed);

} // namespace fuzz
