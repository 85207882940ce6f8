/*
 * Sets up a particle type's shared look and motion. The constructor replaces a missing or empty
 * frame list. Each setter turns its arguments into a start value plus a finish-minus-start range,
 * which the emitter reads from the public fields, and returns the type for chaining. The alpha and
 * colour setters also make the tint buffer through createBuffer.
 */
#include "engine/graphics/ParticleType.h"

#include "engine/BitmapCache.h"
#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

ParticleType::ParticleType(std::string name, FrameList frames, int frameWidth, int frameHeight)
    : _name(std::move(name)), _frame(0, 0, frameWidth, frameHeight),
      _frames(frames ? std::move(frames) : std::make_shared<std::vector<int>>()) {
    // An empty list gets frame 0, so the list starts with at least one entry.
    if (_frames->empty()) _frames->push_back(0);
}

ParticleType& ParticleType::setMotion(double angle, double distance, double duration, double angleRange,
                                      double distanceRange, double durationRange, EaseFunction ease,
                                      bool backwards) {
    _angle = angle * QRW::RAD;
    _angleRange = angleRange * QRW::RAD;
    _distance = distance;
    _distanceRange = distanceRange;
    _duration = duration;
    _durationRange = durationRange;
    _ease = ease;
    _backwards = backwards;
    return *this;
}

ParticleType& ParticleType::setMotionVector(double x, double y, double duration, double durationRange,
                                            EaseFunction ease) {
    // Direction and travel come from the vector alone, so both random extras are zero; e.g. (3, 4)
    // gives distance 5. _backwards keeps its earlier value.
    _angle = std::atan2(y, x);
    _angleRange = 0;
    _distance = std::sqrt(x * x + y * y);
    _distanceRange = 0;
    _duration = duration;
    _durationRange = durationRange;
    _ease = ease;
    return *this;
}

ParticleType& ParticleType::setGravity(double gravity, double gravityRange) {
    _gravity = gravity;
    _gravityRange = gravityRange;
    return *this;
}

ParticleType& ParticleType::setAlpha(double start, double finish, EaseFunction ease) {
    // Both ends are clamped first; e.g. start 1.5, finish -1 gives alpha 1 and range -1.
    double s = std::clamp(start, 0.0, 1.0), f = std::clamp(finish, 0.0, 1.0);
    _alpha = s;
    _alphaRange = f - s;
    _alphaEase = ease;
    createBuffer();
    return *this;
}

ParticleType& ParticleType::setColor(int start, int finish, EaseFunction ease) {
    // Bits above the low 24 are dropped; e.g. start 0xFF8000 gives red 1, green 128/255 ≈ 0.502,
    // blue 0.
    int s = start & 0xFFFFFF, f = finish & 0xFFFFFF;
    _red = ((s >> 16) & 0xFF) / 255.0;
    _green = ((s >> 8) & 0xFF) / 255.0;
    _blue = (s & 0xFF) / 255.0;
    _redRange = ((f >> 16) & 0xFF) / 255.0 - _red;
    _greenRange = ((f >> 8) & 0xFF) / 255.0 - _green;
    _blueRange = (f & 0xFF) / 255.0 - _blue;
    _colorEase = ease;
    createBuffer();
    return *this;
}

void ParticleType::createBuffer() {
    // Only the first call that finds a frame with area makes the buffer; later calls keep it.
    if (_buffer) return;
    int w = toInt(_frame.width), h = toInt(_frame.height);
    // A frame without area has nothing to tint (and no bitmap can be that small).
    if (w < 1 || h < 1) return;
    _buffer = bitmaps::create(w, h, true, 0);
    _bufferRect = _buffer->rect();
}

} // namespace quarrow
