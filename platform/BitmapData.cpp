// Software pixel operations of BitmapData. Pixels are non-premultiplied 0xAARRGGBB; compositing is
// source-over. Every rectangle and point from the caller is truncated toward zero with truncToInt and
// clipped, so out-of-range or NaN coordinates draw nothing rather than touching memory outside.
#include "platform/BitmapData.h"

#include "platform/Lib.h"
#include "platform/Numeric.h"
#include "platform/PreparedTexels.h"
#include "platform/ReportOnce.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

constexpr int MAX_SIDE = 16384;
constexpr std::uint32_t OPAQUE = 0xFF000000u;

// Pictures are made on the asset loader's thread too, and work done ahead of time keeps them by it.
std::atomic<std::uint64_t> g_nextSerial{1};

std::uint32_t alphaOf(std::uint32_t c) {
    return c >> 24;
}
std::uint32_t redOf(std::uint32_t c) {
    return (c >> 16) & 0xFF;
}
std::uint32_t greenOf(std::uint32_t c) {
    return (c >> 8) & 0xFF;
}
std::uint32_t blueOf(std::uint32_t c) {
    return c & 0xFF;
}
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

/// A clipped pixel range [x0, x1) × [y0, y1).
struct Span {
    long long x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Span spanOf(const Rectangle& r) {
    long long x0 = truncToInt(r.x);
    long long y0 = truncToInt(r.y);
    return Span{x0, y0, x0 + truncToInt(r.width), y0 + truncToInt(r.height)};
}

Span clipTo(Span s, long long width, long long height) {
    return Span{std::max(s.x0, 0LL), std::max(s.y0, 0LL), std::min(s.x1, width), std::min(s.y1, height)};
}

/// Source-over of two non-premultiplied pixels, rounded to the nearest step.
std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t sa = alphaOf(s);
    if (sa == 255) return s;
    if (sa == 0) return d;
    std::uint32_t dw = alphaOf(d) * (255 - sa); // the destination's share, scaled by 255²
    std::uint32_t out = sa * 255 + dw;
    if (out == 0) return 0;
    auto mix = [&](std::uint32_t sc, std::uint32_t dc) { return (sc * sa * 255 + dc * dw + out / 2) / out; };
    return argb((out + 127) / 255, mix(redOf(s), redOf(d)), mix(greenOf(s), greenOf(d)),
                mix(blueOf(s), blueOf(d)));
}

/// Channel lookup tables of a colour transform: c' = clamp(trunc(c·multiplier + offset), 0, 255).
struct ColorTables {
    std::array<std::array<std::uint8_t, 256>, 4> table; // alpha, red, green, blue

    explicit ColorTables(const ColorTransform& ct) {
        const double multipliers[4] = {ct.alphaMultiplier, ct.redMultiplier, ct.greenMultiplier,
                                       ct.blueMultiplier};
        const double offsets[4] = {ct.alphaOffset, ct.redOffset, ct.greenOffset, ct.blueOffset};
        for (int ch = 0; ch < 4; ++ch) {
            for (int c = 0; c < 256; ++c) {
                table[ch][c] = static_cast<std::uint8_t>(
                    std::clamp(truncToInt(c * multipliers[ch] + offsets[ch]), 0, 255));
            }
        }
    }
    std::uint32_t apply(std::uint32_t c) const {
        return argb(table[0][alphaOf(c)], table[1][redOf(c)], table[2][greenOf(c)], table[3][blueOf(c)]);
    }
};

/// The separable blend function B(destination, source) of a mode, on channels in 0…1.
double blendChannel(BlendMode mode, double cd, double cs) {
    switch (mode) {
    case BlendMode::ADD:
        return std::min(1.0, cs + cd);
    case BlendMode::MULTIPLY:
        return cs * cd;
    case BlendMode::SCREEN:
        return cs + cd - cs * cd;
    default:
        return cs;
    }
}

