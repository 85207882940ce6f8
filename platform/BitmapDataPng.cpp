// PNG decoding and encoding through libpng's simplified interface, which converts every colour type,
// bit depth and transparency chunk to 8-bit non-premultiplied RGBA and reports errors through the
// png_image record (its own setjmp stays inside libpng, so no longjmp crosses our frames).
#include "platform/BitmapData.h"

#include "platform/Lib.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

std::string pngMessage(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("unknown libpng error");
}

} // namespace

namespace {

// Reads the PNG's header; throws naming what is wrong. The caller frees the record (ImageGuard).
void beginPNG(png_image& image, const std::uint8_t* bytes, std::size_t size) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        throw std::runtime_error("Invalid PNG data: the PNG signature is missing.");
    }
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        throw std::runtime_error("Invalid PNG data: " + pngMessage(image) + ".");
    }
    if (image.width < 1 || image.height < 1 || image.width > MAX_SIDE || image.height > MAX_SIDE) {
        throw std::runtime_error("Invalid PNG data: image size " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " is outside 1 to 16384 pixels per side.");
    }
    image.format = NATIVE_ARGB_FORMAT;
}

void finishPNG(png_image& image, std::uint32_t* pixels) {
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        throw std::runtime_error("Invalid PNG data: " + pngMessage(image) + ".");
    }
}

} // namespace

std::shared_ptr<BitmapData> BitmapData::fromPNG(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    ImageGuard guard{image};
    beginPNG(image, bytes.data(), bytes.size());
    auto bitmap =
        std::make_shared<BitmapData>(static_cast<int>(image.width), static_cast<int>(image.height), true, 0);
    finishPNG(image, bitmap->mutablePixels().data());
    // The compressed file is a small fraction of its pixels: kept, it lets them go while only drawn.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    bitmap->_png = kept->data();
    bitmap->_pngSize = kept->size();
    bitmap->_pngOwner = std::move(kept);
    bitmap->_pngVersion = bitmap->_version;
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

void BitmapData::decodePNGInto(std::uint32_t* pixels) const {
    png_image image{};
    ImageGuard guard{image};
    beginPNG(image, _png, _pngSize);
    finishPNG(image, pixels);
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
        throw std::runtime_error("Cannot encode PNG: " + pngMessage(image) + ".");
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, _pixels.data(), 0, nullptr)) {
        throw std::runtime_error("Cannot encode PNG: " + pngMessage(image) + ".");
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
