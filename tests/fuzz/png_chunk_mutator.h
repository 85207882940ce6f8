// A mutator for libFuzzer that knows PNG chunks. Plain byte mutations break a chunk's CRC, and a reader
// refuses a chunk whose CRC fails, so they almost never reach what the chunks hold. This one splits the
// input into chunks, changes the header's fields, splits, merges and re-deflates the image data (its
// filtered rows changed first), inserts, drops and moves chunks of every kind, grows chunks past 20 KB,
// makes lengths lie and cuts the file, then seals every chunk's CRC again. A share of its mutations stay
// plain byte mutations, and now and then a changed chunk keeps its old CRC.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

/// Mutates data (size bytes, room for maxSize) in place; returns its new size.
std::size_t mutatePng(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed);

/// Writes into out (room for maxOutSize) a mix of two inputs' chunks: one's first chunks and the
/// other's last, the other's chunks inserted, or one's image data in place of the other's; returns its
/// size.
std::size_t crossOverPng(const std::uint8_t* data1, std::size_t size1, const std::uint8_t* data2,
                         std::size_t size2, std::uint8_t* out, std::size_t maxOutSize, unsigned seed);

} // namespace fuzz
