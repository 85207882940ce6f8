// PNG files of any colour type, bit depth and interlacing built in memory, for the decoder's tests: the
// image data is deflated in stored blocks, so that no compressor is needed and a cut or a changed byte
// lands where the test puts it. Chunks of a file can then be given other data or a length that lies;
// image data can be given as zlib deflates it (deflated).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace test {

/// The header fields and chunks of a test PNG; every sample byte comes from sampleByte.
struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = 6; ///< 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth = 8;     ///< 1, 2 or 4 (grey and palette), 8 or 16
    bool interlaced = false;
    /// Chunks written between IHDR and IDAT, as (type, data); PLTE and tRNS go here.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks = {};
};

/// A byte that varies with every argument and repeats no short pattern.
inline std::uint8_t sampleByte(std::uint32_t x, std::uint32_t y, std::uint32_t i) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (i + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return static_cast<std::uint8_t>(h);
}

/// The running CRC-32 of a chunk, before its final inversion. zlib's table-driven sum, because the PNG
/// fuzz target's mutator seals chunks of hundreds of kilobytes on every run.
inline std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    return ~static_cast<std::uint32_t>(crc32(~crc, data, static_cast<uInt>(size)));
}

inline void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void putPngChunk(std::vector<std::uint8_t>& out, const std::string& type,
                        const std::vector<std::uint8_t>& data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian32(out, pngCrc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

/// A zlib stream holding bytes in stored (uncompressed) blocks.
inline std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(bytes.size() - at, 65535);
        const bool last = at + length == bytes.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < bytes.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian32(out, b << 16 | a);
    return out;
}

/// A zlib stream holding bytes as the literals of one fixed-Huffman block, whose size follows from the
/// bytes alone: 8 bits for a byte below 144, 9 for the others, and 10 bits for the block's header and end.
inline std::vector<std::uint8_t> fixedHuffmanZlib(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::uint32_t pending = 0;
    int pendingBits = 0;
    // Deflate packs bits from each byte's lowest; a Huffman code goes in from its highest bit.
    auto putCode = [&](std::uint32_t code, int length) {
        for (int bit = length - 1; bit >= 0; --bit) {
            pending |= (code >> bit & 1u) << pendingBits;
            if (++pendingBits == 8) {
                out.push_back(static_cast<std::uint8_t>(pending));
                pending = 0;
                pendingBits = 0;
            }
        }
    };
    putCode(1, 1); // the last block
    putCode(2, 2); // fixed Huffman: type 1, its two bits written from the lowest
    for (std::uint8_t byte : bytes) {
        if (byte < 144)
            putCode(0x30u + byte, 8);
        else
            putCode(0x190u + byte - 144u, 9);
    }
    putCode(0, 7); // end of block
    if (pendingBits > 0) out.push_back(static_cast<std::uint8_t>(pending));
    putBigEndian32(out,
                   static_cast<std::uint32_t>(adler32(1, bytes.data(), static_cast<uInt>(bytes.size()))));
    return out;
}

/// A zlib stream of bytes, deflated by zlib as tightly as it can.
inline std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out(compressBound(bytes.size()));
    uLongf size = out.size();
    if (compress2(out.data(), &size, bytes.data(), bytes.size(), 9) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(size);
    return out;
}

/// The PNG file of layout, its samples from sampleByte (palette indices as they come: the palette
/// must then have 256 entries). Pixels of fewer than 8 bits share their bytes, each from sampleByte.
inline std::vector<std::uint8_t> makePng(const PngLayout& layout) {
    constexpr int CHANNELS[] = {1, 0, 3, 1, 2, 0, 4}; // of each colour type
    const int channels = CHANNELS[layout.colorType];
    const int pixelBits = channels * layout.depth;
    // Adam7's passes as (first column, first row, column step, row step); one pass without interlacing.
    const std::vector<std::array<int, 4>> passes =
        layout.interlaced
            ? std::vector<std::array<int, 4>>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
            : std::vector<std::array<int, 4>>{{0, 0, 1, 1}};
    std::vector<std::uint8_t> scanlines;
    for (const auto& [x0, y0, dx, dy] : passes) {
        if (x0 >= layout.width) continue;
        for (int y = y0; y < layout.height; y += dy) {
            scanlines.push_back(0); // no filter
            if (pixelBits < 8) {
                const int rowBytes = ((layout.width - x0 + dx - 1) / dx * pixelBits + 7) / 8;
                for (int i = 0; i < rowBytes; ++i)
                    scanlines.push_back(
                        sampleByte(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(y), 0));
                continue;
            }
            for (int x = x0; x < layout.width; x += dx)
                for (int i = 0; i < pixelBits / 8; ++i)
                    scanlines.push_back(sampleByte(static_cast<std::uint32_t>(x),
                                                   static_cast<std::uint32_t>(y),
                                                   static_cast<std::uint32_t>(i)));
        }
    }
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(layout.width));
    putBigEndian32(header, static_cast<std::uint32_t>(layout.height));
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(layout.depth), static_cast<std::uint8_t>(layout.colorType), 0, 0,
                   static_cast<std::uint8_t>(layout.interlaced ? 1 : 0)});
    putPngChunk(png, "IHDR", header);
    for (const auto& [type, data] : layout.chunks)
        putPngChunk(png, type, data);
    putPngChunk(png, "IDAT", storedZlib(scanlines));
    putPngChunk(png, "IEND", {});
    return png;
}

