/*
 * Shows one picture from either a bitmap, drawn in software through a buffer, or an atlas region,
 * drawn with textures. In software, the colour setters feed updateColorTransform, which fills the
 * image's ColorTransform and rebuilds the buffer from the source rectangle. render then copies
 * that buffer, or draws it through the engine's shared scratch matrix when it is turned, scaled or
 * blended. renderAtlas instead converts position, scale and turn into stage pixels and passes
 * them, with the colour fractions and alpha, to the region. Mirroring in software swaps the source
 * for a mirrored copy cached per bitmap for the run.
 */
#include "engine/graphics/Image.h"

#include "engine/BitmapCache.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/utils/MathUtil.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quarrow {

Image::Image(std::optional<ImageType> source, std::shared_ptr<platform::Rectangle> clipRect)
    : _matrix(&QRW::matrix) {
    if (source) {
        if (source->isLeft()) {
            blit = true;
            _source = source->bitmap();
            _sourceRect = std::make_shared<platform::Rectangle>(_source->rect());
        } else {
            blit = false;
            _region = source->region();
            _sourceRect = std::make_shared<platform::Rectangle>(0, 0, _region->rect().width, _region->rect().height);
        }
    }
    // _sourceRect must be set before this: adoptClipRect fills a clip rectangle's zero sizes from
    // it, and finishConstruction sizes the buffer by whatever _sourceRect ends up as.
    adoptClipRect(std::move(clipRect));
    finishConstruction();
}

Image::Image(const Prepared& prepared) : _matrix(&QRW::matrix) {
    blit = prepared.blit;
    _source = prepared.source;
    _sourceRect = prepared.sourceRect;
    _region = prepared.region;
    finishConstruction();
}

void Image::adoptClipRect(std::shared_ptr<platform::Rectangle> clipRect) {
    if (!clipRect) return;
    if (_sourceRect) {
        // Example: a clip rectangle of 0 × 16 on a 64 × 32 source becomes 64 × 16; with no source
        // rectangle the zeros stay.
        if (clipRect->width == 0) clipRect->width = _sourceRect->width;
        if (clipRect->height == 0) clipRect->height = _sourceRect->height;
    }
    if (_region) _region = _region->clip(*clipRect);
    _sourceRect = std::move(clipRect);
}

void Image::finishConstruction() {
    if (blit) {
        // _bitmap is made before createBuffer so the new buffer is attached to it, and the buffer
        // is made before updateBuffer, which does nothing without one. Only software images get a
        // buffer and a colour transform.
        _bitmap = std::make_shared<platform::Bitmap>();
        _colorTransform = std::make_shared<platform::ColorTransform>();
        createBuffer();
        updateBuffer();
    }
    smooth = smoothByDefault();
}

bool Image::smoothByDefault() {
    return !(QRW::stage && QRW::stage->quality == platform::StageQuality::LOW);
}

bool Image::prepare(const std::string& name, std::optional<bool> smooth) {
    if (QRW::renderMode != RenderMode::HARDWARE) return false;
    std::shared_ptr<AtlasData> data = AtlasData::getAtlasDataByName(name, true);
    if (!data) return false;
    // At scale 1, a tile spans the screen's full scale of stage pixels per texel (see renderAtlas).
    const double scale =
        QRW::screen ? std::max(QRW::screen->get_fullScaleX(), QRW::screen->get_fullScaleY()) : 1;
    data->prepare(scale, smooth.value_or(smoothByDefault()));
    return true;
}

void Image::render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera) {
    double sx = _scale * scaleX, sy = _scale * scaleY;
    _point.x = point.x + get_x() - originX - camera.x * scrollX;
    _point.y = point.y + get_y() - originY - camera.y * scrollY;
    if (!_buffer) return;
    if (_bufferStale) rebuildBuffer(_clearStaleBuffer);
    // The plain copy is used only with no turn, unit scale on both axes and no blend mode;
    // anything else goes through the matrix.
    if (angle == 0 && sx == 1 && sy == 1 && !blend) {
        target.copyPixels(*_buffer, _bufferRect, _point, nullptr, nullptr, true);
        return;
    }
    platform::Matrix& m = *_matrix;
    m.a = sx;
    m.b = 0;
    m.c = 0;
    m.d = sy;
    // The matrix scales, moves the origin to 0,0, turns about it, then puts the origin back at
    // _point plus origin. Example: originX 8, sx 2, no turn: buffer x 8 lands at 16 − 16 + 8 +
    // _point.x, which is point.x + x − camera.x × scrollX, the same place as at scale 1.
    m.tx = -originX * sx;
    m.ty = -originY * sy;
    if (angle != 0) m.rotate(angle * QRW::RAD);
    m.tx += originX + _point.x;
    m.ty += originY + _point.y;
    target.draw(*_buffer, &m, nullptr, blend.value_or(platform::BlendMode::NORMAL), nullptr,
                _bitmap && _bitmap->smoothing);
}

