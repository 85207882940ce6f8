// PNG decoding and encoding through libpng's row interface, one reader for every path: a picture read
// whole, when first needed, a band of rows at a time, ahead of time, shrunk or drawn. Rows come out as
// 8-bit non-premultiplied 0xAARRGGBB: palettes, transparency chunks and grey expanded, 16-bit samples
// rounded to 8 bits, and the samples changed only where a gamma or sRGB chunk tells their gamma (to
// sRGB's). libpng's longjmp returns to setjmp in a frame of our own that holds nothing to destroy.
// Before libpng reads a file, its chunks' lengths are checked against the file's, and its declared size
// against what its image data could inflate to; nothing the size of the picture is made before its rows
// have come, or are known to be there. Reading stops at the last row, and chunks the engine has no use
// for (text, palettes suggested, colour profiles and the rest) are passed over without being inflated
// or kept.
#include "platform/BitmapData.h"

#include "platform/Lib.h"
#include "platform/PixelWork.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

namespace platform {

namespace {

constexpr png_uint_32 MAX_SIDE = 16384;

std::string pngMessage(const char* message) {
    return message[0] ? std::string(message) : std::string("unknown libpng error");
}

std::runtime_error invalidPNG(const char* message) {
    return std::runtime_error("Invalid PNG data: " + pngMessage(message) + ".");
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

bool isChunk(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

/// What the chunks of a PNG file tell before any is decoded: the fields of its header and where its
/// image data lies.
struct PngOutline {
    bool hasHeader = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    std::uint64_t imageDataBytes = 0;
    /// The data of each IDAT chunk, as (offset in the file, length).
    std::vector<std::pair<std::size_t, std::size_t>> imageData;
    /// The chunks after the header that libpng is not given, as (offset in the file, length with the
    /// chunk's length, type and check sum): see passedOver.
    std::vector<std::pair<std::size_t, std::size_t>> passedOver;
};

// True for the chunks the engine has no use for: ancillary ones (a small first letter) but
// transparency, gamma and sRGB, which change pixels. libpng never sees them, so that it neither reads,
// sums, inflates nor keeps them (text, profiles, suggested palettes of megabytes); critical chunks
// it does not know it sees, and refuses.
bool passedOver(const std::uint8_t* type) {
    return (type[0] & 0x20) && !isChunk(type, "tRNS") && !isChunk(type, "gAMA") && !isChunk(type, "sRGB");
}

std::string chunkName(const std::uint8_t* type) {
    std::string name(type, type + 4);
    for (char& c : name)
        if (!std::isalpha(static_cast<unsigned char>(c))) c = '?';
    return name;
}

// Walks the chunks after the signature, to IEND or the end of the bytes. Throws when a chunk claims
// more bytes than the file holds: libpng would make room for them, and clear it, before reading. A
// chunk whose length and type are the file's last bytes is judged too, since libpng reads those two
// alone before it makes room.
PngOutline outlinePNG(const std::uint8_t* bytes, std::size_t size) {
    PngOutline outline;
    for (std::size_t at = 8; size >= at + 8;) {
        const std::uint32_t length = bigEndian32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        const std::uint8_t* data = bytes + at + 8;
        const std::size_t following = size - at - 8; // the chunk's data and check sum, as far as they go
        if (following < 4 + std::size_t{length}) {
            // The file's last few bytes, too few for a check sum, holding all the (tiny) data they
            // claim: libpng fails reading the sum, at no cost.
            if (following < 4 && length <= following) break;
            throw std::runtime_error("Invalid PNG data: the " + chunkName(type) + " chunk claims " +
                                     std::to_string(length) + " bytes, more than the file holds.");
        }
        if (isChunk(type, "IEND")) break;
        if (isChunk(type, "IHDR") && length == 13 && at == 8) {
            outline.hasHeader = true;
            outline.width = bigEndian32(data);
            outline.height = bigEndian32(data + 4);
            outline.depth = data[8];
            outline.colorType = data[9];
            outline.interlace = data[12];
        } else if (isChunk(type, "IDAT")) {
            outline.imageDataBytes += length;
            outline.imageData.emplace_back(at + 8, length);
        } else if (outline.hasHeader && passedOver(type)) {
            outline.passedOver.emplace_back(at, 12 + std::size_t{length});
        }
        at += 12 + std::size_t{length};
    }
    return outline;
}

int channelsOf(int colorType) {
    constexpr int CHANNELS[] = {1, 0, 3, 1, 2, 0, 4};
    return colorType >= 0 && colorType <= 6 ? CHANNELS[colorType] : 0;
}

// Deflate makes at most 1032 bytes of one (a match of 258 bytes in two bits), so image data of n bytes
// inflates to at most 1032 n bytes of samples. Throws when the header declares more samples than that.
void checkImageDataCanHold(const PngOutline& outline) {
    constexpr std::uint64_t MAX_INFLATION = 1032;
    const std::uint64_t sampleBytes =
        std::uint64_t{outline.width} * outline.height *
        static_cast<std::uint64_t>(channelsOf(outline.colorType) * outline.depth) / 8;
    if (outline.imageDataBytes * MAX_INFLATION < sampleBytes) {
        throw std::runtime_error("Invalid PNG data: " + std::to_string(outline.imageDataBytes) +
                                 " bytes of image data cannot hold " + std::to_string(outline.width) + "x" +
                                 std::to_string(outline.height) + " pixels.");
    }
}

// The bytes the image data of a file of this header inflates to: every row of every pass, with its
// filter byte.
std::uint64_t inflatedBytes(const PngOutline& outline) {
    const std::uint64_t pixelBits = static_cast<std::uint64_t>(channelsOf(outline.colorType) * outline.depth);
    auto rows = [&](std::uint64_t width, std::uint64_t height) {
        return width && height ? height * (1 + (width * pixelBits + 7) / 8) : 0;
    };
    if (outline.interlace != PNG_INTERLACE_ADAM7) return rows(outline.width, outline.height);
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows(PNG_PASS_COLS(outline.width, pass), PNG_PASS_ROWS(outline.height, pass));
    return total;
}

// True when the image data inflates to every row the header declares. Only inflated, into a small
// window, and no further than the last row: far cheaper than decoding, it tells whether room for the
// whole picture is worth making before a row of it is decoded.
bool imageDataHoldsEveryRow(const std::uint8_t* bytes, const PngOutline& outline) {
    const std::uint64_t need = inflatedBytes(outline);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    std::uint8_t window[32 * 1024];
    std::uint64_t made = 0;
    bool ended = false;
    for (const auto& [offset, length] : outline.imageData) {
        stream.next_in = const_cast<std::uint8_t*>(bytes + offset);
        stream.avail_in = static_cast<uInt>(length);
        while (stream.avail_in > 0 && made < need && !ended) {
            stream.next_out = window;
            stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>(sizeof window, need - made));
            const int status = inflate(&stream, Z_NO_FLUSH);
            made += static_cast<std::uint64_t>(stream.next_out - window);
            if (status == Z_STREAM_END)
                ended = true;
            else if (status != Z_OK) {
                ended = true;
                made = 0;
            }
        }
        if (made >= need || ended) break;
    }
    inflateEnd(&stream);
    return made >= need;
}

// The chunks libpng knows that the engine has no use for, which it is not given (passedOver): should it
// meet one all the same, it passes over it unread rather than inflating (the compressed text and
// profile chunks) or keeping it (suggested palettes, text); unknown ancillary chunks too.
constexpr png_byte SKIPPED_CHUNKS[] = {
    'b', 'K', 'G', 'D', 0, 'c', 'H', 'R', 'M', 0, 'e', 'X', 'I', 'f', 0, 'h', 'I', 'S', 'T', 0,
    'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0, 'o', 'F', 'F', 's', 0, 'p', 'C', 'A', 'L', 0,
    'p', 'H', 'Y', 's', 0, 's', 'B', 'I', 'T', 0, 's', 'C', 'A', 'L', 0, 's', 'P', 'L', 'T', 0,
    's', 'T', 'E', 'R', 0, 't', 'E', 'X', 't', 0, 't', 'I', 'M', 'E', 0, 'z', 'T', 'X', 't', 0};

// The classic interface's handlers. An error must not return: its message is kept for the exception
// and libpng longjmps back to guarded(). Warnings leave the pixels as they are; they are kept only to
// say what is wrong with a header, which libpng tells in warnings before its error says "Invalid IHDR
// data".
struct PngFailure {
    char message[256] = "";
    char warnings[256] = "";
};

[[noreturn]] void keepPNGError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    {
        // Gone before the longjmp, which would skip its destructor.
        std::string full = message ? message : "";
        if (full == "Invalid IHDR data" && failure->warnings[0])
            full += std::string(" (") + failure->warnings + ")";
        const std::size_t length = std::min(full.size(), sizeof failure->message - 1);
        std::memcpy(failure->message, full.data(), length);
        failure->message[length] = '\0';
    }
    png_longjmp(png, 1);
}

void keepPNGWarning(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    const std::size_t used = std::strlen(failure->warnings);
    std::snprintf(failure->warnings + used, sizeof failure->warnings - used, "%s%s", used ? "; " : "",
                  message ? message : "");
}

// Runs call, whose calls into libpng may longjmp back here; false when one did. Neither this frame nor
// call's holds anything with a destructor, which a longjmp would skip.
template <typename Call> bool guarded(png_structp png, const Call& call) {
    if (setjmp(png_jmpbuf(png))) return false;
    call();
    return true;
}

/// A PNG decoded row after row into 0xAARRGGBB pixels through libpng's row interface, which holds a
/// row or two and the inflater's window, never the picture; an interlaced one is decoded into the
/// whole picture, each pass adding its pixels.
class PngRows {
public:
    PngRows(const std::uint8_t* bytes, std::size_t size) : _bytes(bytes), _size(size), _left(size) {}
    ~PngRows() {
        if (_png) png_destroy_read_struct(&_png, _info ? &_info : nullptr, nullptr);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    /// Reads the chunks before the image data and asks for the engine's format; throws naming what is
    /// wrong, before libpng reads a chunk that claims more than the file holds and before anything is
    /// made for pixels the data cannot hold.
    void start() {
        if (_size < 8 || png_sig_cmp(_bytes, 0, 8) != 0) {
            throw std::runtime_error("Invalid PNG data: the PNG signature is missing.");
        }
        _outline = outlinePNG(_bytes, _size);
        // libpng reads the file without the chunks passed over.
        std::size_t from = 0;
        for (const auto& [at, length] : _outline.passedOver) {
            _pieces.emplace_back(_bytes + from, at - from);
            from = at + length;
        }
        _pieces.emplace_back(_bytes + from, _size - from);
        _left = 0;
        for (const auto& piece : _pieces)
            _left += piece.second;
        _given = _left;
        open();
        png_structp png = _png;
        png_infop info = _info;
        if (!guarded(png, [png, info] { png_read_info(png, info); })) throw invalidPNG(_failure.message);
        _width = png_get_image_width(png, info);
        _height = png_get_image_height(png, info);
        if (_width < 1 || _height < 1 || _width > MAX_SIDE || _height > MAX_SIDE) {
            throw std::runtime_error("Invalid PNG data: image size " + std::to_string(_width) + "x" +
                                     std::to_string(_height) + " is outside 1 to 16384 pixels per side.");
        }
        checkImageDataCanHold(_outline);
        int passes = 1;
        if (!guarded(png, [png, info, &passes] {
                const int type = png_get_color_type(png, info);
                png_set_expand(png); // palette to colours, grey to 8 bits, tRNS to alpha
                png_set_scale_16(png);
                if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
                // Samples are taken as sRGB unless a chunk tells their gamma; colours are not made linear.
                if (png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_sRGB))
                    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
                const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
                if constexpr (std::endian::native == std::endian::little) {
                    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
                    png_set_bgr(png);
                } else {
                    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
                    if (alpha) png_set_swap_alpha(png);
                }
                passes = png_set_interlace_handling(png);
                png_read_update_info(png, info);
            })) {
            throw invalidPNG(_failure.message);
        }
        _interlaced = passes > 1;
        if (png_get_rowbytes(png, info) != std::size_t{_width} * 4)
            throw std::runtime_error("Invalid PNG data: the rows do not come out as 8-bit RGBA.");
        _readingRows = true;
    }