/// The bytes of the chunk of png at `at` (at its length field): length, type, data and checksum.
inline std::size_t pngChunkSize(const std::vector<std::uint8_t>& png, std::size_t at) {
    return 12 + (std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 |
                 png[at + 3]);
}

/// Where the first chunk of type starts in png (at its length field).
inline std::size_t pngChunkAt(const std::vector<std::uint8_t>& png, const std::string& type) {
    for (std::size_t at = 8; at + 12 <= png.size(); at += pngChunkSize(png, at)) {
        if (std::memcmp(png.data() + at + 4, type.data(), 4) == 0) return at;
    }
    throw std::runtime_error("no " + type + " chunk");
}

/// png with the first chunk of type holding data instead, its length and checksum written anew.
inline std::vector<std::uint8_t> withChunkData(const std::vector<std::uint8_t>& png, const std::string& type,
                                               const std::vector<std::uint8_t>& data) {
    const std::size_t at = pngChunkAt(png, type);
    const std::size_t end = at + pngChunkSize(png, at);
    std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    putPngChunk(out, type, data);
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(end), png.end());
    return out;
}

/// The data of the first chunk of type in png.
inline std::vector<std::uint8_t> pngChunkData(const std::vector<std::uint8_t>& png, const std::string& type) {
    const std::size_t at = pngChunkAt(png, type);
    return std::vector<std::uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                     png.begin() +
                                         static_cast<std::ptrdiff_t>(at + pngChunkSize(png, at) - 4));
}

/// png with its IDAT chunk replaced by data cut into IDAT chunks of the lengths of pieces (the last
/// one taking the rest), the chunks of beforeLast put before the last of them, and the last one's check
/// sum broken when asked.
inline std::vector<std::uint8_t>
withImageDataIn(const std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& data,
                const std::vector<std::size_t>& pieces, bool breakLastSum = false,
                const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& beforeLast = {}) {
    const std::size_t at = pngChunkAt(png, "IDAT");
    std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    std::size_t piece = 0;
    for (std::size_t from = 0, length = 0; from < data.size(); from += length, ++piece) {
        length = std::min(piece < pieces.size() ? pieces[piece] : data.size(), data.size() - from);
        if (from + length == data.size())
            for (const auto& [type, chunk] : beforeLast)
                putPngChunk(out, type, chunk);
        const auto first = data.begin() + static_cast<std::ptrdiff_t>(from);
        putPngChunk(out, "IDAT",
                    std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(length)));
    }
    if (breakLastSum) out.back() ^= 0xFF;
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at + pngChunkSize(png, at)), png.end());
    return out;
}

/// png with its IDAT chunk replaced by data cut into IDAT chunks of piece bytes, as withImageDataIn.
inline std::vector<std::uint8_t>
withImageData(const std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& data, std::size_t piece,
              bool breakLastSum = false,
              const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& beforeLast = {}) {
    return withImageDataIn(png, data, std::vector<std::size_t>(data.size() / piece + 1, piece), breakLastSum,
                           beforeLast);
}

/// png with the length field of its first chunk of type saying length, and nothing else changed.
inline std::vector<std::uint8_t> withChunkLength(std::vector<std::uint8_t> png, const std::string& type,
                                                 std::uint32_t length) {
    const std::size_t at = pngChunkAt(png, type);
    for (std::size_t i = 0; i < 4; ++i)
        png[at + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    return png;
}

/// png with its header declaring width × height pixels, whatever its image data holds.
inline std::vector<std::uint8_t> withDeclaredSize(const std::vector<std::uint8_t>& png, std::uint32_t width,
                                                  std::uint32_t height) {
    const std::size_t at = pngChunkAt(png, "IHDR");
    std::vector<std::uint8_t> header(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                     png.begin() + static_cast<std::ptrdiff_t>(at + 8 + 13));
    for (std::size_t i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return withChunkData(png, "IHDR", header);
}

/// A valid 256 × 256 RGBA file whose samples are the literals of one fixed-Huffman block, each of 9
/// bits: 295,176 bytes of zlib, cut so that the second IDAT holds 294,176, more than the 263,691 libpng
/// expects of one chunk at most (it only warns of that, and reads the file).
inline std::vector<std::uint8_t> pngWithAnIdatOverLibpngsEstimate() {
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < 256; ++y) {
        rows.push_back(0);
        for (std::uint32_t i = 0; i < 1024; ++i)
            rows.push_back(static_cast<std::uint8_t>(144 + sampleByte(i, y, 7) % 112));
    }
    return withImageDataIn(makePng(PngLayout{.width = 256, .height = 256}), fixedHuffmanZlib(rows), {1000});
}

/// A 256 × 256 RGBA file with a text chunk of 70 KB inside its run of IDATs, larger than any chunk the
/// engine lets libpng keep.
inline std::vector<std::uint8_t> pngWithALargeTextInsideItsImageData() {
    const std::vector<std::uint8_t> plain = makePng(PngLayout{.width = 256, .height = 256});
    std::vector<std::uint8_t> text(70 * 1024, 'x');
    text[7] = 0; // after its keyword
    return withImageData(plain, pngChunkData(plain, "IDAT"), 65536, false, {{"tEXt", text}});
}

} // namespace test
