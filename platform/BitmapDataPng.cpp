// PNG decoding and encoding through libpng's row interface, one reader for every path: a picture read
// whole, when first needed, a band of rows at a time, ahead of time, shrunk or drawn. Rows come out as
// 8-bit non-premultiplied 0xAARRGGBB: palettes, transparency chunks and grey expanded, 16-bit samples
// rounded to 8 bits, and the samples changed only where a gamma or sRGB chunk tells their gamma (to
// sRGB's). libpng's longjmp returns to setjmp in a frame of our own that holds nothing to destroy.
// Before libpng reads a file, its chunks' lengths are checked against the file's (PngOutline.h); then
// libpng alone reads it, once, and what it decides stands on every path. A picture read whole has its
// room reserved at once but committed only as rows arrive, so that a header claiming more than the data
// holds costs what the data holds. Reading stops a little after the last row, and chunks the engine has
// no use for (text, palettes suggested, colour profiles and the rest) are passed over without being
// inflated or kept.
#include "platform/BitmapData.h"

#include "platform/Lib.h"
#include "platform/PixelWork.h"
#include "platform/PngOutline.h"

#include <png.h>

#include <algorithm>
#include <bit>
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

using png::PngOutline;

constexpr png_uint_32 MAX_SIDE = 16384;

std::string pngMessage(const char* message) {
    return message[0] ? std::string(message) : std::string("unknown libpng error");
}