    int width() const { return static_cast<int>(_width); }
    int height() const { return static_cast<int>(_height); }
    bool interlaced() const { return _interlaced; }

    /// Decodes the next count rows into rows, one after the other. Not for an interlaced picture.
    void read(std::uint32_t* rows, int count) {
        png_structp png = _png;
        auto* first = reinterpret_cast<png_bytep>(rows);
        const std::size_t stride = std::size_t{_width} * 4;
        if (!guarded(png,
                     [png, first, count, stride] {
                         for (int i = 0; i < count; ++i)
                             png_read_row(png, first + static_cast<std::size_t>(i) * stride, nullptr);
                     }) &&
            !_pastLastRow) {
            throw invalidPNG(_failure.message);
        }
    }

    /// Returns when the image data holds every row; throws libpng's reason when it does not (reading
    /// the rows into one that is kept no longer, at the cost of the rows there are).
    void checkEveryRowIsThere() {
        if (imageDataHoldsEveryRow(_bytes, _outline)) return;
        // libpng may read what zlib alone does not (it mends some streams): let it say.
        PngRows throughRows(_bytes, _size);
        throughRows.start();
        std::vector<std::uint32_t> row(_width);
        const int rows = throughRows._interlaced ? 7 * height() : height();
        png_structp png = throughRows._png;
        png_bytep into = reinterpret_cast<png_bytep>(row.data());
        if (!guarded(png,
                     [png, into, rows] {
                         for (int y = 0; y < rows; ++y)
                             png_read_row(png, into, nullptr);
                     }) &&
            !throughRows._pastLastRow) {
            throw invalidPNG(throughRows._failure.message);
        }
    }

