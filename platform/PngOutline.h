// What the chunks of a PNG file tell before libpng reads them. The row reader (BitmapDataPng.cpp)
// outlines a file before libpng sees it, refuses one whose chunks claim more than it holds, and gives
// libpng the file without the chunks it passes over. Only libpng reads the image data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::png {

/// The most bytes libpng may make for one chunk it keeps (a palette holds 768): any chunk it reads that
/// claims more is refused, as libpng refuses it.
constexpr std::size_t CHUNK_MALLOC_MAX = 64 * 1024;
/// How much image data libpng reads at a time (the engine sets this; libpng's own default is 8 KB):
/// what it inflates past the last row is what is left of that, and what it is given after.
constexpr std::size_t IDAT_READ_SIZE = 2048;
/// Once the last row is decoded, libpng goes on reading to the end of the image data (for its check sum,
/// and to say whether more data follows); it is given this much for that, enough for the end of a stream
/// that ends with its rows, and is stopped there.
constexpr std::size_t AFTER_LAST_ROW = 4096;

/// The fields of a file's header and where its image data lies; no more, whatever the file holds.
struct PngOutline {
    bool hasHeader = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    /// Where the first IDAT chunk starts (at its length field); where the chunks walked end when there
    /// is none. Chunks passed over lie before it.
    std::size_t imageData = 0;
    /// The first runs of chunks passed over one after another, each as (its first byte, the byte after
    /// it): libpng's reader leaps over each at once, and walks any later ones chunk by chunk.
    std::array<std::pair<std::size_t, std::size_t>, 8> passedOverRuns{};
    int passedOverRunCount = 0;
};

/// Walks the chunks after the signature, to IEND or the end of the bytes. Throws when a chunk claims
/// more bytes than the file holds: libpng would make room for them, and clear it, before reading. A
/// chunk whose length and type are the file's last bytes is judged too, since libpng reads those two
/// alone before it makes room.
PngOutline outlinePNG(const std::uint8_t* bytes, std::size_t size);

/// True for the chunk at `at` when libpng is not given it: a chunk before the image data that the
/// engine has no use for (see BitmapDataPng.cpp), and that libpng would pass over without a fault.
bool passedOver(const std::uint8_t* bytes, std::size_t size, const PngOutline& outline, std::size_t at);

} // namespace platform::png
