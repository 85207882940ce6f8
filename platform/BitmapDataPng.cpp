// PNG decoding and encoding. Pictures go through libpng's simplified interface, which converts every
// colour type, bit depth and transparency chunk to 8-bit non-premultiplied RGBA and reports errors
// through the png_image record (its own setjmp stays inside libpng, so no longjmp crosses our frames).
// For the kinds of file where it gives the same pixels, the classic interface, asked for the same
// conversion, reads rows instead: a band at a time, or into a whole picture that grows as its rows
// come; its longjmp returns to setjmp in a frame of our own that holds nothing to destroy. Before libpng
// reads a file, its chunks' lengths are checked against the file's, and its declared size against what
// its image data could inflate to; nothing the size of the picture is made before its rows have come.
#include "platform/BitmapData.h"

#include "platform/Lib.h"
#include "platform/PixelWork.h"

#include <png.h>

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

// One 32-bit pixel 0xAARRGGBB lies in memory as B, G, R, A on little-endian machines.
constexpr png_uint_32 NATIVE_ARGB_FORMAT =
    std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

constexpr png_uint_32 MAX_SIDE = 16384;

/// Frees libpng's decoding state on every path out.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

std::string pngMessage(const char* message) {
    return message[0] ? std::string(message) : std::string("unknown libpng error");
}

std::runtime_error invalidPNG(const char* message) {
    return std::runtime_error("Invalid PNG data: " + pngMessage(message) + ".");
}

} // namespace

namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

bool isChunk(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Chunks that libpng may read before the image data without changing a pixel it gives.
constexpr const char* LEAVE_PIXELS_ALONE[] = {"PLTE", "tRNS", "tEXt", "zTXt", "iTXt", "pHYs", "tIME"};

/// What the chunks of a PNG file tell before any is decoded: the fields of its header, the bytes of
/// image data it holds, and whether a chunk before them may change pixels.
struct PngOutline {
    bool hasHeader = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    bool hasImageData = false;
    std::uint64_t imageDataBytes = 0;
    bool plainBeforeData = true; // only chunks of LEAVE_PIXELS_ALONE between the header and the data
};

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
            outline.hasImageData = true;
            outline.imageDataBytes += length;
        } else if (!outline.hasImageData) {
            bool known = false;
            for (const char* kept : LEAVE_PIXELS_ALONE)
                known = known || isChunk(type, kept);
            outline.plainBeforeData = outline.plainBeforeData && known;
        }
        at += 12 + std::size_t{length};
    }
    return outline;
}

// Deflate makes at most 1032 bytes of one (a match of 258 bytes in two bits), so image data of n bytes
// inflates to at most 1032 n bytes of samples. Throws when the header declares more samples than that.
void checkImageDataCanHold(const PngOutline& outline) {
    constexpr std::uint64_t MAX_INFLATION = 1032;
    constexpr int CHANNELS[] = {1, 0, 3, 1, 2, 0, 4}; // of each colour type
    const int channels = outline.colorType >= 0 && outline.colorType <= 6 ? CHANNELS[outline.colorType] : 0;
    const std::uint64_t sampleBytes = std::uint64_t{outline.width} * outline.height *
                                      static_cast<std::uint64_t>(channels * outline.depth) / 8;
    if (outline.imageDataBytes * MAX_INFLATION < sampleBytes) {
        throw std::runtime_error("Invalid PNG data: " + std::to_string(outline.imageDataBytes) +
                                 " bytes of image data cannot hold " + std::to_string(outline.width) + "x" +
                                 std::to_string(outline.height) + " pixels.");
    }
}

// Reads the PNG's header; throws naming what is wrong, before libpng reads a chunk that claims more
// than the file holds and before anything is made for pixels the data cannot hold. The caller frees
// the record (ImageGuard).
void beginPNG(png_image& image, const std::uint8_t* bytes, std::size_t size) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        throw std::runtime_error("Invalid PNG data: the PNG signature is missing.");
    }
    const PngOutline outline = outlinePNG(bytes, size);
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        throw invalidPNG(image.message);
    }
    if (image.width < 1 || image.height < 1 || image.width > MAX_SIDE || image.height > MAX_SIDE) {
        throw std::runtime_error("Invalid PNG data: image size " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " is outside 1 to 16384 pixels per side.");
    }
    checkImageDataCanHold(outline);
    image.format = NATIVE_ARGB_FORMAT;
}