    /// Decodes all rows, in bands of band rows. The pixels grow as the rows come, room for more being
    /// made as far as the bytes the rows so far took make them likely: a header declaring more rows than
    /// the data holds costs what the data holds. An interlaced picture, whose first pass spans every
    /// row, is decoded into room for all made once the data is known to hold every row.
    std::vector<std::uint32_t> readAll(int band) {
        const auto row = std::size_t{_width};
        const std::size_t all = row * std::size_t{_height};
        std::vector<std::uint32_t> pixels;
        if (_interlaced) {
            checkEveryRowIsThere();
            pixels.resize(all);
            readPasses(pixels.data());
            return pixels;
        }
        for (int y = 0; y < height(); y += band) {
            const int count = std::min(band, height() - y);
            const std::size_t end = row * static_cast<std::size_t>(y + count);
            if (end > pixels.capacity()) {
                // A quarter more than the rows at the pace so far, so that a picture whose data thins
                // out a little at the bottom is not moved once more near its end; all of them when
                // that is near (libpng reads ahead, which makes the pace look slower than it is).
                const double pace = static_cast<double>(_given) / static_cast<double>(_given - _left);
                auto likely = static_cast<std::size_t>(1.25 * y * pace) * row;
                if (likely >= all / 4 * 3) likely = all;
                pixels.reserve(std::min(all, std::max({end, 2 * pixels.capacity(), likely})));
            }
            pixels.resize(end);
            read(pixels.data() + row * static_cast<std::size_t>(y), count);
        }
        return pixels;
    }

private:
    // Decodes every pass of an interlaced picture into pixels, width × height of them.
    void readPasses(std::uint32_t* pixels) {
        png_structp png = _png;
        auto* first = reinterpret_cast<png_bytep>(pixels);
        const std::size_t stride = std::size_t{_width} * 4;
        const png_uint_32 rows = _height;
        if (!guarded(png,
                     [png, first, stride, rows] {
                         for (int pass = 0; pass < 7; ++pass)
                             for (png_uint_32 y = 0; y < rows; ++y)
                                 png_read_row(png, first + y * stride, nullptr);
                     }) &&
            !_pastLastRow) {
            throw invalidPNG(_failure.message);
        }
    }