/// Composites s over d through a blend mode: where both are present the blended colour shows.
std::uint32_t blendOver(BlendMode mode, std::uint32_t s, std::uint32_t d) {
    if (mode == BlendMode::NORMAL) return over(s, d);
    double sa = alphaOf(s) / 255.0;
    double da = alphaOf(d) / 255.0;
    double oa = sa + da * (1 - sa);
    if (oa <= 0) return 0;
    auto channel = [&](std::uint32_t sc, std::uint32_t dc) {
        double cs = sc / 255.0;
        double cd = dc / 255.0;
        double premultiplied = sa * (1 - da) * cs + sa * da * blendChannel(mode, cd, cs) + (1 - sa) * da * cd;
        return static_cast<std::uint32_t>(std::clamp(std::lround(premultiplied / oa * 255.0), 0L, 255L));
    };
    return argb(static_cast<std::uint32_t>(std::lround(oa * 255.0)), channel(redOf(s), redOf(d)),
                channel(greenOf(s), greenOf(d)), channel(blueOf(s), blueOf(d)));
}

/// The modes software drawing supports; the others draw as NORMAL, said once per mode.
BlendMode supportedBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::NORMAL:
    case BlendMode::ADD:
    case BlendMode::MULTIPLY:
    case BlendMode::SCREEN:
        return mode;
    default:
        break;
    }
    static constexpr const char* names[] = {"normal", "add",        "multiply", "screen",    "alpha",
                                            "darken", "difference", "erase",    "hardlight", "invert",
                                            "layer",  "lighten",    "overlay",  "subtract"};
    auto index = static_cast<std::size_t>(mode);
    if (index < std::size(names) && firstReport("blend mode drawn as normal", names[index])) {
        PLATFORM_TRACE(std::string("BitmapData.draw: blend mode \"") + names[index] +
                       "\" is not supported in software; drawing it as normal");
    }
    return BlendMode::NORMAL;
}

/// Bilinear sample at (u, v) in pixel units (texel centres at half-integers), edges clamped.
/// Interpolates premultiplied colour so that transparent texels do not darken their neighbours.
std::uint32_t sampleBilinear(const std::uint32_t* pixels, int width, int height, double u, double v) {
    double fu = u - 0.5;
    double fv = v - 0.5;
    double flooredU = std::floor(fu);
    double flooredV = std::floor(fv);
    double wx = fu - flooredU;
    double wy = fv - flooredV;
    int x0 = std::clamp(truncToInt(flooredU), 0, width - 1);
    int y0 = std::clamp(truncToInt(flooredV), 0, height - 1);
    int x1 = std::clamp(truncToInt(flooredU) + 1, 0, width - 1);
    int y1 = std::clamp(truncToInt(flooredV) + 1, 0, height - 1);
    const std::uint32_t texels[4] = {pixels[y0 * width + x0], pixels[y0 * width + x1],
                                     pixels[y1 * width + x0], pixels[y1 * width + x1]};
    const double weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    double a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        double ta = alphaOf(texels[i]) * weights[i];
        a += ta;
        r += redOf(texels[i]) * ta;
        g += greenOf(texels[i]) * ta;
        b += blueOf(texels[i]) * ta;
    }
    if (a <= 0) return 0;
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return argb(channel(a), channel(r / a), channel(g / a), channel(b / a));
}

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : _serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)), _width(width), _height(height),
      _transparent(transparent) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
        throw std::invalid_argument("Invalid BitmapData size " + std::to_string(width) + "x" +
                                    std::to_string(height) + ": each side must be 1 to " +
                                    std::to_string(MAX_SIDE) + " pixels.");
    }
    if (!transparent) fillColor |= OPAQUE;
    // Made at the first read or write: a picture that only a renderer reads never needs them whole.
    _fill = fillColor;
    _released = true;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    needPixels();
    return _pixels[static_cast<std::size_t>(y) * _width + x];
}

std::uint32_t BitmapData::getPixel(int x, int y) const {
    return getPixel32(x, y) & 0xFFFFFF;
}

