#include "engine/QRW.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Tweener.h"
#include "engine/debug/Console.h"
#include "engine/tweens/Alarm.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/utils/Sfx.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quarrow {

std::shared_ptr<Tweener> QRW::tweener = std::make_shared<Tweener>();
std::shared_ptr<platform::Sprite> QRW::sprite = std::make_shared<platform::Sprite>();

void QRW::reset() {
    blackColor = 0;
    width = height = windowWidth = windowHeight = 0;
    fixed = false;
    frameRate = assignedFrameRate = 0;
    elapsed = 0;
    rate = 1;
    screen.reset();
    buffer.reset();
    bounds = platform::Rectangle();
    defaultFont = "font/04B_03__.ttf";
    camera = std::make_shared<platform::Point>();
    tweener = std::make_shared<Tweener>();
    focused = false;
    halfWidth = halfHeight = 0;
    orientations.clear();
    renderMode = RenderMode::HARDWARE;
    randomSeed = 0;
    stage = nullptr;
    engine = nullptr;
    point = point2 = zero = platform::Point();
    rect = platform::Rectangle();
    matrix = platform::Matrix();
    sprite = std::make_shared<platform::Sprite>();
    entity.reset();
    bitmapLoader = nullptr;
    _console.reset();
    _time = 0;
    _updateTime = _renderTime = _gameTime = _systemTime = 0;
    _bitmap.clear();
    _seed = 0;
    _volume = 1;
    _pan = 0;
}

// ---- State ----

void QRW::resize(int w, int h) {
    // An empty window would divide the logical size away; the previous size stays.
    if (!screen || w <= 0 || h <= 0) return;
    width = toInt(w / screen->get_fullScaleX());
    height = toInt(h / screen->get_fullScaleY());
    halfWidth = width * 0.5;
    halfHeight = height * 0.5;
    bounds.width = width;
    bounds.height = height;
    screen->resize();
}

void QRW::resizeStage(int w, int h) {
    if (!stage) return;
    stage->resize(w, h);
    resize(w, h);
}

void QRW::setCamera(double x, double y) {
    camera->x = x;
    camera->y = y;
}

void QRW::resetCamera() { camera->x = camera->y = 0; }

std::shared_ptr<Scene> QRW::get_scene() { return engine ? engine->get_scene() : nullptr; }

std::shared_ptr<Scene> QRW::set_scene(std::shared_ptr<Scene> value) {
    if (!engine) return nullptr;
    return engine->set_scene(std::move(value));
}

RenderMode QRW::set_renderMode(RenderMode value) {
    renderMode = value;
    if (!screen) screen = std::make_shared<Screen>();
    else screen->init();
    return value;
}

bool QRW::get_fullscreen() {
    return stage && stage->get_displayState() == platform::StageDisplayState::FULL_SCREEN;
}

bool QRW::set_fullscreen(bool value) {
    if (stage)
        stage->set_displayState(value ? platform::StageDisplayState::FULL_SCREEN : platform::StageDisplayState::NORMAL);
    return value;
}

double QRW::set_volume(double value) {
    // NaN would be stored and, never equal to itself, re-applied to every sound at every later set.
    double v = std::isnan(value) || value < 0 ? 0 : value;
    if (v != _volume) {
        _volume = v;
        Sfx::onGlobalUpdated(false);
    }
    return _volume;
}

double QRW::set_pan(double value) {
    double v = std::isnan(value) ? 0 : value;
    if (v < -1) v = -1;
    if (v > 1) v = 1;
    if (v != _pan) {
        _pan = v;
        Sfx::onGlobalUpdated(true);
    }
    return _pan;
}

std::shared_ptr<Console> QRW::get_console() {
    if (!_console) _console = std::make_shared<Console>();
    return _console;
}

void QRW::logToConsole(std::vector<std::string> values) { _console->log(values); }

void QRW::watchInConsole(std::vector<std::string> names) { _console->watch(names); }

double QRW::timeFlag() {
    double t = platform::Lib::timeStamp();
    double since = t - _time;
    _time = t;
    return since;
}

// ---- Random numbers ----

int QRW::set_randomSeed(int value) {
    int s = std::clamp(value, 1, INT_MAX_VALUE - 1);
    _seed = randomSeed = s;
    return s;
}

void QRW::randomizeSeed() { set_randomSeed(toInt(platform::random() * INT_MAX_VALUE)); }

int QRW::nextSeed() {
    _seed = static_cast<int>(static_cast<std::int64_t>(_seed) * 16807 % INT_MAX_VALUE);
    return _seed;
}

double QRW::get_random() { return nextSeed() / static_cast<double>(INT_MAX_VALUE); }