void Image::renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) {
    // An image made without a source has nothing to draw.
    if (!_region) return;
    double sx = _scale * scaleX, sy = _scale * scaleY;
    double fsx = QRW::screen ? QRW::screen->get_fullScaleX() : 1;
    double fsy = QRW::screen ? QRW::screen->get_fullScaleY() : 1;
    _point.x = point.x + get_x() - originX - camera.x * scrollX;
    _point.y = point.y + get_y() - originY - camera.y * scrollY;
    if (angle == 0) {
        // Scaled, the origin is subtracted scaled so that the origin pixel stays at x: originX 8
        // and sx 2 start the tile 16 to the left.
        if (sx != 1 || sy != 1) {
            _point.x = point.x + get_x() - originX * sx - camera.x * scrollX;
            _point.y = point.y + get_y() - originY * sy - camera.y * scrollY;
        }
        // A rotated region shows its stored height as its width.
        if (_flipped) _point.x += (_region->rotated ? _sourceRect->height : _sourceRect->width) * sx;
        // The shift above is needed because a mirrored tile, drawn with a negative x scale,
        // extends left of its start: width 32 at sx 2 starts 64 further right. Only after that is
        // the point converted to stage pixels.
        _point.x *= fsx;
        _point.y *= fsy;
        _region->draw(_point.x, _point.y, layer, sx * fsx * (_flipped ? -1 : 1), sy * fsy, 0, _red, _green, _blue,
                      _alpha, smooth);
        return;
    }
    double s = _flipped ? -sx : sx;
    double t = angle * QRW::RAD;
    double cs = std::cos(t), sn = std::sin(t);
    // Rotation times scale, with the mirror folded into s; x terms take fsx and y terms fsy.
    // Example: angle 90 gives cs 0 and sn 1, so a is 0, b is s·fsy, c is −sy·fsx and d is 0.
    double a = s * cs * fsx, b = s * sn * fsy, c = -sy * sn * fsx, d = sy * cs * fsy;
    // As in render's matrix, these offsets keep the origin fixed while turning, then are scaled
    // into stage pixels.
    double tx = (-originX * s * cs + originY * sy * sn + originX + _point.x) * fsx;
    double ty = (-originX * s * sn - originY * sy * cs + originY + _point.y) * fsy;
    _region->drawMatrix(tx, ty, a, b, c, d, layer, _red, _green, _blue, _alpha, smooth);
}

void Image::init() {
    // Turning the picture back keeps the flag truthful: after init the picture is not mirrored.
    if (_flipped) set_flipped(false);
    angle = 0;
    _flipped = false;
    _color = 0xFFFFFF;
    scaleX = scaleY = _scale = _alpha = 1;
    originX = originY = 0;
    _red = _green = _blue = 1;
    _matrix = &QRW::matrix;
}

void Image::createBuffer() {
    if (!_sourceRect) return;
    int w = toInt(_sourceRect->width), h = toInt(_sourceRect->height);
    _buffer = bitmaps::create(w, h, true, 0);
    _bufferRect = _buffer->rect();
    if (_bitmap) _bitmap->bitmapData = _buffer;
}

void Image::updateBuffer(bool clearBefore) {
    if (!_source || !_buffer) return;
    if (!blit) {
        // Drawn with textures, the image draws from its buffer only when drawn in software (render),
        // which rebuilds it first: a large text need not hold a second copy of its pixels meanwhile.
        _bufferStale = true;
        // Requests are merged until the rebuild: one call asking for a clear is enough for the
        // deferred rebuild to clear first.
        _clearStaleBuffer = _clearStaleBuffer || clearBefore;
        return;
    }
    rebuildBuffer(clearBefore);
}

void Image::rebuildBuffer(bool clearBefore) {
    // Clearing the pending flags here means a rebuild made now also cancels the one that render
    // would make.
    _bufferStale = _clearStaleBuffer = false;
    if (clearBefore) _buffer->fillRect(_bufferRect, 0);
    _buffer->copyPixels(*_source, *_sourceRect, QRW::zero, nullptr, nullptr, false);
    // The tint is applied to freshly copied pixels at each rebuild, so it never compounds; with
    // _tint null the copy is shown as is.
    if (_tint) _buffer->colorTransform(_bufferRect, *_tint);
}