    // Makes libpng's reading state: benign errors are warnings; chunks the engine does not use are
    // passed over unread.
    void open() {
        _png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &_failure, keepPNGError, keepPNGWarning);
        if (_png) _info = png_create_info_struct(_png);
        if (!_png || !_info) throw std::bad_alloc();
        png_set_read_fn(_png, this, readBytes);
        png_set_benign_errors(_png, 1);
        png_set_keep_unknown_chunks(_png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(_png, PNG_HANDLE_CHUNK_NEVER, SKIPPED_CHUNKS,
                                    static_cast<int>(sizeof SKIPPED_CHUNKS / 5));
        // The chunks read are small (a palette holds 768 bytes): nothing a chunk claims is made beyond this.
        png_set_chunk_malloc_max(_png, 64 * 1024);
        png_set_chunk_cache_max(_png, 16);
        // Image data is read 2 KB at a time (8 KB by default): what libpng inflates past the last row
        // is what is left of that, and what it is given after (see readBytes).
        png_set_compression_buffer_size(_png, 2048);
    }

    // Hands libpng the next bytes of the file. Once the last row is decoded, libpng goes on inflating
    // to the end of the image data (for its check sum, and to say whether more data follows): it is
    // given 4 KB for that, enough for the end of a stream that ends with its rows, and is stopped
    // there; the rows are all there by then (it wrote the last before going on).
    static void readBytes(png_structp png, png_bytep out, std::size_t need) {
        auto* self = static_cast<PngRows*>(png_get_io_ptr(png));
        if (self->_readingRows && (self->_interlaced ? png_get_current_pass_number(png) >= 7
                                                     : png_get_current_row_number(png) >= self->_height)) {
            constexpr std::size_t AFTER_LAST_ROW = 4096;
            self->_afterLastRow += need;
            if (self->_afterLastRow > AFTER_LAST_ROW) {
                self->_pastLastRow = true;
                png_error(png, "image data after the last row");
            }
        }
        if (self->_left < need) png_error(png, "read beyond end of data");
        self->_left -= need;
        while (need > 0) {
            auto& [from, size] = self->_pieces[self->_piece];
            const std::size_t taken = std::min(need, size);
            std::memcpy(out, from, taken);
            out += taken;
            need -= taken;
            from += taken;
            size -= taken;
            if (size == 0) ++self->_piece;
        }
    }

