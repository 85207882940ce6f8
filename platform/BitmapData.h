// A pixel image in memory: 32-bit 0xAARRGGBB pixels, not premultiplied. Holds software blits (copy,
// fill, colour transform, draw of display objects), PNG decoding and encoding, and a version counter
// that renderers compare to know when their texture is stale. Pixels are held only while needed: an
// image filled with one colour makes them at the first read or write, an image from PNG bytes may
// decode them at the first read, and one decoded from PNG and not changed since may let them go once a
// renderer holds them as a texture. A renderer uploads such an image through withRows, which makes the
// pixels a band of rows at a time for the moment of the upload without keeping them.
#pragma once

#include "platform/Geom.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;

/// How drawn pixels combine with those below. Modes a renderer lacks fall back to NORMAL with a trace.
enum class BlendMode {
    NORMAL,
    ADD,
    MULTIPLY,
    SCREEN,
    ALPHA,
    DARKEN,
    DIFFERENCE,
    ERASE,
    HARDLIGHT,
    INVERT,
    LAYER,
    LIGHTEN,
    OVERLAY,
    SUBTRACT
};

class BitmapData : public std::enable_shared_from_this<BitmapData> {
public:
    /// A width × height image filled with fillColor; a non-transparent image forces alpha to 0xFF. The
    /// pixels are made at their first read or write. Throws std::invalid_argument for sizes below 1 or
    /// above 16384.
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
    virtual ~BitmapData() = default;
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    bool transparent() const { return _transparent; }
    /// (0, 0, width, height)
    Rectangle rect() const { return Rectangle(0, 0, _width, _height); }

    /// 0xAARRGGBB at (x, y); 0 outside the image.
    std::uint32_t getPixel32(int x, int y) const;
    /// 0xRRGGBB at (x, y); 0 outside the image.
    std::uint32_t getPixel(int x, int y) const;
    /// Writes a pixel; points outside the image are ignored.
    void setPixel32(int x, int y, std::uint32_t argb);
    /// Writes the colour with full alpha; points outside are ignored.
    void setPixel(int x, int y, std::uint32_t rgb);
    /// Fills the part of rect inside the image with color (no blending). Filling all of an image whose
    /// pixels are not made yet (and not from a PNG) leaves them unmade, to be made from color.
    void fillRect(const Rectangle& rect, std::uint32_t color);
    /// Copies sourceRect of source to destPoint, clipped to both images. Without mergeAlpha the pixels
    /// are replaced; with it they are composited over the destination. An alpha bitmap, when given,
    /// multiplies the source alpha by its alpha channel read at alphaPoint. A plain copy of a one-colour
    /// source is a fill (see fillRect).
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    /// Applies ct to the pixels of rect, clamping each channel to 0…255.
    void colorTransform(const Rectangle& rect, const ColorTransform& ct);
    /// Renders a bitmap onto this one through matrix, colour transform, blend mode and clip rectangle.
    void draw(const BitmapData& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
              BlendMode blendMode = BlendMode::NORMAL, const Rectangle* clipRect = nullptr,
              bool smoothing = false);
    /// Renders a display object (with its children, vector drawing, tiles and text) onto this one.
    void draw(const DisplayObject& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
              BlendMode blendMode = BlendMode::NORMAL, const Rectangle* clipRect = nullptr,
              bool smoothing = false);
    /// A deep copy.
    std::shared_ptr<BitmapData> clone() const;
    /// Frees the pixels; afterwards the image is 0 × 0 and every operation on it does nothing.
    void dispose();
    bool disposed() const { return _disposed; }

