#include "tests/fuzz/png_rows.h"

#include "support/PngBytes.h"

#include <zlib.h>

#include <algorithm>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

namespace {

// The rows it inflates at the most: a header of 16384 squared would otherwise cost every run hundreds of
// megabytes of rows that the reader refuses long before.
constexpr std::size_t LARGEST_ROWS = 1024 * 1024;

std::uint8_t filterByte(Random& random) {
    static const std::uint8_t filters[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 255};
    return random.oneIn(16) ? random.byte() : random.pick(filters);
}

} // namespace

std::uint64_t bitsPerPixel(const PngHeader& header) {
    static const std::uint64_t channels[] = {1, 1, 3, 1, 2, 1, 4};
    const std::uint64_t depth = std::max<std::uint64_t>(header.depth, 1);
    return depth * (header.colourType < 7 ? channels[header.colourType] : 1);
}

PngRows rowsOf(const PngHeader& header, std::size_t size) {
    struct Pass {
        std::uint64_t x0, y0, dx, dy;
    };
    static const Pass whole[] = {{0, 0, 1, 1}};
    static const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const bool interlaced = header.interlace == 1;
    PngRows found;
    std::uint64_t& at = found.end;
    for (std::size_t p = 0; p < (interlaced ? 7u : 1u); ++p) {
        const Pass pass = interlaced ? adam7[p] : whole[0];
        if (header.width <= pass.x0 || header.height <= pass.y0) continue;
        const std::uint64_t columns = (header.width - pass.x0 + pass.dx - 1) / pass.dx;
        const std::uint64_t rows = (header.height - pass.y0 + pass.dy - 1) / pass.dy;
        const std::uint64_t rowBytes = 1 + (columns * bitsPerPixel(header) + 7) / 8;
        for (std::uint64_t row = 0; row < rows && at < size; ++row, at += rowBytes)
            found.starts.push_back(static_cast<std::size_t>(at));
    }
    return found;
}

Bytes inflated(const Bytes& deflated) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    Bytes out(std::min<std::size_t>(LARGEST_ROWS, 64 * 1024 + deflated.size() * 8));
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out == out.size()) {
            if (out.size() == LARGEST_ROWS) break;
            out.resize(std::min(LARGEST_ROWS, out.size() * 2));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

/// rows deflated with a level, strategy, window and memory chosen at random; level 0 gives stored
/// blocks, Z_FIXED fixed Huffman codes. Now and then the stream is flushed at places between, which
/// writes empty stored blocks, or its header claims another window than the one it was made with.
Bytes deflated(const Bytes& rows, Random& random) {
    static const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const int level = static_cast<int>(random.below(10));
    const int windowBits = 9 + static_cast<int>(random.below(7));
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 1 + static_cast<int>(random.below(9)),
                     random.pick(strategies)) != Z_OK)
        return test::storedZlib(rows);
    const std::size_t flushes = random.oneIn(4) ? 1 + random.below(4) : 0;
    Bytes out(deflateBound(&stream, rows.size()) + 64 * (flushes + 1));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < flushes; ++i) {
        const std::size_t to = at + random.below(rows.size() - at + 1);
        stream.next_in = const_cast<Bytef*>(rows.data() + at);
        stream.avail_in = static_cast<uInt>(to - at);
        deflate(&stream, random.oneIn(2) ? Z_SYNC_FLUSH : Z_FULL_FLUSH);
        at = to;
    }
    stream.next_in = const_cast<Bytef*>(rows.data() + at);
    stream.avail_in = static_cast<uInt>(rows.size() - at);
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (out.size() >= 2 && random.oneIn(6)) { // a window of 2^(8 + 0..7) bytes, or one of no meaning
        const std::uint8_t window =
            static_cast<std::uint8_t>(random.oneIn(8) ? 8 + random.below(8) : random.below(8));
        out[0] = static_cast<std::uint8_t>(window << 4 | 8);
        out[1] = static_cast<std::uint8_t>(out[1] & 0xE0);
        out[1] = static_cast<std::uint8_t>(out[1] + 31 - (out[0] * 256 + out[1]) % 31);
    }
    return out;
}

/// Rows for header of at most `budget` bytes: every filter, or one for all, over zeros, noise or steps.
Bytes madeRows(const PngHeader& header, std::size_t budget, Random& random) {
    const auto [starts, end] = rowsOf(header, budget);
    Bytes rows(static_cast<std::size_t>(std::min<std::uint64_t>(end, budget)));
    const std::size_t fill = random.below(3);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = fill == 0 ? 0 : fill == 1 ? random.byte() : static_cast<std::uint8_t>(i / 7);
    const bool oneFilter = random.oneIn(2);
    const std::uint8_t filter = filterByte(random);
    for (std::size_t start : starts)
        if (start < rows.size()) rows[start] = oneFilter ? filter : filterByte(random);
    return rows;
}

/// Changes the inflated rows: their filter bytes, a cut, more rows, data after the last row, bytes.
void mutateRows(Bytes& rows, const PngHeader& header, Random& random) {
    const std::vector<std::size_t> starts = rowsOf(header, rows.size()).starts;
    switch (random.below(5)) {
    case 0:
        for (std::size_t i = 0, n = 1 + random.below(4); i < n && !starts.empty(); ++i)
            rows[starts[random.below(starts.size())]] = filterByte(random);
        break;
    case 1:
        if (random.oneIn(2) && !starts.empty())
            rows.resize(starts[random.below(starts.size())]);
        else
            rows.resize(random.below(rows.size() + 1));
        break;
    case 2: { // more rows than the header has, or data after the last one
        const std::size_t rowBytes = starts.size() > 1 ? starts[1] - starts[0] : 1 + random.below(64);
        const Bytes more =
            randomBytes(random, random.oneIn(2) ? 1 + random.below(16) : rowBytes * (1 + random.below(4)));
        rows.insert(rows.end(), more.begin(), more.end());
        break;
    }
    case 3: {
        const std::uint8_t filter = filterByte(random);
        for (std::size_t start : starts)
            rows[start] = filter;
        break;
    }
    default: {
        if (rows.empty()) break;
        const std::size_t at = random.below(rows.size());
        const std::size_t size = std::min<std::size_t>(rows.size() - at, 1 + random.below(256));
        Bytes slice(rows.begin() + static_cast<std::ptrdiff_t>(at),
                    rows.begin() + static_cast<std::ptrdiff_t>(at + size));
        slice.resize(size + 64);
        slice.resize(LLVMFuzzerMutate(slice.data(), size, slice.size()));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at),
                   rows.begin() + static_cast<std::ptrdiff_t>(at + size));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), slice.begin(), slice.end());
        break;
    }
    }
}

} // namespace fuzz