    png_structp _png = nullptr;
    png_infop _info = nullptr;
    PngFailure _failure;
    const std::uint8_t* _bytes;
    std::size_t _size; // of the whole file
    // What libpng is given of the file, in pieces between the chunks passed over: the bytes still to
    // come of each, from _piece on; their count, and that of all.
    std::vector<std::pair<const std::uint8_t*, std::size_t>> _pieces;
    std::size_t _piece = 0;
    std::size_t _left;
    std::size_t _given = 0;
    PngOutline _outline;
    png_uint_32 _width = 0;
    png_uint_32 _height = 0;
    bool _interlaced = false;
    bool _readingRows = false;     // once the chunks before the image data are read
    std::size_t _afterLastRow = 0; // bytes handed to libpng after the last row was decoded
    bool _pastLastRow = false;     // true when libpng was stopped there
};

// The rows of a PNG, band rows at a time; an interlaced one is decoded whole, once, and handed over
// from there. With checkFirst, no row is handed over before the data is known to hold them all.
void readPNGRows(const std::uint8_t* bytes, std::size_t size, int band, bool checkFirst,
                 const BitmapData::RowReader& read) {
    PngRows rows(bytes, size);
    rows.start();
    PixelWork::countDecode();
    const int width = rows.width(), height = rows.height();
    if (rows.interlaced()) {
        const std::vector<std::uint32_t> pixels = rows.readAll(band);
        for (int y = 0; y < height; y += band)
            read(y, std::min(band, height - y), pixels.data() + static_cast<std::size_t>(y) * width);
        return;
    }
    if (checkFirst) rows.checkEveryRowIsThere();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * band);
    for (int y = 0; y < height; y += band) {
        const int count = std::min(band, height - y);
        rows.read(pixels.data(), count);
        read(y, count, pixels.data());
    }
}

} // namespace