    /// Row-major pixels, width × height of them.
    const std::vector<std::uint32_t>& pixels() const {
        needPixels();
        return _pixels;
    }
    /// Mutable access; marks the image changed.
    std::vector<std::uint32_t>& mutablePixels() {
        needPixels();
        ++_version;
        return _pixels;
    }
    /// The smallest rectangle within area (clipped to the image, corners truncated to whole pixels)
    /// holding every pixel whose alpha is above 0; empty when there is none.
    Rectangle opaqueBounds(const Rectangle& area) const;
    /// Frees the pixels when they can be decoded again as they are (an image decoded from PNG and not
    /// changed since); true when they were freed. Reading or writing them later decodes them first.
    bool releasePixels();
    /// True while the pixels are not held: freed by releasePixels, not decoded yet, or not yet made
    /// from the fill colour.
    bool pixelsReleased() const { return _released; }
    /// Calls read with the row-major pixels. Pixels that are not held are made for the call alone and
    /// freed after it, so that a reader that needs them once (an upload) holds at most one image.
    void withPixels(const std::function<void(const std::uint32_t*)>& read) const;
    /// What withRows hands over: the band's first row, its number of rows, and their row-major pixels.
    using RowReader = std::function<void(int firstRow, int rowCount, const std::uint32_t* rows)>;
    /// Calls read with the rows from top to bottom, a band at a time. Pixels that are not held are made
    /// a band at a time for the call alone, so that a reader that needs each row once (a shrunk upload)
    /// holds a few rows; an interlaced PNG, whose every pass spans the picture, is decoded whole once
    /// instead. A fault in the PNG data throws std::runtime_error with libpng's reason once libpng meets
    /// it, which may be after some bands were handed over (the data is read once, as it comes): a reader
    /// must then drop what it made of them, as the renderer drops a texture filled band by band.
    void withRows(const RowReader& read) const;
    /// Hands a RowReader the rows of an image, as withRows does.
    using RowSource = std::function<void(const RowReader& read)>;
    /// The rows as withRows hands them over now, from a reader that needs this image no more, so that
    /// another thread may call it while the image lives on (and changes) here: it holds the PNG the
    /// pixels were decoded from. Empty for an image whose pixels come from anywhere else (filled, drawn
    /// into, or changed since it was decoded).
    RowSource rowSource() const;
    /// True when every pixel has the colour of *color (set then): an image filled at its making, or
    /// filled all over since while its pixels were not made, and not changed since, whose pixels need
    /// not be looked at.
    bool uniformColor(std::uint32_t* color = nullptr) const;
    /// A number no other picture of this process has had or will have. Caches and "has it changed"
    /// checks know a picture by it: a picture made where a freed one lived shares its address.
    std::uint64_t serial() const { return _serial; }
    /// Rises with every change of the pixels.
    std::uint64_t version() const { return _version; }
    /// Marks the image changed after writes through a pointer obtained earlier.
    void touch() { ++_version; }
    /// Replaces every pixel with pixels (row-major, width × height of them), made elsewhere, without
    /// making the old ones first; marks the image changed. Throws std::invalid_argument for another
    /// count, or for a disposed image.
    void replacePixels(std::vector<std::uint32_t>&& pixels);

    /// Decodes PNG bytes; throws std::runtime_error naming what is wrong (libpng's reason for a file it
    /// refuses), and keeps nothing of a read that fails.
    static std::shared_ptr<BitmapData> fromPNG(const std::vector<std::uint8_t>& bytes);
    /// An image of the PNG bytes [data, data + size), which must stay unchanged while the image lives
    /// (owner keeps them alive; null for bytes that live as long as the program). Only the header is
    /// read now, and throws std::runtime_error when it is wrong; the pixels are decoded when first
    /// needed, and a fault in them throws then, every time they are needed: no pixel of a read that
    /// fails is kept (a renderer draws such a picture as nothing). Meant for bytes known to be whole,
    /// such as those built into the program.
    static std::shared_ptr<BitmapData> fromPNGOnDemand(std::shared_ptr<const void> owner,
                                                       const std::uint8_t* data, std::size_t size);
    /// Decodes a PNG file; throws std::runtime_error naming the file.
    static std::shared_ptr<BitmapData> loadPNG(const std::string& path);
    /// Encodes as an 8-bit RGBA PNG.
    std::vector<std::uint8_t> encodePNG() const;
    /// Writes a PNG file; false (with a trace) when it cannot be written.
    bool savePNG(const std::string& path) const;

private:
    // Every access to _pixels goes through here, so that pixels not held are made first.
    void needPixels() const {
        if (_released) restorePixels();
    }
    void restorePixels() const;
    // The pixels the image has while they are not held.
    std::vector<std::uint32_t> madePixels() const;
    // The pixels of the PNG, decoded once into room reserved for all and committed as rows arrive.
    std::vector<std::uint32_t> decodePNG() const;
    // Makes the pixels come from the PNG bytes [data, data + size), kept alive by owner.
    void keepPNG(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size);
    // How many rows withRows makes at a time when the pixels are not held.
    int bandRows() const;

    const std::uint64_t _serial;
    int _width;
    int _height;
    bool _transparent;
    bool _disposed = false;
    std::uint64_t _version = 0;
    // Mutable so that const reads can bring released pixels back.
    mutable std::vector<std::uint32_t> _pixels;
    mutable bool _released = false;
    // Where pixels that are not held come from: the fill colour of a new image, or the PNG they were
    // decoded from (its bytes, kept alive by _pngOwner) while the version is still _pngVersion.
    std::uint32_t _fill = 0;
    std::shared_ptr<const void> _pngOwner;
    const std::uint8_t* _png = nullptr;
    std::size_t _pngSize = 0;
    std::uint64_t _pngVersion = 0;
};

} // namespace platform