void Image::updateColorTransform() {
    // Only software images have a colour transform, so a hardware image returns here and keeps its
    // buffer as it is.
    if (!_colorTransform) return;
    // No transform is needed at full alpha when the tint factor is 0, or in multiply mode with
    // white, whose multipliers are all 1.
    if (_alpha == 1 && (_tintFactor == 0 || (_tintMode == 0 && _color == 0xFFFFFF))) {
        _tint = nullptr;
    } else {
        _tint = _colorTransform;
        double f = _tintFactor, m = _tintMode;
        // Per channel, multiply mode (m 0) gives a multiplier of 1 + (c/255 − 1)·f and no offset,
        // while colourise mode (m 1) gives a multiplier of 1 − f and an offset of c·f. Example
        // with f 1 and colour 0xFF0000: multiply keeps red (1) and drops green (0); colourise
        // zeroes every multiplier and sets red's offset to 255.
        auto multiplier = [f, m](int c) { return ((c / 255.0 - 1) * f + 1) * (1 - m) + (1 - f) * m; };
        auto offset = [f, m](int c) { return c * f * m; };
        int r = (_color >> 16) & 0xFF, g = (_color >> 8) & 0xFF, b = _color & 0xFF;
        _tint->redMultiplier = multiplier(r);
        _tint->greenMultiplier = multiplier(g);
        _tint->blueMultiplier = multiplier(b);
        _tint->redOffset = offset(r);
        _tint->greenOffset = offset(g);
        _tint->blueOffset = offset(b);
        _tint->alphaMultiplier = _alpha;
    }
    updateBuffer();
}

void Image::clear() {
    // Pending rebuilds are cancelled so the emptied buffer stays empty until the next
    // updateBuffer.
    _bufferStale = _clearStaleBuffer = false;
    if (_buffer) _buffer->fillRect(_bufferRect, 0);
}

double Image::set_alpha(double value) {
    if (value < 0) value = 0;
    if (value > 1) value = 1;
    if (value == _alpha) return value;
    _alpha = value;
    // A hardware image only stores alpha, which renderAtlas passes to the region.
    if (blit) updateColorTransform();
    return _alpha;
}

int Image::set_color(int value) {
    value &= 0xFFFFFF;
    if (value == _color) return value;
    _color = value;
    // These fractions feed renderAtlas: 0x8040FF gives red 128/255 ≈ 0.50, green 64/255 ≈ 0.25 and
    // blue 1.
    _red = ((value >> 16) & 0xFF) / 255.0;
    _green = ((value >> 8) & 0xFF) / 255.0;
    _blue = (value & 0xFF) / 255.0;
    if (blit) updateColorTransform();
    return _color;
}

double Image::set_tinting(double value) {
    if (value == _tintFactor || !blit) return value;
    _tintFactor = value;
    updateColorTransform();
    return _tintFactor;
}

double Image::set_tintMode(double value) {
    if (value == _tintMode || !blit) return value;
    _tintMode = value;
    updateColorTransform();
    return _tintMode;
}

// The whole bitmap is mirrored, not the source rectangle: while flipped, a clip rectangle that is not
// centred shows the mirror of the opposite part of the bitmap (sprite strips move their frames to match).
bool Image::set_flipped(bool value) {
    if (value == _flipped) return value;
    _flipped = value;
    // Drawn mirrored from a texture: some renderers read the picture's own pixels for that.
    if (value && !blit && _region) _region->parent()->prepareTurnedDraws();
    if (!blit || !_source) return _flipped;
    std::shared_ptr<platform::BitmapData> old = _source;
    // _flip holds the other orientation. Turning back, or mirroring again once a mirror exists,
    // takes _flip, and the bitmap shown until now becomes _flip.
    if (!value || _flip) {
        _source = _flip;
    } else {
        // Mirrors are cached by original bitmap in the shared _flips map, so images of the same
        // bitmap share one mirrored copy.
        auto known = _flips.find(old);
        if (known != _flips.end()) {
            _source = known->second;
        } else {
            _source = bitmaps::create(old->width(), old->height(), true, 0);
            _flips[old] = _source;
            QRW::matrix.identity();
            // a = −1 with tx = width maps x to width − x: with width 64, column 0 lands on 63 and
            // column 63 on 0. This writes the same shared matrix that render uses.
            QRW::matrix.a = -1;
            QRW::matrix.tx = old->width();
            _source->draw(*old, &QRW::matrix, nullptr, platform::BlendMode::NORMAL, nullptr, false);
        }
    }
    _flip = std::move(old);
    updateBuffer();
    return _flipped;
}