std::shared_ptr<BitmapData> BitmapData::fromPNG(const std::vector<std::uint8_t>& bytes) {
    // The compressed file is a small fraction of its pixels: kept, it lets them go while only drawn.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    auto bitmap = fromPNGOnDemand(kept, kept->data(), kept->size());
    bitmap->restorePixels();
    return bitmap;
}

std::shared_ptr<BitmapData> BitmapData::fromPNGOnDemand(std::shared_ptr<const void> owner,
                                                        const std::uint8_t* data, std::size_t size) {
    PngRows rows(data, size);
    rows.start();
    auto bitmap = std::make_shared<BitmapData>(rows.width(), rows.height(), true, 0);
    bitmap->_png = data;
    bitmap->_pngSize = size;
    bitmap->_pngOwner = std::move(owner);
    bitmap->_pngVersion = bitmap->_version;
    return bitmap;
}

BitmapData::RowSource BitmapData::rowSource(bool checkFirst) const {
    if (_disposed || !_png || _version != _pngVersion) return nullptr;
    // Everything the reader needs is copied, and the bytes are kept alive by their owner.
    return [owner = _pngOwner, bytes = _png, size = _pngSize, band = bandRows(),
            checkFirst](const RowReader& read) { readPNGRows(bytes, size, band, checkFirst, read); };
}

std::vector<std::uint32_t> BitmapData::decodePNG() const {
    PngRows rows(_png, _pngSize);
    rows.start();
    PixelWork::countDecode();
    return rows.readAll(bandRows());
}

std::shared_ptr<BitmapData> BitmapData::loadPNG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open PNG file \"" + path + "\": " + std::strerror(errno) + ".");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read PNG file \"" + path + "\".");
    try {
        return fromPNG(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("PNG file \"" + path + "\": " + e.what());
    }
}

std::vector<std::uint8_t> BitmapData::encodePNG() const {
    if (_disposed) throw std::runtime_error("Cannot encode a disposed BitmapData as PNG.");
    needPixels();
    std::vector<std::uint8_t> bytes;
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, keepPNGError, keepPNGWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::bad_alloc();
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp to, png_bytep data, std::size_t size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(to));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    const auto width = static_cast<png_uint_32>(_width);
    const auto height = static_cast<png_uint_32>(_height);
    auto* first = reinterpret_cast<png_const_bytep>(_pixels.data());
    // Written as 8-bit RGBA in sRGB; libpng swaps the engine's byte order on its way out.
    const bool written = guarded(png, [png, info, width, height, first] {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
        png_write_info(png, info);
        if constexpr (std::endian::native == std::endian::little)
            png_set_bgr(png);
        else
            png_set_swap_alpha(png);
        for (png_uint_32 y = 0; y < height; ++y)
            png_write_row(png, first + std::size_t{y} * width * 4);
        png_write_end(png, nullptr);
    });
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("Cannot encode PNG: " + pngMessage(failure.message) + ".");
    return bytes;
}

bool BitmapData::savePNG(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encodePNG();
    } catch (const std::exception& e) {
        PLATFORM_TRACE("Cannot save \"" + path + "\": " + e.what());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        PLATFORM_TRACE("Cannot save \"" + path + "\": " + std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        PLATFORM_TRACE("Cannot save \"" + path + "\": the file could not be written completely");
        return false;
    }
    return true;
}

} // namespace platform