void BitmapData::setPixel32(int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    needPixels();
    _pixels[static_cast<std::size_t>(y) * _width + x] = _transparent ? color : color | OPAQUE;
    ++_version;
}

void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
    setPixel32(x, y, (rgb & 0xFFFFFF) | OPAQUE);
}

void BitmapData::fillRect(const Rectangle& rect, std::uint32_t color) {
    Span s = clipTo(spanOf(rect), _width, _height);
    if (s.empty()) return;
    if (!_transparent) color |= OPAQUE;
    if (_released && !_png && s.x0 == 0 && s.y0 == 0 && s.x1 == _width && s.y1 == _height) {
        // One colour all over, with no pixels made yet: they are made from it when first needed.
        _fill = color;
        ++_version;
        return;
    }
    needPixels();
    // A colour of four equal bytes (clear, white) is filled byte by byte, which the library does fastest.
    const auto byte = static_cast<std::uint8_t>(color);
    const bool bytewise = color == byte * 0x01010101u;
    for (long long y = s.y0; y < s.y1; ++y) {
        std::uint32_t* row = _pixels.data() + y * _width;
        if (bytewise)
            std::memset(row + s.x0, byte, static_cast<std::size_t>(s.x1 - s.x0) * 4);
        else
            std::fill(row + s.x0, row + s.x1, color);
    }
    ++_version;
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmapData, const Point* alphaPoint, bool mergeAlpha) {
    if (_disposed || source._disposed || (alphaBitmapData && alphaBitmapData->_disposed)) return;
    Span src = spanOf(sourceRect);
    long long dx = truncToInt(destPoint.x);
    long long dy = truncToInt(destPoint.y);
    // Where the source rectangle's corner falls in the alpha bitmap; it moves with every clip below.
    long long ax = alphaPoint ? truncToInt(alphaPoint->x) : 0;
    long long ay = alphaPoint ? truncToInt(alphaPoint->y) : 0;
    // Clip to the source image, then to this one, keeping source and destination in step.
    long long cutLeft = std::max(-src.x0, 0LL);
    src.x0 += cutLeft, dx += cutLeft, ax += cutLeft;
    long long cutTop = std::max(-src.y0, 0LL);
    src.y0 += cutTop, dy += cutTop, ay += cutTop;
    cutLeft = std::max(-dx, 0LL);
    src.x0 += cutLeft, dx += cutLeft, ax += cutLeft;
    cutTop = std::max(-dy, 0LL);
    src.y0 += cutTop, dy += cutTop, ay += cutTop;
    long long w = std::min({src.x1 - src.x0, static_cast<long long>(source._width) - src.x0,
                            static_cast<long long>(_width) - dx});
    long long h = std::min({src.y1 - src.y0, static_cast<long long>(source._height) - src.y0,
                            static_cast<long long>(_height) - dy});
    if (w <= 0 || h <= 0) return;
    std::uint32_t color = 0;
    if (!mergeAlpha && !alphaBitmapData && source.uniformColor(&color)) {
        // A copy of one colour is a fill, which may leave the pixels unmade.
        fillRect(Rectangle(static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(w),
                           static_cast<double>(h)),
                 color);
        return;
    }
    needPixels();
    source.needPixels();
    if (alphaBitmapData) alphaBitmapData->needPixels();

    // Copying within one image may overlap: read from a copy of the rows concerned.
    std::vector<std::uint32_t> copy;
    const std::uint32_t* from = source._pixels.data();
    long long fromStride = source._width;
    if (&source == this) {
        copy.resize(static_cast<std::size_t>(w * h));
        for (long long y = 0; y < h; ++y) {
            std::memcpy(&copy[y * w], &_pixels[(src.y0 + y) * _width + src.x0],
                        static_cast<std::size_t>(w) * 4);
        }
        from = copy.data();
        fromStride = w;
        src.x0 = src.y0 = 0;
    }

    for (long long y = 0; y < h; ++y) {
        const std::uint32_t* in = from + (src.y0 + y) * fromStride + src.x0;
        std::uint32_t* out = _pixels.data() + (dy + y) * _width + dx;
        for (long long x = 0; x < w; ++x) {
            std::uint32_t s = in[x];
            if (alphaBitmapData) {
                std::uint32_t mask = 0;
                long long mx = ax + x, my = ay + y;
                if (mx >= 0 && my >= 0 && mx < alphaBitmapData->_width && my < alphaBitmapData->_height) {
                    mask = alphaOf(alphaBitmapData->_pixels[my * alphaBitmapData->_width + mx]);
                }
                s = (s & 0xFFFFFF) | (((alphaOf(s) * mask + 127) / 255) << 24);
            }
            std::uint32_t result = mergeAlpha ? over(s, out[x]) : s;
            out[x] = _transparent ? result : result | OPAQUE;
        }
    }
    ++_version;
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& ct) {
    Span s = clipTo(spanOf(rect), _width, _height);
    if (s.empty()) return;
    ColorTables tables(ct);
    needPixels();
    for (long long y = s.y0; y < s.y1; ++y) {
        std::uint32_t* row = _pixels.data() + y * _width;
        for (long long x = s.x0; x < s.x1; ++x) {
            std::uint32_t c = tables.apply(row[x]);
            row[x] = _transparent ? c : c | OPAQUE;
        }
    }
    ++_version;
}