void finishPNG(png_image& image, std::uint32_t* pixels) {
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        throw invalidPNG(image.message);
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
    png_image image{};
    ImageGuard guard{image};
    beginPNG(image, data, size);
    auto bitmap =
        std::make_shared<BitmapData>(static_cast<int>(image.width), static_cast<int>(image.height), true, 0);
    bitmap->_png = data;
    bitmap->_pngSize = size;
    bitmap->_pngOwner = std::move(owner);
    bitmap->_pngVersion = bitmap->_version;
    return bitmap;
}

namespace {

// True when the classic interface, asked for the conversion of PngRows, gives the very pixels of the
// simplified one: 8-bit channels, not interlaced, and before the image data no chunk but those known to
// leave pixels alone (the simplified interface acts on gamma and colour profiles, and a later libpng may
// act on chunks of its own). Anything else is read whole, a damaged header too, which the whole read
// reports.
bool readsRowByRow(const PngOutline& outline) {
    const int type = outline.colorType;
    const bool plainType = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB ||
                           type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY_ALPHA ||
                           type == PNG_COLOR_TYPE_RGB_ALPHA;
    return outline.hasHeader && outline.depth == 8 && plainType && outline.interlace == PNG_INTERLACE_NONE &&
           outline.plainBeforeData && outline.hasImageData;
}

// The classic interface's handlers. An error must not return: its message is kept for the exception
// and libpng longjmps back to guarded(). Warnings leave the pixels as they are, and the simplified
// interface keeps them to itself as well.
struct PngFailure {
    char message[256] = "";
};

[[noreturn]] void keepPNGError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void ignorePNGWarning(png_structp, png_const_charp) {}

// Runs call, whose calls into libpng may longjmp back here; false when one did. Neither this frame nor
// call's holds anything with a destructor, which a longjmp would skip.
template <typename Call> bool guarded(png_structp png, const Call& call) {
    if (setjmp(png_jmpbuf(png))) return false;
    call();
    return true;
}

/// A PNG decoded row after row into 0xAARRGGBB pixels through the classic interface, which holds a row
/// or two and the inflater's window, never the picture.
class PngRows {
public:
    PngRows(const std::uint8_t* bytes, std::size_t size) : _size(size), _next(bytes), _left(size) {}
    ~PngRows() {
        if (_png) png_destroy_read_struct(&_png, _info ? &_info : nullptr, nullptr);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    /// Reads the header and asks for the conversion of the simplified interface's format. False for a
    /// kind of file that only the simplified interface reads right, or when the rows would not come out
    /// as width × height pixels after all; throws when the data is wrong.
    bool start(int width, int height) {
        if (!readsRowByRow(outlinePNG(_next, _left))) return false;
        open();
        png_structp png = _png;
        png_infop info = _info;
        if (!guarded(png, [png, info] {
                png_read_info(png, info);
                const int type = png_get_color_type(png, info);
                png_set_expand(png); // palette to colours, tRNS to alpha
                if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
                const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
                if constexpr (std::endian::native == std::endian::little) {
                    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
                    png_set_bgr(png);
                } else {
                    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
                    if (alpha) png_set_swap_alpha(png);
                }
                png_read_update_info(png, info);
            })) {
            throw invalidPNG(_failure.message);
        }
        return png_get_image_width(png, info) == static_cast<png_uint_32>(width) &&
               png_get_image_height(png, info) == static_cast<png_uint_32>(height) &&
               png_get_rowbytes(png, info) == static_cast<std::size_t>(width) * 4;
    }

    /// Reads every row of any kind of file as it is stored, into one row that is kept no longer, and
    /// throws when the data does not hold them all: the simplified interface makes room for the whole
    /// picture before it reads a row, so it is given a file only once its rows are known to be there.
    void readThrough() {
        open();
        png_structp png = _png;
        png_infop info = _info;
        int passes = 1;
        if (!guarded(png, [png, info, &passes] {
                png_read_info(png, info);
                passes = png_set_interlace_handling(png);
                png_read_update_info(png, info);
            })) {
            throw invalidPNG(_failure.message);
        }
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        const png_uint_32 rows = png_get_image_height(png, info) * static_cast<png_uint_32>(passes);
        png_bytep into = row.data();
        if (!guarded(png, [png, into, rows] {
                for (png_uint_32 y = 0; y < rows; ++y)
                    png_read_row(png, into, nullptr);
            })) {
            throw invalidPNG(_failure.message);
        }
    }

    /// Decodes the next count rows into rows, width pixels each.
    void read(std::uint32_t* rows, int count, int width) {
        png_structp png = _png;
        auto* first = reinterpret_cast<png_bytep>(rows);
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        if (!guarded(png, [png, first, count, stride] {
                for (int i = 0; i < count; ++i)
                    png_read_row(png, first + static_cast<std::size_t>(i) * stride, nullptr);
            })) {
            throw invalidPNG(_failure.message);
        }
    }

    /// Decodes all height rows, width pixels each, in bands of band rows. The pixels grow as the rows
    /// come, room for more being made as far as the bytes the rows so far took make them likely: a
    /// header declaring more rows than the data holds costs what the data holds.
    std::vector<std::uint32_t> readAll(int width, int height, int band) {
        const auto row = static_cast<std::size_t>(width);
        const std::size_t all = row * static_cast<std::size_t>(height);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; y += band) {
            const int count = std::min(band, height - y);
            const std::size_t end = row * static_cast<std::size_t>(y + count);
            if (end > pixels.capacity()) {
                // A quarter more than the rows at the pace so far, so that a picture whose data thins
                // out a little at the bottom is not moved once more near its end.
                const double pace = static_cast<double>(_size) / static_cast<double>(_size - _left);
                const auto likely = static_cast<std::size_t>(1.25 * y * pace) * row;
                pixels.reserve(std::min(all, std::max({end, 2 * pixels.capacity(), likely})));
            }
            pixels.resize(end);
            read(pixels.data() + row * static_cast<std::size_t>(y), count, width);
        }
        return pixels;
    }

private:
    // Makes libpng's reading state, which reads as the simplified interface does: benign errors are warnings.
    void open() {
        _png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &_failure, keepPNGError, ignorePNGWarning);
        if (_png) _info = png_create_info_struct(_png);
        if (!_png || !_info) throw std::bad_alloc();
        png_set_read_fn(_png, this, readBytes);
        png_set_benign_errors(_png, 1);
    }

