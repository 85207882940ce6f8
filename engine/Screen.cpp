/*
 * Maps the logical game area onto the window through one display object, the sprite. Its matrix is
 * rebuilt from offset, origin, scale and angle whenever a setter really changes one of them. In
 * BUFFER mode the sprite also carries two bitmaps: resize rebuilds them, swap points QRW::buffer
 * at the other one, refresh fills it with the stage colour and redraw makes it the visible one.
 * update runs once per step and moves the offset by a random shake, undoing the previous step's
 * shake first. A static table gives name-based access to the same setters.
 */
#include "engine/Screen.h"

#include "engine/BitmapCache.h"
#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/Atlas.h"
#include "engine/utils/MathUtil.h"
#include "platform/Lib.h"

#include <algorithm>
#include <numbers>
#include <stdexcept>

namespace quarrow {

namespace {
// The platform's unseeded uniform integer in [0, n), 0 when n ≤ 0.
int platformRandomInt(int n) {
    if (n <= 0) return 0;
    // The min keeps the result at most n − 1 even if the scaled product reaches n.
    return std::min(toInt(platform::random() * n), n - 1);
}
} // namespace

Screen::Screen() : _sprite(std::make_shared<platform::Sprite>()) { init(); }

void Screen::init() {
    // Each setter returns the stored value, so the chain sets all four to 0. A setter refreshes
    // the matrix only when its value changes.
    set_x(set_y(set_originX(set_originY(0))));
    // The angle is reset directly, not through set_angle, so nothing applies it to the sprite
    // until the explicit rebuild below.
    _angle = 0;
    _current = 0;
    set_scale(set_scaleX(set_scaleY(1)));
    // Needed even when every setter saw no change, since the direct reset of _angle would
    // otherwise never reach the sprite.
    updateTransformation();
    // Without an engine there is no display list to join yet; the engine's constructor calls init again.
    if (QRW::engine) {
        // Removing first keeps a repeated init from adding the sprite twice. Outside BUFFER mode
        // the sprite is left off the engine's children.
        if (QRW::engine->contains(_sprite.get())) QRW::engine->removeChild(_sprite.get());
        if (QRW::renderMode == RenderMode::BUFFER) QRW::engine->addChild(_sprite);
    }
}

void Screen::disposeBitmap(const std::shared_ptr<platform::Bitmap>& bitmap) {
    if (!bitmap) return;
    // The bitmap is taken off the sprite before its pixel data is disposed. A bitmap without data
    // is only removed.
    _sprite->removeChild(bitmap.get());
    if (bitmap->bitmapData) bitmap->bitmapData->dispose();
}

void Screen::resize() {
    width = QRW::width;
    height = QRW::height;
    if (QRW::renderMode == RenderMode::BUFFER) {
        // In BUFFER mode the old buffers are disposed on every resize, even at an unchanged size.
        for (const auto& bitmap : _bitmap) disposeBitmap(bitmap);
        _bitmap.clear();
        // An empty logical area has no pixels to draw into; the buffers wait for a real size.
        if (width > 0 && height > 0) {
            // Example: a 320 × 240 area gives two 320 × 240 bitmaps. The first is shown and is
            // also QRW::buffer, matching _current = 0 below.
            for (int i = 0; i < 2; ++i)
                _bitmap.push_back(std::make_shared<platform::Bitmap>(bitmaps::create(width, height, true),
                                                                     platform::PixelSnapping::NEVER, true));
            _sprite->addChild(_bitmap[0]);
            _bitmap[0]->visible = true;
            _sprite->addChild(_bitmap[1]);
            _bitmap[1]->visible = false;
            QRW::buffer = _bitmap[0]->bitmapData;
        }
    }
    _current = 0;
    needsResize = false;
}

void Screen::swap() {
    if (QRW::renderMode != RenderMode::BUFFER || _bitmap.size() < 2) return;
    // Toggles between 0 and 1. Which bitmap is visible only changes at redraw.
    _current = 1 - _current;
    QRW::buffer = _bitmap[_current]->bitmapData;
}

void Screen::refresh() {
    if (!QRW::buffer) return;
    // Setting the top byte forces full alpha whatever the stage colour holds: 0x202020 fills as
    // 0xFF202020.
    QRW::buffer->fillRect(QRW::bounds, static_cast<std::uint32_t>(get_color()) | 0xFF000000u);
}

void Screen::redraw() {
    if (QRW::renderMode != RenderMode::BUFFER || _bitmap.size() < 2) return;
    // Shows the buffer QRW::buffer points at, the one drawn into since the last swap, and hides
    // the other.
    _bitmap[_current]->visible = true;
    _bitmap[1 - _current]->visible = false;
}

void Screen::addFilter(const std::vector<std::shared_ptr<platform::BitmapFilter>>& filters) {
    _sprite->filters = filters;
}

void Screen::updateTransformation() {
    _matrix.a = _fullScaleX;
    _matrix.d = _fullScaleY;
    // Start from pure scale. The translation first moves the scaled origin to (0, 0), so rotate
    // turns about it.
    _matrix.b = _matrix.c = 0;
    _matrix.tx = -_fullScaleX * _originX;
    _matrix.ty = -_fullScaleY * _originY;
    if (_angle != 0) _matrix.rotate(_angle);
    // Moves the origin back and adds the offset. With angle 0 the origin terms cancel: full scale
    // 2 and originX 10 give tx = −20 + 20 + x = x.
    _matrix.tx += _fullScaleX * _originX + _x;
    _matrix.ty += _fullScaleY * _originY + _y;
    _sprite->setMatrix(_matrix);
}

void Screen::update() {
    if (_shakeTime > 0) {
        // Magnitude 4 gives range 9, so random values 0..8 minus 4 give offsets −4..4 on each
        // axis.
        int range = toInt(_shakeMagnitude * 2.0 + 1);
        int sx = platformRandomInt(range) - _shakeMagnitude;
        int sy = platformRandomInt(range) - _shakeMagnitude;
        // Taking off the previous offset before adding the new one keeps the base position from
        // drifting. Through set_x and set_y the shake also moves the engine.
        set_x(_x - _shakeX + sx);
        set_y(_y - _shakeY + sy);
        _shakeX = sx;
        _shakeY = sy;
        // Time drops only after this step's offset is applied, so the last step still shakes. The
        // clamp stops it going negative.
        _shakeTime -= QRW::elapsed;
        if (_shakeTime < 0) _shakeTime = 0;
    } else if (_shakeX != 0 || _shakeY != 0) {
        // After the time runs out, the last offset is removed once and the fields reset, so later
        // steps do nothing.
        set_x(_x - _shakeX);
        set_y(_y - _shakeY);
        _shakeX = _shakeY = 0;
    }
}

int Screen::get_color() const { return QRW::stage ? static_cast<int>(QRW::stage->color) : 0; }

int Screen::set_color(int value) {
    if (QRW::stage) QRW::stage->color = static_cast<std::uint32_t>(value);
    return value;
}

int Screen::set_x(int value) {
    if (value != _x) {
        _x = value;
        if (QRW::engine) QRW::engine->x = value;
        updateTransformation();
    }
    return _x;
}

int Screen::set_y(int value) {
    if (value != _y) {
        _y = value;
        if (QRW::engine) QRW::engine->y = value;
        updateTransformation();
    }
    return _y;
}

int Screen::set_originX(int value) {
    if (value != _originX) {
        _originX = value;
        updateTransformation();
    }
    return _originX;
}

int Screen::set_originY(int value) {
    if (value != _originY) {
        _originY = value;
        updateTransformation();
    }
    return _originY;
}

double Screen::set_scaleX(double value) {
    if (value != _scaleX) {
        _scaleX = value;
        // Example: scaleX 2 with scale 1.5 gives a full scale of 3. Any real change also flags
        // needsResize.
        _fullScaleX = value * _scale;
        updateTransformation();
        needsResize = true;
    }
    return _scaleX;
}

double Screen::set_scaleY(double value) {
    if (value != _scaleY) {
        _scaleY = value;
        _fullScaleY = value * _scale;
        updateTransformation();
        needsResize = true;
    }
    return _scaleY;
}

double Screen::set_scale(double value) {
    if (value != _scale) {
        _scale = value;
        _fullScaleX = _scaleX * value;
        _fullScaleY = value * _scaleY;
        updateTransformation();
        needsResize = true;
    }
    return _scale;
}

// The angle is stored negated, in radians: set_angle(90) stores −π/2 and this returns 90 again, up
// to rounding.
double Screen::get_angle() const { return _angle * (-180.0 / std::numbers::pi); }

double Screen::set_angle(double value) {
    double t = value * (std::numbers::pi / -180.0);
    // The comparison is made in radians. The returned angle is converted back and can differ
    // slightly from value.
    if (t != _angle) {
        _angle = t;
        updateTransformation();
    }
    return get_angle();
}

bool Screen::get_smoothing() const {
    if (QRW::renderMode != RenderMode::BUFFER) return Atlas::smooth;
    // Only the first buffer is read, because set_smoothing writes both alike.
    return !_bitmap.empty() && _bitmap[0]->smoothing;
}

bool Screen::set_smoothing(bool value) {
    if (QRW::renderMode != RenderMode::BUFFER) {
        Atlas::smooth = value;
    } else if (_bitmap.size() >= 2) {
        _bitmap[1]->smoothing = value;
        _bitmap[0]->smoothing = value;
    }
    return value;
}

std::shared_ptr<Image> Screen::capture() {
    if (QRW::renderMode != RenderMode::BUFFER)
        throw std::runtime_error("Screen.capture only supported with buffer rendering");
    if (_bitmap.empty()) throw std::runtime_error("Screen.capture has no buffer before the first resize");
    return std::make_shared<Image>(ImageType::fromBitmapData(_bitmap[_current]->bitmapData->clone()));
}

int Screen::get_mouseX() const { return toInt(_sprite->mouseX()); }

int Screen::get_mouseY() const { return toInt(_sprite->mouseY()); }

void Screen::shake(int magnitude, double duration) {
    // The duration only extends what is left: with 0.5 s left, shake(4, 0.2) keeps 0.5. The
    // magnitude is always replaced.
    if (_shakeTime < duration) _shakeTime = duration;
    // A negative magnitude would shift the screen by a constant instead of shaking it.
    _shakeMagnitude = std::max(0, magnitude);
}

void Screen::shakeStop() { _shakeTime = 0; }

const PropertyTable<Screen>& Screen::properties() {
    // Built once, on the first call, as a function-local static. Setters go through the set_
    // methods, so matrix rebuilds and needsResize follow as for direct calls. Integer properties
    // pass through toInt, and a null setter makes a name read-only.
    static const PropertyTable<Screen> table = [] {
        PropertyTable<Screen> t;
        t.add("x", [](const Screen& s) { return double(s.get_x()); }, [](Screen& s, double v) { s.set_x(toInt(v)); });
        t.add("y", [](const Screen& s) { return double(s.get_y()); }, [](Screen& s, double v) { s.set_y(toInt(v)); });
        t.add("originX", [](const Screen& s) { return double(s.get_originX()); },
              [](Screen& s, double v) { s.set_originX(toInt(v)); });
        t.add("originY", [](const Screen& s) { return double(s.get_originY()); },
              [](Screen& s, double v) { s.set_originY(toInt(v)); });
        t.add("scaleX", [](const Screen& s) { return s.get_scaleX(); }, [](Screen& s, double v) { s.set_scaleX(v); });
        t.add("scaleY", [](const Screen& s) { return s.get_scaleY(); }, [](Screen& s, double v) { s.set_scaleY(v); });
        t.add("scale", [](const Screen& s) { return s.get_scale(); }, [](Screen& s, double v) { s.set_scale(v); });
        t.add("angle", [](const Screen& s) { return s.get_angle(); }, [](Screen& s, double v) { s.set_angle(v); });
        t.add("color", [](const Screen& s) { return double(s.get_color()); },
              [](Screen& s, double v) { s.set_color(toInt(v)); });
        t.add("fullScaleX", [](const Screen& s) { return s.get_fullScaleX(); }, nullptr);
        t.add("fullScaleY", [](const Screen& s) { return s.get_fullScaleY(); }, nullptr);
        t.add("width", [](const Screen& s) { return double(s.width); }, nullptr);
        t.add("height", [](const Screen& s) { return double(s.height); }, nullptr);
        t.add("mouseX", [](const Screen& s) { return double(s.get_mouseX()); }, nullptr);
        t.add("mouseY", [](const Screen& s) { return double(s.get_mouseY()); }, nullptr);
        return t;
    }();
    return table;
}

std::optional<double> Screen::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Screen::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

} // namespace quarrow