int QRW::rand(int amount) { return toInt(nextSeed() / static_cast<double>(INT_MAX_VALUE) * amount); }

// ---- Bitmaps ----

std::shared_ptr<platform::BitmapData> QRW::getBitmap(const std::string& name) {
    auto it = _bitmap.find(name);
    if (it != _bitmap.end()) return it->second;
    std::shared_ptr<platform::BitmapData> data = bitmapLoader ? bitmapLoader(name) : nullptr;
    if (data) _bitmap[name] = data;
    return data;
}

bool QRW::removeBitmap(const std::string& name) {
    auto it = _bitmap.find(name);
    if (it == _bitmap.end()) return false;
    if (it->second) it->second->dispose();
    _bitmap.erase(it);
    return true;
}

bool QRW::overwriteBitmapCache(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap) {
    // The new bitmap is kept; the old one is only let go, since graphics may still be drawing it.
    if (bitmap) _bitmap[name] = std::move(bitmap);
    else _bitmap.erase(name);
    return true;
}

std::shared_ptr<platform::BitmapData> QRW::createBitmap(int w, int h, bool transparent, std::uint32_t color) {
    return std::make_shared<platform::BitmapData>(w, h, transparent, color);
}

// ---- Numbers ----

double QRW::clamp(double value, double min, double max) {
    if (max > min) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    if (value < max) return max;
    if (value > min) return min;
    return value;
}

double QRW::scale(double value, double min, double max, double min2, double max2) {
    return min2 + ((value - min) / (max - min)) * (max2 - min2);
}

double QRW::scaleClamp(double value, double min, double max, double min2, double max2) {
    return clamp(scale(value, min, max, min2, max2), min2, max2);
}

double QRW::approach(double value, double target, double amount) {
    if (value < target - amount) return value + amount;
    if (value > target + amount) return value - amount;
    return target;
}

double QRW::round(double num, int precision) {
    // Kept in double arithmetic: identical to converting to an Int within its range, defined beyond it.
    double p = std::pow(10.0, precision);
    return std::floor(num * p + 0.5) / p;
}

// ---- Geometry ----

double QRW::angle(double x1, double y1, double x2, double y2) {
    double a = std::atan2(y2 - y1, x2 - x1) * DEG;
    return a < 0 ? a + 360 : a;
}

double QRW::angleDifference(double angle1, double angle2) {
    double d = angle2 - angle1;
    // Stepping by 360 never ends for infinite input and takes forever for huge input.
    if (!std::isfinite(d)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(d) > 1e6) d = std::fmod(d, 360);
    while (d < -180) d += 360;
    while (d > 180) d -= 360;
    return d;
}

double QRW::distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double QRW::distanceSquared(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

double QRW::distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    if (x2 + w2 > x1 && x2 < x1 + w1) {
        if (y2 + h2 > y1 && y2 < y1 + h1) return 0;
        if (y2 < y1) return y1 - (y2 + h2);
        return y2 - (y1 + h1);
    }
    if (y2 + h2 > y1 && y2 < y1 + h1) {
        if (x2 < x1) return x1 - (x2 + w2);
        return x2 - (x1 + w1);
    }
    double dx = x2 < x1 ? x2 + w2 - x1 : x2 - (x1 + w1);
    double dy = y2 < y1 ? y2 + h2 - y1 : y2 - (y1 + h1);
    return std::sqrt(dx * dx + dy * dy);
}

double QRW::distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh) {
    if (px >= rx && px <= rx + rw) {
        if (py >= ry && py <= ry + rh) return 0;
        if (py > ry) return py - (ry + rh);
        return ry - py;
    }
    if (py >= ry && py <= ry + rh) {
        if (px > rx) return px - (rx + rw);
        return rx - px;
    }
    double cx = px > rx ? rx + rw : rx;
    double cy = py > ry ? ry + rh : ry;
    return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
}

void QRW::angleXY(Position object, double angle, double length, double x, double y) {
    double r = angle * RAD;
    object.set_x(std::cos(r) * length + x);
    object.set_y(std::sin(r) * length + y);
}

void QRW::rotateAround(Position object, Position anchor, double angle, bool relative) {
    if (relative) angle += QRW::angle(anchor.get_x(), anchor.get_y(), object.get_x(), object.get_y());
    double d = distance(anchor.get_x(), anchor.get_y(), object.get_x(), object.get_y());
    angleXY(object, angle, d, anchor.get_x(), anchor.get_y());
}

void QRW::anchorTo(Position object, Position anchor, double distance) {
    point.x = object.get_x() - anchor.get_x();
    point.y = object.get_y() - anchor.get_y();
    if (point.length() > distance) point.normalize(distance);
    object.set_x(anchor.get_x() + point.x);
    object.set_y(anchor.get_y() + point.y);
}