    // Hands libpng the next bytes of the file; running out is reported in the simplified interface's words.
    static void readBytes(png_structp png, png_bytep out, std::size_t need) {
        auto* self = static_cast<PngRows*>(png_get_io_ptr(png));
        if (self->_left < need) png_error(png, "read beyond end of data");
        std::memcpy(out, self->_next, need);
        self->_next += need;
        self->_left -= need;
    }

    png_structp _png = nullptr;
    png_infop _info = nullptr;
    PngFailure _failure;
    std::size_t _size; // of the whole file
    const std::uint8_t* _next;
    std::size_t _left;
};

// The pixels of a width × height PNG through libpng's simplified interface, which makes room for all
// first: it is given the file once its rows are known to be there, so that a file whose data ends or
// breaks early costs what the rows it holds take, not the pixels its header declares.
std::vector<std::uint32_t> wholePNG(const std::uint8_t* bytes, std::size_t size, int width, int height) {
    PixelWork::countDecode();
    png_image image{};
    ImageGuard guard{image};
    beginPNG(image, bytes, size);
    PngRows(bytes, size).readThrough();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    finishPNG(image, pixels.data());
    return pixels;
}

// The rows of a width × height PNG, band rows at a time where libpng reads them so, else all at once.
void readPNGRows(const std::uint8_t* bytes, std::size_t size, int width, int height, int band,
                 const BitmapData::RowReader& read) {
    PngRows rows(bytes, size);
    if (rows.start(width, height)) {
        PixelWork::countDecode();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * band);
        for (int y = 0; y < height; y += band) {
            const int count = std::min(band, height - y);
            rows.read(pixels.data(), count, width);
            read(y, count, pixels.data());
        }
        return;
    }
    const std::vector<std::uint32_t> pixels = wholePNG(bytes, size, width, height);
    read(0, height, pixels.data());
}

} // namespace

BitmapData::RowSource BitmapData::rowSource() const {
    if (_disposed || !_png || _version != _pngVersion) return nullptr;
    // Everything the reader needs is copied, and the bytes are kept alive by their owner.
    return
        [owner = _pngOwner, bytes = _png, size = _pngSize, width = _width, height = _height,
         band = bandRows()](const RowReader& read) { readPNGRows(bytes, size, width, height, band, read); };
}

std::vector<std::uint32_t> BitmapData::decodePNG() const {
    PngRows rows(_png, _pngSize);
    if (!rows.start(_width, _height)) return wholePNG(_png, _pngSize, _width, _height);
    PixelWork::countDecode();
    return rows.readAll(_width, _height, bandRows());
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
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(_width);
    image.height = static_cast<png_uint_32>(_height);
    image.format = NATIVE_ARGB_FORMAT;
    // The first call measures, the second writes; libpng writes RGBA 8-bit for this format.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, _pixels.data(), 0, nullptr)) {
        throw std::runtime_error("Cannot encode PNG: " + pngMessage(image.message) + ".");
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, _pixels.data(), 0, nullptr)) {
        throw std::runtime_error("Cannot encode PNG: " + pngMessage(image.message) + ".");
    }
    bytes.resize(size);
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
