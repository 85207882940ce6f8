/*
 * Implements QRW's engine-wide state: the statics defined out of line, reset, the operations that
 * keep related fields consistent, and the forwards to the helper namespaces. The logical size, its
 * halves and bounds are derived together from a window size and the screen's full scale. Volume
 * and pan setters normalise their input and notify Sfx only on a real change. The remaining
 * functions pass their arguments unchanged to random, bitmaps, math, placement, color and
 * tweening.
 */
#include "engine/QRW.h"

#include "engine/BitmapCache.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Placement.h"
#include "engine/Position.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/TweenHelpers.h"
#include "engine/Tweener.h"
#include "engine/debug/Console.h"
#include "engine/graphics/Text.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/Sfx.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <cmath>
#include <cstdint>

namespace quarrow {

// These objects match the ones reset creates, so a fresh start and a reset begin alike.
std::shared_ptr<Tweener> QRW::tweener = std::make_shared<Tweener>();
std::vector<KeptTextPicture> QRW::keptTextPictures;
std::vector<KeptTextPicture> QRW::sharedTextPictures;
std::shared_ptr<platform::Sprite> QRW::sprite = std::make_shared<platform::Sprite>();

// Writes each field back to the value its declaration gives. A field added to QRW needs a line
// here, or a test run after a reset inherits stale state. The engine and stage pointers are only
// cleared, not deleted. Shared objects are released, and any other holder keeps the old ones.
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
    // A new point rather than zeroing the old one: the old one may be a scene's own camera, which
    // must keep its position.
    camera = std::make_shared<platform::Point>();
    // Tweens held by the previous tweener are not carried over.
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
    keptTextPictures.clear();
    sharedTextPictures.clear();
    bitmapLoader = nullptr;
    _console.reset();
    _time = 0;
    _updateTime = _renderTime = _gameTime = _systemTime = 0;
    // Empties the cache map; a bitmap stays alive only where other code still holds it.
    _bitmap.clear();
    _seed = 0;
    _volume = 1;
    _pan = 0;
}

// ---- State ----

void QRW::resize(int w, int h) {
    // An empty window would divide the logical size away; the previous size stays.
    if (!screen || w <= 0 || h <= 0) return;
    // Window pixels divided by the screen's full scale give game pixels. For example, a 640 × 480
    // window at a full scale of 2 gives width 320, height 240, halves 160 and 120.
    width = toInt(w / screen->get_fullScaleX());
    height = toInt(h / screen->get_fullScaleY());
    halfWidth = width * 0.5;
    halfHeight = height * 0.5;
    bounds.width = width;
    bounds.height = height;
    // Runs last, once width, height, the halves and bounds hold the new size.
    screen->resize();
}

// Without a stage, neither the stage nor the logical size changes.
void QRW::resizeStage(int w, int h) {
    if (!stage) return;
    stage->resize(w, h);
    resize(w, h);
}

// Writes into the shared point rather than replacing it, so the scene whose point it is moves too.
void QRW::setCamera(double x, double y) {
    camera->x = x;
    camera->y = y;
}

void QRW::resetCamera() { camera->x = camera->y = 0; }

std::shared_ptr<Scene> QRW::get_scene() { return engine ? engine->get_scene() : nullptr; }

// Without an engine, the scene passed in is dropped and null is returned.
std::shared_ptr<Scene> QRW::set_scene(std::shared_ptr<Scene> value) {
    if (!engine) return nullptr;
    return engine->set_scene(std::move(value));
}

// The first call makes the screen; later calls re-initialise the existing one, after renderMode
// already holds the new value.
RenderMode QRW::set_renderMode(RenderMode value) {
    renderMode = value;
    if (!screen) screen = std::make_shared<Screen>();
    else screen->init();
    return value;
}

bool QRW::get_fullscreen() {
    return stage && stage->get_displayState() == platform::StageDisplayState::FULL_SCREEN;
}

// Returns the requested value even when there is no stage and nothing changes.
bool QRW::set_fullscreen(bool value) {
    if (stage)
        stage->set_displayState(value ? platform::StageDisplayState::FULL_SCREEN : platform::StageDisplayState::NORMAL);
    return value;
}

double QRW::set_volume(double value) {
    // NaN would be stored and, never equal to itself, re-applied to every sound at every later set.
    double v = std::isnan(value) || value < 0 ? 0 : value;
    // Sfx hears only of a real change, so setting the same value twice does nothing; set_pan
    // passes true where this passes false. For example, −0.5 is stored as 0, while 3 stays 3.
    if (v != _volume) {
        _volume = v;
        Sfx::onGlobalUpdated(false);
    }
    return _volume;
}

double QRW::set_pan(double value) {
    double v = std::isnan(value) ? 0 : value;
    // For example, 1.7 becomes 1, −4 becomes −1, and 0.3 stays.
    if (v < -1) v = -1;
    if (v > 1) v = 1;
    if (v != _pan) {
        _pan = v;
        Sfx::onGlobalUpdated(true);
    }
    return _pan;
}