void QRW::stepTowards(Position object, double x, double y, double distance) {
    point.x = x - object.get_x();
    point.y = y - object.get_y();
    if (point.length() <= distance) {
        object.set_x(x);
        object.set_y(y);
        return;
    }
    point.normalize(distance);
    object.set_x(object.get_x() + point.x);
    object.set_y(object.get_y() + point.y);
}

void QRW::clampInRect(Position object, double x, double y, double w, double h, double margin) {
    object.set_x(clamp(object.get_x(), x + margin, x + w - margin));
    object.set_y(clamp(object.get_y(), y + margin, y + h - margin));
}

// ---- Colours ----

int QRW::getColorRGB(int r, int g, int b) {
    // Unsigned arithmetic: the channels are not masked, and a shift must not overflow.
    auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    return static_cast<int>(((u(r) << 8 | u(g)) << 8) | u(b));
}

int QRW::getColorHSV(double h, double s, double v) {
    int hue = toInt(h * 360);
    double q6 = hue / 60.0;
    int fi = toInt(std::floor(q6));
    double f = q6 - fi;
    int i = fi % 6;
    double p = v * (1 - s);
    double q = v * (1 - f * s);
    double t = v * (1 - (1 - f) * s);
    double r, g, b;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    default: return 0;
    }
    return getColorRGB(toInt(r * 255), toInt(g * 255), toInt(b * 255));
}

double QRW::getColorHue(int color) {
    int r = getRed(color), g = getGreen(color), b = getBlue(color);
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    if (max == min) return 0;
    double d = max - min;
    if (max == r) return std::fmod((g - b) * 60 / d + 360, 360) / 360;
    if (max == g) return ((b - r) * 60 / d + 120) / 360;
    return ((r - g) * 60 / d + 240) / 360;
}

double QRW::getColorSaturation(int color) {
    int r = getRed(color), g = getGreen(color), b = getBlue(color);
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    return max == 0 ? 0 : static_cast<double>(max - min) / max;
}

double QRW::getColorValue(int color) {
    return std::max({getRed(color), getGreen(color), getBlue(color)}) / 255.0;
}

std::uint32_t QRW::colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t) {
    if (t <= 0) return fromColor;
    if (t >= 1) return toColor;
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        int from = static_cast<int>((fromColor >> shift) & 0xFF);
        int to = static_cast<int>((toColor >> shift) & 0xFF);
        int c = from + toInt(t * (to - from));
        result |= (static_cast<std::uint32_t>(c) & 0xFF) << shift;
    }
    return result;
}

// ---- Tweens and animation ----

std::shared_ptr<MultiVarTween> QRW::tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                          double duration, TweenOptions options) {
    if (options.delay) {
        double delay = *options.delay;
        options.delay.reset();
        // The callback keeps the object alive until the delayed tween is made.
        alarm(delay, [object, values, duration, options](platform::Event&) { tween(object, values, duration, options); });
        return nullptr;
    }
    Tweener* owner = options.tweener;
    if (!owner) {
        auto* asTweener = dynamic_cast<Tweener*>(object.get());
        owner = asTweener ? asTweener : tweener.get();
    }
    auto t = std::make_shared<MultiVarTween>(options.complete, options.type.value_or(TweenType::OneShot));
    // Added first and started once by its set-up, so that a zero-duration tween completes once.
    owner->addTween(t, false);
    try {
        t->tween(object, values, duration, options.ease);
    } catch (...) {
        t->cancel();
        throw;
    }
    return t;
}

std::shared_ptr<Alarm> QRW::alarm(double delay, platform::Listener complete, TweenType type, Tweener* owner) {
    auto a = std::make_shared<Alarm>(delay, std::move(complete), type);
    (owner ? owner : tweener.get())->addTween(a, true);
    return a;
}

std::vector<int> QRW::frames(int from, int to, int skip) {
    // A step below 1 would never reach the end.
    if (skip < 0) throw std::invalid_argument("frames needs a skip of 0 or more.");
    std::int64_t step = static_cast<std::int64_t>(skip) + 1;
    std::vector<int> result;
    if (from < to) {
        for (std::int64_t v = from; v <= to; v += step) result.push_back(static_cast<int>(v));
    } else {
        for (std::int64_t v = from; v >= to; v -= step) result.push_back(static_cast<int>(v));
    }
    return result;
}

std::string logtext::number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // to_chars with a precision writes what "%.15g" writes in the "C" locale, whatever the process's
    // locale is.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace quarrow