void BitmapData::draw(const BitmapData& source, const Matrix* matrix, const ColorTransform* ct,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    if (_disposed || source._disposed) return;
    Matrix m = matrix ? *matrix : Matrix();
    double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return;
    Matrix inverse = m;
    inverse.invert();
    BlendMode mode = supportedBlend(blendMode);

    // The destination pixels to visit: the transformed source's bounds, within the clip and the image.
    const Point corners[4] = {m.transformPoint(Point(0, 0)), m.transformPoint(Point(source._width, 0)),
                              m.transformPoint(Point(0, source._height)),
                              m.transformPoint(Point(source._width, source._height))};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    Span area{truncToInt(std::floor(minX)), truncToInt(std::floor(minY)), truncToInt(std::ceil(maxX)),
              truncToInt(std::ceil(maxY))};
    area = clipTo(area, _width, _height);
    if (clipRect) {
        Span clip = spanOf(*clipRect);
        area = Span{std::max(area.x0, clip.x0), std::max(area.y0, clip.y0), std::min(area.x1, clip.x1),
                    std::min(area.y1, clip.y1)};
    }
    if (area.empty()) return;
    needPixels();
    source.needPixels();

    // Drawing an image onto itself reads the picture as it was before the call.
    std::vector<std::uint32_t> copy;
    const std::uint32_t* texels = source._pixels.data();
    if (&source == this) {
        copy = _pixels;
        texels = copy.data();
    }
    bool colored = ct && !ct->isIdentity();
    ColorTables tables(colored ? *ct : ColorTransform());
    const int sw = source._width;
    const int sh = source._height;

    for (long long y = area.y0; y < area.y1; ++y) {
        std::uint32_t* row = _pixels.data() + y * _width;
        for (long long x = area.x0; x < area.x1; ++x) {
            // Pixel centres map back into the source; outside it nothing is drawn.
            Point p = inverse.transformPoint(Point(x + 0.5, y + 0.5));
            if (!(p.x >= 0 && p.x < sw && p.y >= 0 && p.y < sh)) continue;
            std::uint32_t s = smoothing
                                  ? sampleBilinear(texels, sw, sh, p.x, p.y)
                                  : texels[static_cast<long long>(p.y) * sw + static_cast<long long>(p.x)];
            if (colored) s = tables.apply(s);
            std::uint32_t result = blendOver(mode, s, row[x]);
            row[x] = _transparent ? result : result | OPAQUE;
        }
    }
    ++_version;
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    if (_disposed) {
        auto empty = std::make_shared<BitmapData>(1, 1, _transparent, 0);
        empty->dispose();
        return empty;
    }
    if (uniformColor()) return std::make_shared<BitmapData>(_width, _height, _transparent, _fill);
    auto copy = std::make_shared<BitmapData>(_width, _height, _transparent, 0);
    needPixels();
    copy->_pixels = _pixels;
    copy->_released = false;
    return copy;
}