// Created on the first read; a console installed into _console beforehand is returned as it is.
std::shared_ptr<Console> QRW::get_console() {
    if (!_console) _console = std::make_shared<Console>();
    return _console;
}

double QRW::timeFlag() {
    double t = platform::Lib::timeStamp();
    double since = t - _time;
    _time = t;
    return since;
}

// ---- Forwards ----

int QRW::set_randomSeed(int value) { return random::set_randomSeed(value); }
// From here on, each function only passes its arguments on, with no checks of its own; range and
// empty-input behaviour belong to the helper it names.
void QRW::randomizeSeed() { random::randomizeSeed(); }
double QRW::get_random() { return random::get_random(); }
int QRW::rand(int amount) { return random::rand(amount); }

std::shared_ptr<platform::BitmapData> QRW::getBitmap(const std::string& name) { return bitmaps::get(name); }
bool QRW::removeBitmap(const std::string& name) { return bitmaps::remove(name); }
bool QRW::overwriteBitmapCache(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap) {
    return bitmaps::overwrite(name, std::move(bitmap));
}
std::shared_ptr<platform::BitmapData> QRW::createBitmap(int w, int h, bool transparent, std::uint32_t color) {
    return bitmaps::create(w, h, transparent, color);
}

double QRW::clamp(double value, double min, double max) { return math::clamp(value, min, max); }
double QRW::scale(double value, double min, double max, double min2, double max2) {
    return math::scale(value, min, max, min2, max2);
}
double QRW::scaleClamp(double value, double min, double max, double min2, double max2) {
    return math::scaleClamp(value, min, max, min2, max2);
}
double QRW::lerp(double a, double b, double t) { return math::lerp(a, b, t); }
double QRW::approach(double value, double target, double amount) { return math::approach(value, target, amount); }
int QRW::sign(double value) { return math::sign(value); }
double QRW::round(double num, int precision) { return math::round(num, precision); }
double QRW::angle(double x1, double y1, double x2, double y2) { return math::angle(x1, y1, x2, y2); }
double QRW::angleDifference(double angle1, double angle2) { return math::angleDifference(angle1, angle2); }
double QRW::distance(double x1, double y1, double x2, double y2) { return math::distance(x1, y1, x2, y2); }
double QRW::distanceSquared(double x1, double y1, double x2, double y2) {
    return math::distanceSquared(x1, y1, x2, y2);
}
double QRW::distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    return math::distanceRects(x1, y1, w1, h1, x2, y2, w2, h2);
}
double QRW::distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh) {
    return math::distanceRectPoint(px, py, rx, ry, rw, rh);
}

void QRW::angleXY(Position object, double angle, double length, double x, double y) {
    placement::angleXY(object, angle, length, x, y);
}
void QRW::rotateAround(Position object, Position anchor, double angle, bool relative) {
    placement::rotateAround(object, anchor, angle, relative);
}
void QRW::anchorTo(Position object, Position anchor, double distance) {
    placement::anchorTo(object, anchor, distance);
}
void QRW::stepTowards(Position object, double x, double y, double distance) {
    placement::stepTowards(object, x, y, distance);
}
void QRW::clampInRect(Position object, double x, double y, double w, double h, double margin) {
    placement::clampInRect(object, x, y, w, h, margin);
}

int QRW::getColorRGB(int r, int g, int b) { return color::getColorRGB(r, g, b); }
int QRW::getColorHSV(double h, double s, double v) { return color::getColorHSV(h, s, v); }
double QRW::getColorHue(int c) { return color::getColorHue(c); }
double QRW::getColorSaturation(int c) { return color::getColorSaturation(c); }
double QRW::getColorValue(int c) { return color::getColorValue(c); }
int QRW::getRed(int c) { return color::getRed(c); }
int QRW::getGreen(int c) { return color::getGreen(c); }
int QRW::getBlue(int c) { return color::getBlue(c); }
std::uint32_t QRW::colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t) {
    return color::colorLerp(fromColor, toColor, t);
}

// The two tween overloads differ only in whether options reach tweening::tween.
std::shared_ptr<MultiVarTween> QRW::tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                          double duration) {
    return tweening::tween(std::move(object), std::move(values), duration);
}
std::shared_ptr<MultiVarTween> QRW::tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                          double duration, TweenOptions options) {
    return tweening::tween(std::move(object), std::move(values), duration, std::move(options));
}
std::shared_ptr<Alarm> QRW::alarm(double delay, platform::Listener complete) {
    return tweening::alarm(delay, std::move(complete));
}
// The owner defaults to null in the header and is passed on unchanged.
std::shared_ptr<Alarm> QRW::alarm(double delay, platform::Listener complete, TweenType type, Tweener* owner) {
    return tweening::alarm(delay, std::move(complete), type, owner);
}
std::vector<int> QRW::frames(int from, int to, int skip) { return tweening::frames(from, to, skip); }

} // namespace quarrow