std::runtime_error invalidPNG(const char* message) {
    return std::runtime_error("Invalid PNG data: " + pngMessage(message) + ".");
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
    PngRows(const std::uint8_t* bytes, std::size_t size) : _bytes(bytes), _size(size) {}
    ~PngRows() {
        if (_png) png_destroy_read_struct(&_png, _info ? &_info : nullptr, nullptr);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    /// Reads the chunks before the image data and asks for the engine's format; throws naming what is
    /// wrong, before libpng reads a chunk that claims more than the file holds.
    void start() {
        if (_size < 8 || png_sig_cmp(_bytes, 0, 8) != 0) {
            throw std::runtime_error("Invalid PNG data: the PNG signature is missing.");
        }
        _outline = png::outlinePNG(_bytes, _size);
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

    /// Decodes all rows into room reserved for them all, touched only as rows arrive: a header declaring
    /// more rows than the data holds costs what the data holds.
    std::vector<std::uint32_t> readAll(int band) {
        if (_interlaced) return readPasses();
        std::vector<std::uint32_t> pixels;
        pixels.reserve(pixelCount());
        for (int y = 0; y < height(); y += band) {
            const std::size_t at = pixels.size();
            pixels.resize(at + std::size_t{_width} * static_cast<std::size_t>(std::min(band, height() - y)));
            read(pixels.data() + at, std::min(band, height() - y));
        }
        return pixels;
    }

    /// Decodes every pass of an interlaced picture into room reserved for all of its pixels, grown to
    /// each row a pass reaches: every pass spans the picture, yet a header declaring more rows than the
    /// data holds costs no more than eight rows for each it holds.
    std::vector<std::uint32_t> readPasses() {
        std::vector<std::uint32_t> pixels;
        pixels.reserve(pixelCount());
        // The rows a pass skips are handed this, which libpng leaves alone.
        std::vector<std::uint32_t> skipped(_width);
        png_structp png = _png;
        std::vector<std::uint32_t>* into = &pixels;
        std::uint32_t* elsewhere = skipped.data();
        const std::size_t width = _width;
        const png_uint_32 rows = _height;
        if (!guarded(png,
                     [png, into, elsewhere, width, rows] {
                         for (int pass = 0; pass < 7; ++pass) {
                             for (png_uint_32 y = 0; y < rows; ++y) {
                                 std::uint32_t* row = elsewhere;
                                 if (PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
                                     if (into->size() < (y + 1) * width) into->resize((y + 1) * width);
                                     row = into->data() + y * width;
                                 }
                                 png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
                             }
                         }
                     }) &&
            !_pastLastRow) {
            throw invalidPNG(_failure.message);
        }
        pixels.resize(pixelCount()); // every row is in a pass: nothing is added
        return pixels;
    }

private:
    std::size_t pixelCount() const { return std::size_t{_width} * std::size_t{_height}; }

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
        png_set_chunk_malloc_max(_png, png::CHUNK_MALLOC_MAX);
        png_set_chunk_cache_max(_png, 16);
        png_set_compression_buffer_size(_png, png::IDAT_READ_SIZE);
    }

    // Hands libpng the next bytes of the file but the chunks passed over. Once the last row is decoded,
    // libpng goes on inflating to the end of the image data; it is given AFTER_LAST_ROW bytes for that and
    // is stopped there, the rows all there by then (it wrote the last before going on).
    static void readBytes(png_structp png, png_bytep out, std::size_t need) {
        auto* self = static_cast<PngRows*>(png_get_io_ptr(png));
        if (self->_readingRows && (self->_interlaced ? png_get_current_pass_number(png) >= 7
                                                     : png_get_current_row_number(png) >= self->_height)) {
            self->_afterLastRow += need;
            if (self->_afterLastRow > png::AFTER_LAST_ROW) {
                self->_pastLastRow = true;
                png_error(png, "image data after the last row");
            }
        }
        while (need > 0) {
            if (self->_at == self->_chunkEnd) self->enterChunk();
            const std::size_t taken = std::min(need, self->_chunkEnd - self->_at);
            if (taken == 0) png_error(png, "read beyond end of data");
            std::memcpy(out, self->_bytes + self->_at, taken);
            out += taken;
            need -= taken;
            self->_at += taken;
        }
    }

    // At the start of a chunk: passes over those libpng is not given, one after another, and marks where
    // the next it is given ends (or the file, for the last few bytes).
    void enterChunk() {
        for (;;) {
            if (_run < _outline.passedOverRunCount && _outline.passedOverRuns[_run].first == _at)
                _at = _outline.passedOverRuns[_run++].second;
            else if (png::passedOver(_bytes, _size, _outline, _at))
                _at += 12 + std::size_t{png_get_uint_32(_bytes + _at)};
            else
                break;
        }
        _chunkEnd =
            _size - _at < 12 ? _size : std::min(_size, _at + 12 + std::size_t{png_get_uint_32(_bytes + _at)});
    }

    png_structp _png = nullptr;
    png_infop _info = nullptr;
    PngFailure _failure;
    const std::uint8_t* _bytes;
    std::size_t _size;         // of the whole file
    std::size_t _at = 0;       // the next byte libpng is given
    std::size_t _chunkEnd = 8; // of the chunk libpng is reading (the signature first)
    int _run = 0;              // the next of the outline's runs of chunks passed over
    PngOutline _outline;
    png_uint_32 _width = 0;
    png_uint_32 _height = 0;
    bool _interlaced = false;
    bool _readingRows = false;     // once the chunks before the image data are read
    std::size_t _afterLastRow = 0; // bytes handed to libpng after the last row was decoded
    bool _pastLastRow = false;     // true when libpng was stopped there
};

// The rows of a PNG, band rows at a time; an interlaced one is decoded whole, once, and handed over
// from there. A fault throws after the bands above it were handed over.
void readPNGRows(const std::uint8_t* bytes, std::size_t size, int band, const BitmapData::RowReader& read) {
    PngRows rows(bytes, size);
    rows.start();
    PixelWork::countDecode();
    const int width = rows.width(), height = rows.height();
    if (rows.interlaced()) {
        const std::vector<std::uint32_t> pixels = rows.readPasses();
        for (int y = 0; y < height; y += band)
            read(y, std::min(band, height - y), pixels.data() + static_cast<std::size_t>(y) * width);
        return;
    }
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
    // One reader for the header and the rows, so that the file is outlined once.
    PngRows rows(kept->data(), kept->size());
    rows.start();
    auto bitmap = std::make_shared<BitmapData>(rows.width(), rows.height(), true, 0);
    bitmap->keepPNG(kept, kept->data(), kept->size());
    PixelWork::countDecode();
    bitmap->_pixels = rows.readAll(bitmap->bandRows());
    bitmap->_released = false;
    return bitmap;
}

std::shared_ptr<BitmapData> BitmapData::fromPNGOnDemand(std::shared_ptr<const void> owner,
                                                        const std::uint8_t* data, std::size_t size) {
    PngRows rows(data, size);
    rows.start();
    auto bitmap = std::make_shared<BitmapData>(rows.width(), rows.height(), true, 0);
    bitmap->keepPNG(std::move(owner), data, size);
    return bitmap;
}

void BitmapData::keepPNG(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size) {
    _png = data;
    _pngSize = size;
    _pngOwner = std::move(owner);
    _pngVersion = _version;
}

BitmapData::RowSource BitmapData::rowSource() const {
    if (_disposed || !_png || _version != _pngVersion) return nullptr;
    // Everything the reader needs is copied, and the bytes are kept alive by their owner.
    return [owner = _pngOwner, bytes = _png, size = _pngSize, band = bandRows()](const RowReader& read) {
        readPNGRows(bytes, size, band, read);
    };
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
