// The image data of a PNG file as the PNG mutator sees it: the header's fields that shape its rows,
// where each row starts, rows made for a header or changed (filter bytes, cuts, rows too many, bytes),
// and zlib both ways, deflating with a level, strategy and window chosen at random.
#pragma once

#include "tests/fuzz/mutator_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

/// The fields of IHDR that shape the rows.
struct PngHeader {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, colourType = 6, interlace = 0;
};

/// Where each row's filter byte stands in the inflated image data, as far as some size goes (with
/// Adam7 interlacing, the rows of every pass in turn), and where the last of those rows ends.
struct PngRows {
    std::vector<std::size_t> starts;
    std::uint64_t end = 0;
};

/// The bits of one pixel; a colour type or depth of no meaning counts as one channel, one bit.
std::uint64_t bitsPerPixel(const PngHeader& header);

/// The rows of header that start within size bytes.
PngRows rowsOf(const PngHeader& header, std::size_t size);

/// The image data inflated, as far as it goes and at most a megabyte; empty when its zlib header is
/// broken.
Bytes inflated(const Bytes& deflated);

/// rows deflated with options chosen at random (see deflated in png_rows.cpp).
Bytes deflated(const Bytes& rows, Random& random);

/// Rows for header of at most budget bytes: every filter, or one for all, over zeros, noise or steps.
Bytes madeRows(const PngHeader& header, std::size_t budget, Random& random);

/// Changes inflated rows: their filter bytes, a cut, more rows, data after the last row, bytes.
void mutateRows(Bytes& rows, const PngHeader& header, Random& random);

} // namespace fuzz