void Image::centerOrigin() {
    // Truncated: a width of 33 puts originX at 16.
    originX = toInt(get_width() * 0.5);
    originY = toInt(get_height() * 0.5);
}

// The picture is drawn at x − originX: moving the origin by some amount and the offset by the same
// amount leaves it where it was.
void Image::centerOO() {
    set_x(get_x() - originX);
    set_y(get_y() - originY);
    centerOrigin();
    set_x(get_x() + originX);
    set_y(get_y() + originY);
}

int Image::get_width() const {
    if (blit) return toInt(_bufferRect.width);
    if (!_region) return 0;
    return toInt(_region->rotated ? _region->rect().height : _region->rect().width);
}

int Image::get_height() const {
    if (blit) return toInt(_bufferRect.height);
    if (!_region) return 0;
    return toInt(_region->rotated ? _region->rect().width : _region->rect().height);
}

// Example: width 40, scale 2 and value 160 give scaleX 2.
double Image::set_scaledWidth(double value) { return scaleX = value / _scale / get_width(); }

double Image::set_scaledHeight(double value) { return scaleY = value / _scale / get_height(); }

std::shared_ptr<Image> Image::createRect(int width, int height, int color, double alpha) {
    // A negative size is refused like 0: there is no bitmap to make for it.
    if (width <= 0 || height <= 0) throw std::invalid_argument("Illegal rect, sizes cannot be 0.");
    // The bitmap is filled with opaque white so that the default multiply tint at full factor
    // turns it into exactly color.
    auto bitmap = bitmaps::create(width, height, true, 0xFFFFFFFF);
    auto image = std::make_shared<Image>(ImageType::fromBitmapData(bitmap));
    image->set_color(color);
    image->set_alpha(alpha);
    return image;
}

std::shared_ptr<Image> Image::createCircle(int radius, int color, double alpha) {
    if (radius <= 0) throw std::invalid_argument("Illegal circle, radius cannot be 0.");
    // The circle is drawn on the engine's shared sprite after its graphics are cleared, then
    // copied into a transparent square; centred at radius, radius, it touches all four sides.
    platform::Graphics& g = QRW::sprite->graphics();
    g.clear();
    g.beginFill(0xFFFFFF);
    g.drawCircle(radius, radius, radius);
    auto bitmap = bitmaps::create(2 * radius, 2 * radius, true, 0);
    bitmap->draw(*QRW::sprite);
    auto image = std::make_shared<Image>(ImageType::fromBitmapData(bitmap));
    image->set_color(color);
    image->set_alpha(alpha);
    return image;
}

const PropertyTable<Image>& Image::properties() {
    // Built once on first call from Graphic's entries; width and height have no setter, and color
    // goes through toInt when set.
    static const PropertyTable<Image> table = [] {
        PropertyTable<Image> t(Graphic::properties());
        t.add("angle", [](const Image& i) { return i.angle; }, [](Image& i, double v) { i.angle = v; });
        t.add("scale", [](const Image& i) { return i.get_scale(); }, [](Image& i, double v) { i.set_scale(v); });
        t.add("scaleX", [](const Image& i) { return i.scaleX; }, [](Image& i, double v) { i.scaleX = v; });
        t.add("scaleY", [](const Image& i) { return i.scaleY; }, [](Image& i, double v) { i.scaleY = v; });
        t.add("originX", [](const Image& i) { return i.originX; }, [](Image& i, double v) { i.originX = v; });
        t.add("originY", [](const Image& i) { return i.originY; }, [](Image& i, double v) { i.originY = v; });
        t.add("alpha", [](const Image& i) { return i.get_alpha(); }, [](Image& i, double v) { i.set_alpha(v); });
        t.add("color", [](const Image& i) { return double(i.get_color()); },
              [](Image& i, double v) { i.set_color(toInt(v)); });
        t.add("tinting", [](const Image& i) { return i.get_tinting(); }, [](Image& i, double v) { i.set_tinting(v); });
        t.add("tintMode", [](const Image& i) { return i.get_tintMode(); },
              [](Image& i, double v) { i.set_tintMode(v); });
        t.add("scaledWidth", [](const Image& i) { return i.get_scaledWidth(); },
              [](Image& i, double v) { i.set_scaledWidth(v); });
        t.add("scaledHeight", [](const Image& i) { return i.get_scaledHeight(); },
              [](Image& i, double v) { i.set_scaledHeight(v); });
        t.add("width", [](const Image& i) { return double(i.get_width()); }, nullptr);
        t.add("height", [](const Image& i) { return double(i.get_height()); }, nullptr);
        return t;
    }();
    return table;
}

std::optional<double> Image::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Image::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

} // namespace quarrow