void BitmapData::dispose() {
    _pixels.clear();
    _pixels.shrink_to_fit();
    _released = false;
    _pngOwner.reset();
    _png = nullptr;
    _pngSize = 0;
    _width = _height = 0;
    _disposed = true;
    ++_version;
}

Rectangle BitmapData::opaqueBounds(const Rectangle& area) const {
    Span s = clipTo(spanOf(area), _width, _height);
    if (_disposed || s.empty()) return Rectangle();
    needPixels();
    long long left = s.x1, right = s.x0, top = s.y1, bottom = s.y0;
    for (long long y = s.y0; y < s.y1; ++y) {
        const std::uint32_t* row = _pixels.data() + y * _width;
        long long x = s.x0;
        while (x < s.x1 && alphaOf(row[x]) == 0)
            ++x;
        if (x == s.x1) continue; // a row with nothing showing
        long long last = s.x1 - 1;
        while (alphaOf(row[last]) == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (right <= left) return Rectangle();
    return Rectangle(static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
                     static_cast<double>(bottom - top));
}

bool BitmapData::releasePixels() {
    if (_disposed || !_png || _version != _pngVersion) return false;
    if (_released) return true;
    std::vector<std::uint32_t>().swap(_pixels);
    _released = true;
    return true;
}

bool BitmapData::uniformColor(std::uint32_t* color) const {
    // Any write raises the version, so an image from the fill colour is still that colour at version 0;
    // pixels not made yet are the fill colour at any version (a fill of the whole image sets it).
    if (_disposed || _png || (_version != 0 && !_released)) return false;
    if (color) *color = _fill;
    return true;
}

void BitmapData::withPixels(const std::function<void(const std::uint32_t*)>& read) const {
    if (!_released) {
        read(_pixels.data());
        return;
    }
    const std::vector<std::uint32_t> made = madePixels();
    read(made.data());
}

int BitmapData::bandRows() const {
    // About a quarter of a megabyte: a few rows of the widest pictures, few enough calls for the narrow.
    constexpr int BAND_BYTES = 256 * 1024;
    return std::clamp(BAND_BYTES / (4 * std::max(_width, 1)), 1, std::max(_height, 1));
}

void BitmapData::withRows(const RowReader& read) const {
    if (_height <= 0) return;
    if (!_released) {
        read(0, _height, _pixels.data());
    } else if (_png) {
        rowSource()(read);
    } else {
        const int band = bandRows();
        const std::vector<std::uint32_t> rows(static_cast<std::size_t>(_width) * band, _fill);
        for (int y = 0; y < _height; y += band)
            read(y, std::min(band, _height - y), rows.data());
    }
}

void BitmapData::replacePixels(std::vector<std::uint32_t>&& pixels) {
    if (_disposed || pixels.size() != static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height))
        throw std::invalid_argument("replacePixels: " + std::to_string(pixels.size()) + " pixels for a " +
                                    std::to_string(_width) + "x" + std::to_string(_height) + " image");
    _pixels = std::move(pixels);
    _released = false;
    ++_version;
}

void BitmapData::restorePixels() const {
    _pixels = madePixels();
    _released = false;
}

std::vector<std::uint32_t> BitmapData::madePixels() const {
    if (_png) {
        // Decoded ahead of time, off this thread, when that was asked for.
        if (std::optional<std::vector<std::uint32_t>> ready = PreparedTexels::takePixels(*this))
            return std::move(*ready);
        return decodePNG();
    }
    return std::vector<std::uint32_t>(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height),
                                      _fill);
}

} // namespace platform
